// A scripted tour of the real program for machines without a display. It starts a virtual X
// server (two monitors with Xorg's dummy driver, or one with Xvfb where Xorg cannot start, e.g.
// without root), runs zarvo in a scratch directory with the repository's data/ and a virtual
// gamepad, plays it through XTest, and saves a screenshot of the program's window after every
// step. At the end it prints the program's trace.
//
//   tour_driver OUTPUT_DIRECTORY
//
// The screenshots are OUTPUT_DIRECTORY/NN-name.ppm, numbered in the order of the steps.
// Exit status 0 when the program played the whole tour and ended with status 0.
#include "Program.h"
#include "VirtualPad.h"
#include "Wait.h"
#include "XClient.h"
#include "XServer.h"

#include <iomanip>
#include <iostream>
#include <linux/input.h>
#include <sstream>
#include <stdexcept>
#include <thread>

// Last: Xlib's macros clash with C++ headers.
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo::test;

namespace {

// Long enough for the markers to travel a visible distance at one pixel a frame.
constexpr auto travel = 700ms;
constexpr auto answerTimeout = 10s;

// Two monitors where Xorg can be started (as root), else one; `monitors` tells which.
std::unique_ptr<XServer> startServer(int& monitors) {
    try {
        auto server = XServer::startDualXorg();
        monitors = 2;
        std::cout << "tour: two monitors (Xorg, dummy driver) on " << server->display() << "\n";
        return server;
    } catch (const std::exception&) {
        std::cout << "tour: Xorg could not be started (it needs root)\n";
    }
    auto server = XServer::startXvfb();
    monitors = 1;
    std::cout << "tour: one monitor (Xvfb) on " << server->display() << "\n";
    return server;
}

// One input that answers an assignment prompt: a key, the d-pad (stick 2) or a pad button.
struct Answer {
    const char* picture;
    const char* caption;
    enum { Key, Hat, PadButton } kind;
    int code;      // a KeySym, ABS_HAT0Y or BTN_...
    int value = 0; // the hat's direction
};

class Tour {
public:
    explicit Tour(std::filesystem::path output) : _output(std::move(output)) {}

    // The trace is printed whether the tour succeeds or fails.
    int run() {
        try {
            play();
        } catch (const std::exception& error) {
            std::cout << "tour: failed: " << error.what() << "\n";
            _program.kill();
            printTrace();
            return 1;
        }
        return quit();
    }

private:
    void play() {
        start();
        snap("windowed", "the demo starts windowed, enlarged twice, on monitor 0");
        holdKeys({XK_Right, XK_Down}, "arrow-keys", "player 1 holds the Right and Down arrows");
        holdKeys({XK_q, XK_z}, "zqsd-keys", "player 0 holds Q and Z (left and up)");
        holdHat(-1, +1, "pad-stick", "player 0 pushes the virtual pad's d-pad left and down");
        glideMouse("mouse", "the mouse moves: the cursor and its crosshair follow");
        tapKey(XK_KP_1, "keypad-1", "keypad 1: enlarged once");
        tapKey(XK_space, "fullscreen", "Space: fullscreen, the largest factor");
        tapKey(XK_KP_2, "fullscreen-keypad-2", "keypad 2: enlarged twice, black borders around");
        const std::string onlyOne = _monitors == 1 ? " (here there is only one)" : "";
        tapKey(XK_Tab, "monitor-1", "Tab: the next monitor, still fullscreen" + onlyOne);
        tapKey(XK_space, "windowed-monitor-1", "Space: windowed again");
        tapKey(XK_Tab, "monitor-0", "Tab: back to monitor 0" + onlyOne);
        assignButtons();
        holdNewMapping();
        showMapping();
    }

    void start() {
        _window = _client.waitForWindow(_program.pid(), 20s);
        if (!_program.waitForOutput("- init ZarvoEngine OK !\n", 20s))
            throw std::runtime_error("the program did not start");
        settle();
    }

    // Waits for the program to act on the input and the window to stop changing, then saves
    // what the window shows.
    void snap(const std::string& name, const std::string& caption) {
        settle();
        std::ostringstream file;
        file << std::setw(2) << std::setfill('0') << ++_pictures << "-" << name << ".ppm";
        _client.readPixels(_window).savePpm(_output / file.str());
        std::cout << "tour: " << file.str() << ": " << caption << "\n";
    }

    void settle() {
        Geometry last = _client.geometry(_window);
        for (int look = 0; look < 20; ++look) {
            std::this_thread::sleep_for(150ms);
            const Geometry now = _client.geometry(_window);
            if (now == last)
                break;
            last = now;
        }
    }

    // Set again before every key: a mode change may have remapped the window and lost it.
    void focus() { _client.focus(_window); }

    void tapKey(KeySymbol key, const std::string& name, const std::string& caption) {
        focus();
        _client.holdKey(key);
        snap(name, caption);
    }

    // The picture is taken while the keys are still down, with the markers' lamps lit.
    void holdKeys(const std::vector<KeySymbol>& keys, const std::string& name,
                  const std::string& caption) {
        focus();
        for (KeySymbol key : keys)
            _client.keyDown(key);
        std::this_thread::sleep_for(travel);
        snap(name, caption);
        for (KeySymbol key : keys)
            _client.keyUp(key);
    }

