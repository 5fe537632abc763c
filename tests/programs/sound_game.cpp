// A game that plays sounds and music, for the sound tests to hear. Its game object, which holds
// them, has static storage duration: it is destroyed after main, once the library has ended.
//
//   sound_game play <sound> <music>   plays the programme below, then ends
//   sound_game sync-play <sound> <music>
//                                     the same under the sync test: each step run again too
//   sound_game load <file>...         loads each file as a sound and as music, and says how
//
// Its first line is "sound on" or "sound off: <why>". The programme, in steps: 30 the sound;
// 90 it at half volume; 150 it panned left; 210 it looped, and again an octave up, the first
// loop stopped at 270 and the second at 300, a stale handle stopped between; 360 it muted;
// 450 the music looped, paused at 510, resumed at 570, stopped at 600; 660 the master volume
// halved, the music and the sound looped an octave up left playing to the end, at 690.
#include <zarvo/Data.h>
#include <zarvo/Sound.h>
#include <zarvo/ZarvoGame.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace zarvo;

namespace {

class SoundGame : public ZarvoGame {
public:
    std::vector<std::string> arguments;

protected:
    int init() override {
        if (startWindow("sound game", {false, 64, 36, 1, 0}) != 0)
            return 1;
        std::printf("%s%s\n", soundOn() ? "sound on" : "sound off: ", soundOffReason().c_str());
        if (arguments.at(0) == "load") {
            for (std::size_t i = 1; i < arguments.size(); ++i)
                report(arguments[i]);
            quit();
            return 0;
        }
        _sound.load(arguments.at(1));
        _music.load(arguments.at(2));
        return 0;
    }

    void step(double) override {
        switch (steps()) {
        case 30:
            _first = _sound.play();
            break;
        case 90:
            _sound.play({0.5f});
            break;
        case 150:
            _sound.play({1.0f, -1.0f});
            break;
        case 210:
            _loop = _sound.play({1.0f, {}, 1.0f, true});
            _octaveUp = _sound.play({1.0f, {}, 2.0f, true});
            break;
        case 240:
            _first.stop();
            break;
        case 270:
            _loop.stop();
            break;
        case 300:
            _octaveUp.stop();
            break;
        case 360:
            setMuted(true);
            _sound.play();
            break;
        case 420:
            setMuted(false);
            break;
        case 450:
            _music.play();
            break;
        case 510:
            _music.pause();
            break;
        case 570:
            _music.resume();
            break;
        case 600:
            _music.stop();
            break;
        case 660:
            setMasterVolume(0.5f);
            _music.play();
            _sound.play({1.0f, {}, 2.0f, true});
            break;
        case 690:
            quit();
            break;
        }
    }

    void draw() override {}
    // Its steps change nothing but their count, which the engine keeps itself.
    bool saveState(GameState&) const override { return true; }

    int done() override {
        std::printf("done\n");
        return 0;
    }

private:
    void report(const std::string& file) {
        Sound sound;
        Music music;
        const bool soundLoaded = sound.load(file);
        const bool musicLoaded = music.load(file);
        std::printf("sound %s %.3f s; music %s\n", soundLoaded ? "loaded" : sound.error().c_str(),
                    sound.seconds(), musicLoaded ? "loaded" : music.error().c_str());
    }

    Sound _sound;
    Music _music;
    SoundHandle _first;
    SoundHandle _loop;
    SoundHandle _octaveUp;
};

SoundGame game;

} // namespace

int main(int argc, char** argv) {
    game.arguments.assign(argv + 1, argv + argc);
    if (game.arguments.empty())
        return 2;
    if (game.arguments[0] == "sync-play" && !game.syncTest())
        return 2;
    return game.run();
}
