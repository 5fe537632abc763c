// A game on the engine-owned frame that tells what its steps see, for the tests. It prints
// "ready" after its first step, then, in each step, one line per edge:
//   key NAME pressed|released, down|up        a key (by keyName)
//   mouse N pressed|released at X,Y           a mouse button, the mouse in buffer pixels
//   wheel N                                   the wheel's notches
//   PAD_NAME pressed|released, down|up        a pad button of its controller
//   stick V                                   the left stick's horizontal axis as one value, when
//                                             it changes (Input::axis)
//   crowd PAD_X pressed|released, down|up     the last of --crowd N more controllers, each read
//                                             every step after the two above, the last with
//                                             PAD_X on the key X
// and "answers differ" if a query asked twice in a step gives two answers. Its controller maps
// PAD_A to button 0 of pad 0 and the keys X and Z, the d-pad of pad 0 and the up arrow to the
// directions, and PAD_L to Left Shift; with the argument --layout, only the standard layout of pad
// 0, asked for at start-up. F1 rebinds PAD_UP, F2 the first ten pad buttons, F7 PAD_A; a rebind's
// end prints "rebind
// completed" or "rebind cancelled" and the rebound buttons' bindings; its first step prints "rebind
// waiting", and a step that finds it over without rebindEnded "rebind ended unseen". F3 toggles
// fullscreen. F4 destroys the controller and makes a new one mapped the same ("pad replaced"); F5
// rebinds PAD_UP and destroys the controller in the next step, the rebind under way ("pad replaced
// while rebinding"). F6 holds its step until the library reports pads plugged in or unplugged
// ("waiting for a pad change", then "pad change within the step", or "no pad change") and asks
// PAD_A again. --record FILE records the session, --replay FILE replays one.
// Escape quits, the close button quits unless --keep-open; --vsync asks for the display's vertical
// sync. A frame that runs more than one step
// prints "frame ran N steps"; every 60th step prints "step N". At the end: "steps S dropped D
// during rebind R", then "frames F", the frames drawn.
#include <zarvo/Controller.h>
#include <zarvo/Data.h>
#include <zarvo/Misc.h>
#include <zarvo/ZarvoGame.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using namespace zarvo;

namespace {

const int MOUSE_BUTTONS_SHOWN = 3;

class GameProbe : public ZarvoGame {
public:
    GameProbe(bool layout, bool keepOpen, bool vsync, int crowd)
        : _layout(layout), _keepOpen(keepOpen), _vsync(vsync), _crowd(crowd) {
        if (!_crowd.empty())
            _crowd.back().mapKey(PAD_X, ALLEGRO_KEY_X);
    }

