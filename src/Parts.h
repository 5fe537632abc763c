#ifndef ZARVO_PARTS_H
#define ZARVO_PARTS_H

#include <allegro5/allegro_font.h>

#include <string>

namespace zarvo {

// What the engine's parts (ZarvoEngine::ttf, images, audio) bring to the window's start-up. Each
// part is one source, linked as objects into the game that names it, whose static object fills
// its slots before main; in a game without the part they stay null, and the engine's code names
// nothing of the part's library.
struct Parts {
    bool (*installAudio)() = nullptr;
    bool (*initImageAddon)() = nullptr;
    bool (*initTtfAddon)() = nullptr;
    bool (*initAcodecAddon)() = nullptr;
    bool (*reserveSamples)() = nullptr;
    // Told once the window's start-up is through: the game's sound has started (an empty
    // `offReason`), or why it is off.
    void (*soundStarted)(const std::string& offReason) = nullptr;
    // The window's font from `file`, `size` pixels high; without anti-aliasing if `pixelFont`.
    ALLEGRO_FONT* (*loadFont)(const char* file, int size, bool pixelFont) = nullptr;
    // Told before each step the sync test runs: the step's number, and whether it runs `again`;
    // a number below 0 once the steps are through.
    void (*soundsOfStep)(long long step, bool again) = nullptr;
};

// The most steps the sync test goes back to run again.
const int MOST_STEPS_RUN_AGAIN = 8;

// The one table, made at its first use: a part's static object may fill it before the engine's
// own statics are made.
Parts& parts();

// Tells the audio part, in a game that has it, of the step about to run (Parts::soundsOfStep).
inline void tellSoundsOfStep(long long step, bool again) {
    if (parts().soundsOfStep)
        parts().soundsOfStep(step, again);
}

// Why an image file cannot be read now, as the end of a reader's failure line, or null: the
// images part must be linked and the library started (the game's window open).
const char* whyNoImageFiles();

} // namespace zarvo

#endif
