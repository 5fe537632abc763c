// Platform code for the web (WebAssembly in a browser page, Allegro on SDL): the page stands for
// the one monitor, fullscreen is the browser's where it allows it, and the page (index.html)
// keeps the last picture and shows failures. Left to Allegro and SDL: the canvas, its WebGL
// context, keys, mouse, pads (the Gamepad API) and sound. Memory reuse is left to the C library.

#include "Platform.h"

#include <emscripten.h>
#include <fcntl.h>

#include <utility>

namespace zarvo {

void platform::keepFreedMemory() {}

int platform::binaryFileFlag() {
    return 0;
}

// SDL's pads need no library loaded.
void platform::keepJoystickLibrariesLoaded() {}

int platform::nonBlockingFlag() {
    return O_NONBLOCK;
}

// A pad in the browser's standard mapping, as the page's Gamepad API reports it for the pad of
// that name; SDL passes its button numbers through.
bool platform::standardLayout(ALLEGRO_JOYSTICK* joystick, PadLayout& layout) {
    const bool standard = EM_ASM_INT(
        {
            const name = UTF8ToString($0);
            return Array.from(navigator.getGamepads ? navigator.getGamepads() : [])
                .some(function(pad) { return pad && pad.id == name && pad.mapping == 'standard'; });
        },
        al_get_joystick_name(joystick));
    if (!standard)
        return false;
    const std::pair<int, SNESButton> buttons[] = {{0, PAD_B},      {1, PAD_A},     {2, PAD_Y},
                                                  {3, PAD_X},      {4, PAD_L},     {5, PAD_R},
                                                  {8, PAD_SELECT}, {9, PAD_START}, {12, PAD_UP},
                                                  {13, PAD_DOWN},  {14, PAD_LEFT}, {15, PAD_RIGHT}};
    layout = {};
    for (const auto& [number, button] : buttons)
        if (number < al_get_joystick_num_buttons(joystick))
            layout[button].button = number;
    return true;
}

// The page checks for WebGL before it starts the program.
bool platform::displayAvailable() {
    return true;
}

// SDL has one back end in a browser, WebGL.
int platform::displayBackendFlags() {
    return 0;
}

// The page centres the canvas; in fullscreen the canvas is as large as the page. A window with a
// frame is the page outside the browser's fullscreen.
void platform::placeWindow(ALLEGRO_DISPLAY*, int, int, bool framed, bool) {
    if (framed)
        EM_ASM({
            if (document.fullscreenElement)
                document.exitFullscreen().catch(function(){});
        });
}

// The page has no frame to follow, and keeps nothing for the canvas.
void platform::followFrame(ALLEGRO_DISPLAY*) {}

void platform::forgetWindow(ALLEGRO_DISPLAY*) {}

// Leaving fullscreen is placeWindow's, for a window with a frame.
void platform::stopKeepingInFront(ALLEGRO_DISPLAY*) {}

namespace {

struct Frames {
    std::function<bool()> frame;
    std::function<int()> end;
};

void nextFrame(void* context) {
    Frames& frames = *static_cast<Frames*>(context);
    if (frames.frame())
        return;
    emscripten_cancel_main_loop();
    EM_ASM({ Module.programEnded($0); }, frames.end());
}

} // namespace

// The browser calls each frame, before it paints the page. The stack of the caller stays as it
// is (the call ends by an exception, not by returning), so the game made in main lives on.
int platform::runFrames(const std::function<bool()>& frame, const std::function<int()>& end) {
    static Frames frames;
    frames = {frame, end};
    // For the page and its tests: the game has started, and its frames come.
    EM_ASM({ Module.framesRunning = true; });
    emscripten_set_main_loop_arg(nextFrame, &frames, 0, 1);
    return 0;
}

bool platform::framesArePaced() {
    return true;
}

bool platform::streamsMusic() {
    return false;
}

// The browser allows fullscreen shortly after a key press only, and not in every frame of a page:
// where it refuses, the canvas covers the page instead.
void platform::keepInFront(ALLEGRO_DISPLAY*) {
    EM_ASM({
        if (!document.fullscreenElement && document.documentElement.requestFullscreen)
            document.documentElement.requestFullscreen().catch(function(){});
    });
}

void platform::monitorInfo(int, ALLEGRO_MONITOR_INFO* info) {
    info->x1 = 0;
    info->y1 = 0;
    info->x2 = EM_ASM_INT({ return document.documentElement.clientWidth; });
    info->y2 = EM_ASM_INT({ return document.documentElement.clientHeight; });
}

// SDL empties the canvas when it destroys the display: the page shows a copy of the picture in
// its place.
void platform::keepLastPicture(ALLEGRO_DISPLAY*) {
    EM_ASM({ Module.keepLastPicture(); });
}

// The user's folders (Allegro's user settings path, /libsdl/... under SDL) are the page's
// persistent storage, IndexedDB, read in before the program starts (cmake/web-page.html): a save is
// written back to it, in the background.
void platform::keepSavedFiles() {
    EM_ASM({ Module.keepSavedFiles(); });
}

void platform::showFailure(const std::string& line) {
    EM_ASM({ Module.showFailure(UTF8ToString($0)); }, line.c_str());
}

} // namespace zarvo
