// A small program around one engine Window that the window tests drive. It creates the window
// from its arguments, then runs commands read line by line from a FIFO; after each command it
// presents a frame and prints the window's fields, so that a test can hold them against what the
// X server shows.
//
//   window_driver WIDTH HEIGHT SCALE_WIN SCALE_FULL FULLSCREEN COMMAND_FIFO
//
// Commands, one a line:
//   setScale S | toggleFullScreen S | switchMonitor S | setMonitor M S | setWindow M FULL S
//   move X Y            puts the window's top-left corner at (X, Y), as a user dragging it would
//   currentMonitor      prints "currentMonitor N"
//   showVideoAdapters
//   mouse X Y           waits (up to 3 s) until the library reports the pointer at display pixel
//                       (X, Y), then prints "mouse X Y -> BX BY", BX BY as pollMouse maps them
//   pattern | grid SX SY   what the buffer shows from now on (black before): a colour per buffer
//                       pixel (window_pattern.h), or drawGrid(SX, SY, white) on black
// After each command it prints "state ..." (see printState) and then "done N", N counting the
// commands from 1; the start-up ends the same way with "done 0". It runs until it is killed.
//
//   window_driver misuse CASE
//
// Makes one call of CASE (see MISUSES) where there is no window, no longer one, already one, or
// no such key, prints its answer and "failure: " with Window::failure(), and ends with the
// status the case gives.
#include "DemoWindow.h"
#include "FrameInput.h"
#include "PolledInput.h"
#include "window_pattern.h"
#include <zarvo/Controller.h>
#include <zarvo/Data.h>
#include <zarvo/Input.h>
#include <zarvo/Misc.h>
#include <zarvo/Window.h>
#include <zarvo/ZarvoGame.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

using namespace zarvo;

namespace {

enum class Picture { Black, Pattern, Grid };

struct Frame {
    Picture picture = Picture::Black;
    int gridX = 0;
    int gridY = 0;
};

ALLEGRO_BITMAP* createPattern(int width, int height) {
    ALLEGRO_BITMAP* pattern = al_create_bitmap(width, height);
    // Bytes in memory order R, G, B, A.
    ALLEGRO_LOCKED_REGION* pixels =
        al_lock_bitmap(pattern, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_WRITEONLY);
    for (int y = 0; y < height; ++y) {
        unsigned char* pixel = static_cast<unsigned char*>(pixels->data) + y * pixels->pitch;
        for (int x = 0; x < width; ++x, pixel += 4) {
            const PatternColour colour = patternColour(x, y);
            pixel[0] = colour.r;
            pixel[1] = colour.g;
            pixel[2] = colour.b;
            pixel[3] = 255;
        }
    }
    al_unlock_bitmap(pattern);
    return pattern;
}

void present(DemoWindow& window, const Frame& frame, ALLEGRO_BITMAP* pattern) {
    window.beginRender();
    al_clear_to_color(al_map_rgb(0, 0, 0));
    if (frame.picture == Picture::Pattern)
        al_draw_bitmap(pattern, 0, 0, 0);
    else if (frame.picture == Picture::Grid)
        window.drawGrid(frame.gridX, frame.gridY, al_map_rgb(255, 255, 255));
    window.endRender();
}

void printState(DemoWindow& window) {
    std::printf("state fullscreen=%d scaleWin=%d scaleFull=%d view=%d,%d,%d,%d monitor=%d "
                "monitorRect=%d,%d,%d,%d\n",
                window.isFullScreen(), window.scaleWin(), window.scaleFull(), window.viewX(),
                window.viewY(), window.viewW(), window.viewH(), window.currentMonitor(),
                window.currentMonitorX(), window.currentMonitorY(), window.currentMonitorW(),
                window.currentMonitorH());
}

// The library learns about pointer moves from its own event thread, some time after they happen.
void reportMouse(DemoWindow& window, int x, int y) {
    ALLEGRO_MOUSE_STATE state;
    al_get_mouse_state(&state);
    for (int tries = 0; tries < 300 && (state.x != x || state.y != y); ++tries) {
        al_rest(0.01);
        al_get_mouse_state(&state);
    }
    window.pollMouse(&state);
    std::printf("mouse %d %d -> %d %d\n", state.x, state.y, window.xMouse(), window.yMouse());
}

// Runs one command; false for one it does not know.
bool run(DemoWindow& window, Frame& frame, std::istringstream& command) {
    std::string name;
    int a = 0, b = 0, c = 0;
    command >> name >> a >> b >> c;
    if (name == "setScale")
        window.setScale(a);
    else if (name == "toggleFullScreen")
        window.toggleFullScreen(a);
    else if (name == "switchMonitor")
        window.switchMonitor(a);
    else if (name == "setMonitor")
        window.setMonitor(a, b);
    else if (name == "setWindow")
        window.setWindow(window.display(), a, b != 0, c);
    else if (name == "move")
        al_set_window_position(window.display(), a, b);
    else if (name == "currentMonitor")
        std::printf("currentMonitor %d\n", window.currentMonitor(window.display()));
    else if (name == "showVideoAdapters")
        window.showVideoAdapters();
    else if (name == "mouse")
        reportMouse(window, a, b);
    else if (name == "pattern")
        frame.picture = Picture::Pattern;
    else if (name == "grid")
        frame = {Picture::Grid, a, b};
    else
        return false;
    return true;
}

// A window as the misuses open it.
int open(Window& window) {
    window.setAudio(false);
    return window.init("window driver", 160, 90, 2, 0, false);
}

// A game whose init is `start`, and whose first step ends it.
class MisuseGame : public ZarvoGame {
public:
    explicit MisuseGame(std::function<int(MisuseGame&)> start) : _start(std::move(start)) {}
    int startWindow(const char* title) {
        window().setAudio(false);
        return ZarvoGame::startWindow(title, {false, 160, 90, 2, 0});
    }
    using ZarvoGame::window;

private:
    int init() override { return _start(*this); }
    int done() override { return 0; }
    void step(double) override { quit(); }
    void draw() override {}