    void holdHat(int x, int y, const std::string& name, const std::string& caption) {
        _pad.setAxis(ABS_HAT0X, x);
        _pad.setAxis(ABS_HAT0Y, y);
        std::this_thread::sleep_for(travel);
        snap(name, caption);
        _pad.setAxis(ABS_HAT0X, 0);
        _pad.setAxis(ABS_HAT0Y, 0);
    }

    void glideMouse(const std::string& name, const std::string& caption) {
        const Geometry area = _client.geometry(_window);
        const int steps = 20;
        for (int i = 0; i <= steps; ++i) {
            _client.moveTo(area.x + area.width * (10 + 3 * i) / 100,
                           area.y + area.height * (70 - 2 * i) / 100);
            std::this_thread::sleep_for(20ms);
        }
        snap(name, caption);
    }

    // One pass over the eight prompts: player 0 answers with the virtual pad, player 1 with
    // keys I, K, J and L.
    void assignButtons() {
        const Geometry area = _client.geometry(_window);
        _client.moveTo(area.x + area.width / 2, area.y + area.height / 3);
        focus();
        _client.buttonDown(3);
        const bool started = _program.waitForOutput("*--- ASSIGN CONTROLLER ---*\n", answerTimeout);
        // Released at once: a button still down after the pass would start another one.
        _client.buttonUp(3);
        if (!started)
            throw std::runtime_error("the right mouse button started no assignment");

        const Answer answers[] = {
            {"assign-player-0-up", "player 0 up: the pad's d-pad up", Answer::Hat, ABS_HAT0Y, -1},
            {"assign-player-0-down", "player 0 down: the pad's d-pad down", Answer::Hat, ABS_HAT0Y,
             +1},
            {"assign-player-0-left", "player 0 left: pad button 0", Answer::PadButton, BTN_SOUTH},
            {"assign-player-0-right", "player 0 right: pad button 1", Answer::PadButton, BTN_EAST},
            {"assign-player-1-up", "player 1 up: key I", Answer::Key, XK_i},
            {"assign-player-1-down", "player 1 down: key K", Answer::Key, XK_k},
            {"assign-player-1-left", "player 1 left: key J", Answer::Key, XK_j},
            {"assign-player-1-right", "player 1 right: key L", Answer::Key, XK_l},
        };
        std::size_t asked = 0;
        for (const Answer& answer : answers) {
            // The prompt line has no line break before the answer: the previous answer's line
            // tells that the program now waits for this one.
            awaitOutput(" * OK * \n", asked++);
            snap(answer.picture, std::string("right mouse button, prompt for ") + answer.caption);
            give(answer, true);
            awaitOutput(" * OK * \n", asked);
            give(answer, false);
            // The program waits for the release before it goes on: it must see the input up
            // even when the tour uses the same input next.
            std::this_thread::sleep_for(200ms);
        }
    }

    void give(const Answer& answer, bool down) {
        switch (answer.kind) {
        case Answer::Key:
            if (down)
                _client.keyDown(answer.code);
            else
                _client.keyUp(answer.code);
            break;
        case Answer::Hat:
            _pad.setAxis(answer.code, down ? answer.value : 0);
            break;
        case Answer::PadButton:
            _pad.setButton(answer.code, down);
            break;
        }
    }

    void awaitOutput(const std::string& text, std::size_t count) {
        if (!waitUntil([&] { return _program.timesPrinted(text) >= count; }, answerTimeout))
            throw std::runtime_error("the program did not print \"" + text + "\" " +
                                     std::to_string(count) + " times");
    }

    void holdNewMapping() {
        focus();
        _client.keyDown(XK_l);
        _pad.setButton(BTN_SOUTH, true);
        std::this_thread::sleep_for(travel);
        snap("new-mapping", "the new mapping: L moves player 1 right, pad button 0 player 0 left");
        _pad.setButton(BTN_SOUTH, false);
        _client.keyUp(XK_l);
    }

    void showMapping() {
        _client.buttonDown(1);
        std::this_thread::sleep_for(50ms);
        _client.buttonUp(1);
        snap("left-click", "left mouse button: player 0's mapping printed in the trace");
    }

    int quit() {
        focus();
        // Held until the program has ended: a busy machine may skip a short press.
        _client.keyDown(XK_Escape);
        const int status = _program.wait(20s);
        _client.keyUp(XK_Escape);
        std::cout << "tour: Escape: the program ended with status " << status << "\n";
        printTrace();
        return status;
    }

    void printTrace() {
        std::cout << "---- the program's trace ----\n"
                  << _program.output() << _program.errorOutput() << "---- end of the trace ----\n";
    }

    std::filesystem::path _output;
    int _monitors = 0;
    std::unique_ptr<XServer> _server = startServer(_monitors);
    VirtualPad _pad;
    Sandbox _sandbox;
    Program _program{_sandbox, combined(_server->environment(), _pad.environment())};
    XClient _client{_server->display()};
    WindowId _window = 0;
    int _pictures = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " OUTPUT_DIRECTORY\n";
        return 2;
    }
    try {
        Tour tour(argv[1]);
        return tour.run() == 0 ? 0 : 1;
    } catch (const std::exception& error) {
        std::cerr << "tour: failed: " << error.what() << "\n";
        return 1;
    }
}
