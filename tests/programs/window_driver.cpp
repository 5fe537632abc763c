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
#include "DemoWindow.h"
#include "window_pattern.h"

#include <cstdio>
#include <cstdlib>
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

} // namespace

int main(int argc, char** argv) {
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