    std::function<int(MisuseGame&)> _start;
};

// Runs the game and gives run's status, after "run N" and the game window's failure().
int play(std::function<int(MisuseGame&)> start) {
    MisuseGame game(std::move(start));
    const int status = game.run();
    std::cout << "run " << status << "\nfailure: " << game.window().failure() << "\n";
    return status;
}

// The driver's window at the misuse: not opened yet, open, closed again, or not used (the case
// makes a window of its own).
enum class Setup { Unopened, Open, Closed, Unused };

const struct Misuse {
    const char* name;
    Setup setup;
    // The misuse on the driver's window; its status is the driver's.
    std::function<int(DemoWindow&)> call;
} MISUSES[] = {
    {"setScale-before-init", Setup::Unopened,
     [](DemoWindow& w) {
         w.setScale(2);
         return 0;
     }},
    {"getMaxScale-before-init", Setup::Unopened,
     [](DemoWindow& w) {
         std::cout << "getMaxScale " << w.getMaxScale() << "\n";
         return 0;
     }},
    {"toggleFullScreen-before-init", Setup::Unopened,
     [](DemoWindow& w) {
         w.toggleFullScreen(2);
         std::cout << "fullscreen " << w.isFullScreen() << "\n";
         return 0;
     }},
    {"switchMonitor-before-init", Setup::Unopened,
     [](DemoWindow& w) {
         w.switchMonitor(2);
         return 0;
     }},
    {"setWindow-before-init", Setup::Unopened,
     [](DemoWindow& w) {
         w.setWindow(w.display(), 0, false, 2);
         return 0;
     }},
    {"toBuffer-before-init", Setup::Unopened,
     [](DemoWindow& w) {
         float x = -1, y = -1;
         w.toBuffer(10, 10, x, y);
         std::cout << "toBuffer " << x << " " << y << "\n";
         return 0;
     }},
    {"setMousePos-before-init", Setup::Unopened,
     [](DemoWindow& w) {
         w.setMousePos(1, 1);
         return 0;
     }},
    {"drawGrid-before-init", Setup::Unopened,
     [](DemoWindow& w) {
         w.drawGrid(8, 8, al_map_rgb(255, 255, 255));
         return 0;
     }},
    {"endRender-before-init", Setup::Unopened,
     [](DemoWindow& w) {
         w.endRender();
         return 0;
     }},
    {"done-twice", Setup::Closed,
     [](DemoWindow& w) {
         std::cout << "done " << w.done() << "\n";
         return 0;
     }},
    {"beginRender-after-done", Setup::Closed,
     [](DemoWindow& w) {
         w.beginRender();
         return 0;
     }},
    {"endRender-after-done", Setup::Closed,
     [](DemoWindow& w) {
         w.endRender();
         return 0;
     }},
    {"drawGrid-after-done", Setup::Closed,
     [](DemoWindow& w) {
         w.drawGrid(8, 8, al_map_rgb(255, 255, 255));
         return 0;
     }},
    {"setScale-after-done", Setup::Closed,
     [](DemoWindow& w) {
         w.setScale(2);
         return 0;
     }},
    {"setMonitor-after-done", Setup::Closed,
     [](DemoWindow& w) {
         w.setMonitor(0, 2);
         return 0;
     }},
    {"setMousePos-after-done", Setup::Closed,
     [](DemoWindow& w) {
         w.setMousePos(1, 1);
         return 0;
     }},
    {"font-after-done", Setup::Closed,
     [](DemoWindow& w) {
         std::cout << "font " << (w.font() ? "kept" : "null") << "\n";
         return 0;
     }},
    {"init-twice", Setup::Open,
     [](DemoWindow& w) {
         const int status = open(w);
         std::cout << "init " << status << "\n";
         // The first window goes on.
         w.beginRender();
         w.endRender();
         return 0;
     }},
    {"init-after-done", Setup::Closed,
     [](DemoWindow& w) {
         const int status = open(w);
         std::cout << "init " << status << "\n";
         w.beginRender();
         w.endRender();
         return w.done();
     }},
    {"temporary-name", Setup::Unused,
     [](DemoWindow&) {
         Window window;
         window.setAudio(false);
         if (window.init(std::string("a name made for init").c_str(), 160, 90, 2, 0, false))
             return 1;
         std::cout << "name " << window.name() << "\n";
         return window.done();
     }},
    {"getKey-out-of-range", Setup::Open,
     [](DemoWindow&) {
         Controller pad;
         for (int key : {-1, int{ALLEGRO_KEY_MAX}, 1 << 20, 1 << 30})
             std::cout << "getKey " << key << " " << getKey(key) << "\n";
         return 0;
     }},
    {"mapping-key-out-of-range", Setup::Open,
     [](DemoWindow&) {
         Controller pad;
         pad.mapKey(PAD_A, 1 << 30);
         pad.addKey(PAD_B, -(1 << 30));
         ALLEGRO_KEYBOARD_STATE keys;
         al_get_keyboard_state(&keys);
         ALLEGRO_JOYSTICK_STATE joystick{};
         FrameInput input;
         std::cout << "getButton " << getButton(pad, PAD_A) << " " << getButton(pad, PAD_B) << " "
                   << getButton(pad, PAD_A, &keys, &joystick) << "\ninput "
                   << input.keyDown(1 << 30) << input.keyPressed(-1) << input.down(pad, PAD_A)
                   << input.pressed(pad, PAD_B) << "\n";
         return 0;
     }},
    {"getButton-null-states", Setup::Open,
     [](DemoWindow&) {
         Controller pad;
         pad.mapPadButton(PAD_A, 0, 0);
         pad.mapPadDirection(PAD_LEFT, 0, 0, HORIZONTAL_AXIS, -1.0f);
         std::cout << "getButton " << getButton(pad, PAD_A, nullptr, nullptr) << " "
                   << getButton(pad, PAD_LEFT, nullptr, nullptr) << "\n";
         return 0;
     }},
    {"game-without-window", Setup::Unused,
     [](DemoWindow&) { return play([](MisuseGame&) { return 0; }); }},
    {"startWindow-null-title", Setup::Unused,
     [](DemoWindow&) {
         return play([](MisuseGame& game) {
             const int status = game.startWindow(nullptr);
             std::cout << "startWindow " << status << "\n";
             return status;
         });
     }},
    {"startWindow-twice", Setup::Unused,
     [](DemoWindow&) {
         return play([](MisuseGame& game) {
             if (game.startWindow("first") != 0)
                 return 1;
             const int status = game.startWindow("second");
             std::cout << "startWindow " << status << "\n";
             return 0;
         });
     }},
};

int misuse(const char* name) {
    const Misuse* found =
        std::find_if(std::begin(MISUSES), std::end(MISUSES),
                     [&](const Misuse& misuse) { return std::strcmp(misuse.name, name) == 0; });
    if (found == std::end(MISUSES)) {
        std::cout << "no misuse is named " << name << "\n";
        return 2;
    }
    DemoWindow window;
    if ((found->setup == Setup::Open || found->setup == Setup::Closed) && open(window) != 0)
        return 1;
    if (found->setup == Setup::Closed && window.done() != 0)
        return 1;
    const int status = found->call(window);
    if (found->setup != Setup::Unused)
        std::cout << "failure: " << window.failure() << "\n";
    if (found->setup == Setup::Open)
        window.done();
    return status;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "misuse") == 0) {
        // The engine's lines, for the failures it reports itself.
        setEngineLines(true);
        return misuse(argv[2]);
    }
    if (argc != 7) {
        std::printf("usage: %s WIDTH HEIGHT SCALE_WIN SCALE_FULL FULLSCREEN COMMAND_FIFO\n",
                    argv[0]);
        return 2;
    }
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    DemoWindow window;
    if (window.init("window driver", width, height, std::atoi(argv[3]), std::atoi(argv[4]),
                    std::atoi(argv[5]) != 0) != 0)
        return 1;
    ALLEGRO_BITMAP* pattern = createPattern(width, height);
    // Opened for reading and writing so that it neither waits for the test's end nor ever sees
    // end-of-file while the test is between commands.
    std::FILE* commands = std::fopen(argv[6], "r+");
    if (!commands) {
        std::perror(argv[6]);
        return 1;
    }

    Frame frame;
    present(window, frame, pattern);
    printState(window);
    std::printf("done 0\n");
    char line[256];
    for (int count = 1; std::fgets(line, sizeof line, commands); ++count) {
        std::istringstream command(line);
        if (!run(window, frame, command))
            std::printf("unknown command: %s", line);
        present(window, frame, pattern);
        printState(window);
        std::printf("done %d\n", count);
    }
    al_destroy_bitmap(pattern);
    window.done();
    return 0;
}