    int init() override {
        window().setAudio(false);
        window().setVsync(_vsync);
        if (startWindow("game probe", {false, 160, 90, 2, 0}) != 0) {
            std::cerr << window().failure() << "\n";
            return 1;
        }
        mapPad();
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
            if (_replaceWhileRebinding) {
                replacePad();
                std::cout << "pad replaced while rebinding\n";
                _replaceWhileRebinding = false;
            }
        } else if (_rebindShown) {
            std::cout << "rebind ended unseen\n";
            _rebindShown = false;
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
        Controller& pad = *_pad;
        for (int id = FIRST_PAD_BUTTON; id < MAX_BUTTONS; ++id)
            report(getSNESButtonDico(id), in.pressed(pad, id), in.released(pad, id),
                   in.down(pad, id));
        const float stick = in.axis(_stick, PAD_LEFT, PAD_RIGHT);
        if (stick != _stickShown) {
            char shown[16];
            std::snprintf(shown, sizeof shown, "%.2f", stick);
            std::cout << "stick " << shown << "\n";
            _stickShown = stick;
        }
        // Each of the crowd is read, so that a recording numbers the last after all the others.
        for (Controller& other : _crowd)
            in.down(other, PAD_X);
        if (!_crowd.empty())
            report("crowd PAD_X", in.pressed(_crowd.back(), PAD_X),
                   in.released(_crowd.back(), PAD_X), in.down(_crowd.back(), PAD_X));
        if (in.pressed(pad, PAD_A) != in.pressed(pad, PAD_A) ||
            in.keyPressed(ALLEGRO_KEY_SPACE) != in.keyPressed(ALLEGRO_KEY_SPACE) ||
            in.down(pad, PAD_UP) != in.down(pad, PAD_UP))
            std::cout << "answers differ\n";

        if (in.keyPressed(ALLEGRO_KEY_F1))
            rebind(pad, {PAD_UP});
        if (in.keyPressed(ALLEGRO_KEY_F2))
            rebind(pad, {PAD_START, PAD_SELECT, PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT, PAD_A, PAD_B,
                         PAD_X, PAD_Y});
        if (in.keyPressed(ALLEGRO_KEY_F7))
            rebind(pad, {PAD_A});
        if (in.keyPressed(ALLEGRO_KEY_F3))
            window().toggleFullScreen(-1);
        if (in.keyPressed(ALLEGRO_KEY_F5)) {
            rebind(pad, {PAD_UP});
            _replaceWhileRebinding = true;
        }
        if (in.keyPressed(ALLEGRO_KEY_F6))
            askAcrossAPadChange(in, pad);
        // Last: `pad` goes with it.
        if (in.keyPressed(ALLEGRO_KEY_F4)) {
            replacePad();
            std::cout << "pad replaced\n";
        }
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
    void mapPad() {
        if (_layout) {
            _pad->useStandardLayout(0);
            return;
        }
        _pad->mapPadButton(PAD_A, 0, 0);
        _pad->addKey(PAD_A, ALLEGRO_KEY_X);
        _pad->addKey(PAD_A, ALLEGRO_KEY_Z);
        _pad->mapDpad(0);
        _pad->addKey(PAD_UP, ALLEGRO_KEY_UP);
        _pad->mapKey(PAD_L, ALLEGRO_KEY_LSHIFT);
    }

    // The old controller goes before the new one comes, as when a game drops a player.
    void replacePad() {
        _pad.reset();
        _pad = std::make_unique<Controller>();
        mapPad();
    }

    // PAD_A asked before and after pads plugged in or unplugged, in one step.
    void askAcrossAPadChange(const Input& in, Controller& pad) {
        const bool down = in.down(pad, PAD_A);
        const float strength = in.strength(pad, PAD_A);
        ALLEGRO_EVENT_QUEUE* joystickEvents = al_create_event_queue();
        al_register_event_source(joystickEvents, al_get_joystick_event_source());
        std::cout << "waiting for a pad change\n" << std::flush;
        ALLEGRO_EVENT event;
        bool changed = false;
        while (!changed && al_wait_for_event_timed(joystickEvents, &event, 10))
            changed = event.type == ALLEGRO_EVENT_JOYSTICK_CONFIGURATION;
        al_destroy_event_queue(joystickEvents);
        std::cout << (changed ? "pad change within the step\n" : "no pad change\n");
        if (in.down(pad, PAD_A) != down || in.strength(pad, PAD_A) != strength)
            std::cout << "answers differ\n";
    }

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
    std::unique_ptr<Controller> _pad = std::make_unique<Controller>();
    Controller _stick;
    std::vector<Controller> _crowd;
    bool _replaceWhileRebinding = false;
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
    int crowd = 0;
    std::string record;
    std::string replay;
    for (int i = 1; i < argc; ++i) {
        layout |= std::strcmp(argv[i], "--layout") == 0;
        keepOpen |= std::strcmp(argv[i], "--keep-open") == 0;
        vsync |= std::strcmp(argv[i], "--vsync") == 0;
        const bool valueFollows = i + 1 < argc;
        if (valueFollows && std::strcmp(argv[i], "--crowd") == 0)
            crowd = std::atoi(argv[++i]);
        else if (valueFollows && std::strcmp(argv[i], "--record") == 0)
            record = argv[++i];
        else if (valueFollows && std::strcmp(argv[i], "--replay") == 0)
            replay = argv[++i];
    }
    GameProbe probe(layout, keepOpen, vsync, crowd);
    if ((!record.empty() && !probe.recordTo(record, "game probe")) ||
        (!replay.empty() && !probe.replayFrom(replay, "game probe"))) {
        std::cerr << probe.sessionError() << "\n";
        return 1;
    }
    return probe.run();
}
