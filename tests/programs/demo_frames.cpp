// Plays the demo's scene frame by frame, without its timer, through a scripted session of keys
// pressed on the X server, and saves the window's picture at fixed frames as PNG files: the
// pictures that the picture test compares with tests/pictures/. Run from a folder holding the
// demo's data/, on an X server without a window manager:
//
//   demo_frames OUTPUT_FOLDER
//
// Each frame runs the demo's own update (its keys read from the library as the user's are) and
// render; only the wait for the frame timer and the frames-per-second count are left out, so
// that what a frame draws depends on the session alone. The mouse is not read: the cursor stays
// in the buffer's top-left corner.
#include "Game.h"
#include "Wait.h"
#include "XClient.h"
#include "presented.h"

#include <allegro5/allegro.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Last: X's key names, macros that other headers must not see.
#include <X11/keysym.h>

namespace {

using namespace zarvo::test;
using namespace std::chrono_literals;

struct Key {
    KeySymbol symbol;
    int code; // the library's
    const char* name;
};

const Key Z{XK_z, ALLEGRO_KEY_Z, "Z"};
const Key D{XK_d, ALLEGRO_KEY_D, "D"};
const Key LEFT{XK_Left, ALLEGRO_KEY_LEFT, "Left"};
const Key DOWN{XK_Down, ALLEGRO_KEY_DOWN, "Down"};
const Key SPACE{XK_space, ALLEGRO_KEY_SPACE, "Space"};
const Key PAD_1{XK_KP_1, ALLEGRO_KEY_PAD_1, "keypad 1"};
const Key PAD_2{XK_KP_2, ALLEGRO_KEY_PAD_2, "keypad 2"};
const Key KEYS[] = {Z, D, LEFT, DOWN, SPACE, PAD_1, PAD_2};

// One stretch of the session: `frames` frames played with the keys `held` down and the others
// up, then the last one's picture saved as `picture`.png (none when null).
struct Stretch {
    int frames;
    std::vector<Key> held;
    const char* picture;
};

// The window opens at factor 2 (the demo's settings) on a 1920x1080 monitor.
const std::vector<Stretch> SESSION = {
    {60, {}, "rest"},                  // both markers at the centre
    {40, {Z, D, LEFT, DOWN}, "moved"}, // player 0 up and right, player 1 left and down, lamps lit
    {1, {PAD_1}, nullptr},             // the window at factor 1
    {30, {}, "factor-1"},              // lamps off, the presses as plateaus in the graphs
    {1, {SPACE}, nullptr},             // fullscreen, at the largest factor
    {1, {PAD_2}, nullptr},             // fullscreen at factor 2
    {30, {}, "fullscreen"},            // the picture centred on black
};

class ScriptedDemo : public Game {
public:
    explicit ScriptedDemo(std::filesystem::path output) : _output(std::move(output)) {}

    void update() override {
        if (!_client) {
            _client.emplace(std::getenv("DISPLAY"));
            _windowId = _client->waitForWindow(getpid());
            _client->focus(_windowId);
        }
        holdOnly(SESSION[_stretch].held);
        updateScene();
    }

    void render() override {
        Game::render();
        const Stretch& stretch = SESSION[_stretch];
        if (++_frame < stretch.frames)
            return;
        if (stretch.picture)
            savePicture(stretch.picture);
        _frame = 0;
        if (++_stretch == SESSION.size())
            _quit = true;
    }

private:
    // Presses and releases keys on the X server until the library's keyboard state has `held`
    // down and every other key of the session up.
    void holdOnly(const std::vector<Key>& held) {
        const auto wanted = [&](const Key& key) {
            for (const Key& one : held)
                if (one.code == key.code)
                    return true;
            return false;
        };
        const auto wrong = [&] {
            ALLEGRO_KEYBOARD_STATE state;
            al_get_keyboard_state(&state);
            std::vector<Key> keys;
            for (const Key& key : KEYS)
                if (al_key_down(&state, key.code) != wanted(key))
                    keys.push_back(key);
            return keys;
        };
        for (const Key& key : wrong())
            wanted(key) ? _client->keyDown(key.symbol) : _client->keyUp(key.symbol);
        if (waitUntil([&] { return wrong().empty(); }, 5s, 1ms))
            return;
        std::string names;
        for (const Key& key : wrong())
            names += std::string(" ") + key.name;
        throw std::runtime_error("the demo's window did not see these keys change:" + names);
    }

    // The window as the X server shows it, once the server has taken the frame just presented.
    void savePicture(const std::string& name) {
        awaitPresented();
        _client->readPixels(_windowId).savePng(_output / (name + ".png"));
    }

    std::filesystem::path _output;
    std::optional<XClient> _client;
    WindowId _windowId = 0;
    std::size_t _stretch = 0;
    int _frame = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: demo_frames OUTPUT_FOLDER\n";
        return 2;
    }
    try {
        ScriptedDemo demo(argv[1]);
        return demo.run();
    } catch (const std::exception& error) {
        std::cerr << "demo_frames: " << error.what() << "\n";
        return 1;
    }
}
