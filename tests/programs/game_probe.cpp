// A game on the engine-owned frame that tells what its steps see, for the tests. It prints
// "ready" after its first step, then, in each step, one line per edge:
//   key NAME pressed|released, down|up        a key (by keyName)
//   mouse N pressed|released at X,Y           a mouse button, the mouse in buffer pixels
//   wheel N                                   the wheel's notches
//   PAD_NAME pressed|released, down|up        a pad button of its controller
//   stick V                                   the left stick's horizontal axis as one value, when
//   it
//                                             changes (Input::axis)
// and "answers differ" if a query asked twice in a step gives two answers. Its controller maps
// PAD_A to button 0 of pad 0, the d-pad of pad 0 and the up arrow to the directions, and PAD_L
// to Left Shift; with the argument --layout, only the standard layout of pad 0, asked for at
// start-up. F1 rebinds PAD_UP, F2 the first ten pad buttons; a rebind's end prints "rebind
// completed" or "rebind cancelled" and the rebound buttons' bindings; its first step prints "rebind
// waiting". F3 toggles fullscreen,
// Escape quits, the close button quits unless --keep-open; --vsync asks for the display's vertical
// sync. A frame that runs more than one step
// prints "frame ran N steps"; every 60th step prints "step N". At the end: "steps S dropped D
// during rebind R", then "frames F", the frames drawn.
#include <zarvo/Controller.h>
#include <zarvo/Data.h>
#include <zarvo/Misc.h>
#include <zarvo/ZarvoGame.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>

using namespace zarvo;

namespace {

const int MOUSE_BUTTONS_SHOWN = 3;

class GameProbe : public ZarvoGame {
public:
    GameProbe(bool layout, bool keepOpen, bool vsync)
        : _layout(layout), _keepOpen(keepOpen), _vsync(vsync) {}

    int init() override {
        window().setAudio(false);
        window().setVsync(_vsync);
        if (startWindow("game probe", {false, 160, 90, 2, 0}) != 0) {
            std::cerr << window().failure() << "\n";
            return 1;
        }
        if (_layout) {
            _pad.useStandardLayout(0);
        } else {
            _pad.mapPadButton(PAD_A, 0, 0);
            _pad.mapDpad(0);
            _pad.addKey(PAD_UP, ALLEGRO_KEY_UP);
            _pad.mapKey(PAD_L, ALLEGRO_KEY_LSHIFT);
        }
        _stick.mapPadDirection(PAD_LEFT, 0, 0, HORIZONTAL_AXIS, -1.0f);
        _stick.mapPadDirection(PAD_RIGHT, 0, 0, HORIZONTAL_AXIS, +1.0f);
        return 0;
    }

    int done() override {
        std::cout << "steps " << steps() << " dropped " << stepsDropped() << " during rebind "
                  << _stepsRebinding << "\n"
                  << "frames " << _framesDrawn << "\n";
        return 0;
    }

    void step(double) override {
        ++_stepsSinceDrawn;
        if ((steps() + 1) % 60 == 0)
            std::cout << "step " << steps() + 1 << "\n";
        if (!_ready) {
            std::cout << "ready\n";
            _ready = true;
        }
        if (rebinding()) {
            if (!_rebindShown)
                std::cout << "rebind waiting\n";
            _rebindShown = true;
            ++_stepsRebinding;
        }
        const Input& in = input();
        for (int key = 1; key < ALLEGRO_KEY_MAX; ++key)
            report("key " + keyName(key), in.keyPressed(key), in.keyReleased(key), in.keyDown(key));
        for (int button = 1; button <= MOUSE_BUTTONS_SHOWN; ++button)
            report("mouse " + std::to_string(button), in.mousePressed(button),
                   in.mouseReleased(button), in.mouseDown(button),
                   " at " + std::to_string(in.mouseX()) + "," + std::to_string(in.mouseY()));
        if (in.wheel() != 0)
            std::cout << "wheel " << in.wheel() << "\n";
        for (int id = FIRST_PAD_BUTTON; id < MAX_BUTTONS; ++id)
            report(getSNESButtonDico(id), in.pressed(_pad, id), in.released(_pad, id),
                   in.down(_pad, id));
        const float stick = in.axis(_stick, PAD_LEFT, PAD_RIGHT);
        if (stick != _stickShown) {
            char shown[16];
            std::snprintf(shown, sizeof shown, "%.2f", stick);
            std::cout << "stick " << shown << "\n";
            _stickShown = stick;
        }
        if (in.pressed(_pad, PAD_A) != in.pressed(_pad, PAD_A) ||
            in.keyPressed(ALLEGRO_KEY_SPACE) != in.keyPressed(ALLEGRO_KEY_SPACE) ||
            in.down(_pad, PAD_UP) != in.down(_pad, PAD_UP))
            std::cout << "answers differ\n";

        if (in.keyPressed(ALLEGRO_KEY_F1))
            rebind(_pad, {PAD_UP});
        if (in.keyPressed(ALLEGRO_KEY_F2))
            rebind(_pad, {PAD_START, PAD_SELECT, PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT, PAD_A,
                          PAD_B, PAD_X, PAD_Y});
        if (in.keyPressed(ALLEGRO_KEY_F3))
            window().toggleFullScreen(-1);
        if (in.keyPressed(ALLEGRO_KEY_ESCAPE))
            quit();
        std::cout << std::flush;
    }

    void draw() override {
        if (_stepsSinceDrawn > 1)
            std::cout << "frame ran " << _stepsSinceDrawn << " steps\n" << std::flush;
        _stepsSinceDrawn = 0;
        ++_framesDrawn;
        al_clear_to_color(rebinding() ? al_map_rgb(0, 0, 120) : al_map_rgb(20, 20, 20));
    }

    bool closeRequested() override {
        std::cout << "close asked\n" << std::flush;
        return !_keepOpen;
    }

    void rebindEnded(Controller& pad, bool completed) override {
        _rebindShown = false;
        std::cout << "rebind " << (completed ? "completed" : "cancelled") << " "
                  << pad.bindings().dump() << "\n"
                  << std::flush;
    }

private:
    // One line per edge of an input, as the file's comment says.
    static void report(const std::string& name, bool pressed, bool released, bool down,
                       const std::string& where = "") {
        const char* state = down ? ", down" : ", up";
        if (pressed)
            std::cout << name << " pressed" << state << where << "\n";
        if (released)
            std::cout << name << " released" << state << where << "\n";
    }

    bool _layout;
    bool _keepOpen;
    bool _vsync;
    Controller _pad;
    Controller _stick;
    float _stickShown = 0;
    bool _ready = false;
    int _stepsSinceDrawn = 0;
    long long _framesDrawn = 0;
    long long _stepsRebinding = 0;
    bool _rebindShown = false;
};

} // namespace

int main(int argc, char** argv) {
    bool layout = false;
    bool keepOpen = false;
    bool vsync = false;
    for (int i = 1; i < argc; ++i) {
        layout |= std::strcmp(argv[i], "--layout") == 0;
        keepOpen |= std::strcmp(argv[i], "--keep-open") == 0;
        vsync |= std::strcmp(argv[i], "--vsync") == 0;
    }
    GameProbe probe(layout, keepOpen, vsync);
    return probe.run();
}
