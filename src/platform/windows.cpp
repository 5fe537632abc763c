// Platform code for Windows: asks for the Direct3D back end, places the window by its client
// area and keeps the fullscreen window in front through its window handle. Left to Allegro:
// opening the display (there is always one to open) and the window's frame, which Allegro adds
// or removes at once by changing the window's style, so the window is placed without waiting.
// Memory reuse is left to the C library: the glibc tuning answers a cost measured with Linux's
// OpenGL renderer, not here. Files are written as they are (O_BINARY).

#include "Platform.h"

#include <allegro5/allegro_windows.h>
#include <windows.h>

#include <cstring>
#include <fcntl.h>

namespace zarvo {

void platform::keepFreedMemory() {}

int platform::binaryFileFlag() {
    return O_BINARY;
}

int platform::nonBlockingFlag() {
    return 0;
}

// Allegro's XInput driver names each button after its label on the pad; the labels tell where
// the buttons sit (A bottom, B right, X left, Y top). A DirectInput pad's buttons carry the
// device's own names, which tell nothing.
bool platform::standardLayout(ALLEGRO_JOYSTICK* joystick, PadLayout& layout) {
    const auto numberOf = [joystick](const char* name) {
        for (int button = 0; button < al_get_joystick_num_buttons(joystick); ++button)
            if (std::strcmp(al_get_joystick_button_name(joystick, button), name) == 0)
                return button;
        return -1;
    };
    for (const char* face : {"A", "B", "X", "Y"})
        if (numberOf(face) < 0)
            return false;
    const struct {
        const char* name;
        SNESButton button;
    } buttons[] = {{"A", PAD_B},
                   {"B", PAD_A},
                   {"X", PAD_Y},
                   {"Y", PAD_X},
                   {"LB", PAD_L},
                   {"RB", PAD_R},
                   {"BACK", PAD_SELECT},
                   {"START", PAD_START},
                   {"UP DPAD", PAD_UP},
                   {"DOWN DPAD", PAD_DOWN},
                   {"LEFT DPAD", PAD_LEFT},
                   {"RIGHT DPAD", PAD_RIGHT}};
    layout = {};
    for (const auto& [name, button] : buttons)
        layout[button].button = numberOf(name);
    return true;
}

bool platform::displayAvailable() {
    return true;
}

int platform::displayBackendFlags() {
    return ALLEGRO_DIRECT3D_INTERNAL;
}

// Windows places a window by the outer corner of its frame: the frame's left and top edges are
// allowed for, so that the client area lands where the X11 build puts it.
void platform::placeWindow(ALLEGRO_DISPLAY* display, int x, int y, bool, bool) {
    HWND hwnd = al_get_win_window_handle(display);
    RECT outer;
    POINT client{0, 0};
    GetWindowRect(hwnd, &outer);
    ClientToScreen(hwnd, &client);
    al_set_window_position(display, x - (client.x - outer.left), y - (client.y - outer.top));
}

// Allegro changes the frame at once: nothing is left to follow or to let go of.
void platform::followFrame(ALLEGRO_DISPLAY*) {}

void platform::forgetWindow(ALLEGRO_DISPLAY*) {}

void platform::keepInFront(ALLEGRO_DISPLAY* display) {
    HWND hwnd = al_get_win_window_handle(display);
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void platform::stopKeepingInFront(ALLEGRO_DISPLAY* display) {
    HWND hwnd = al_get_win_window_handle(display);
    SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

} // namespace zarvo
