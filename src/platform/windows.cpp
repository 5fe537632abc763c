// Platform code for Windows: asks for the Direct3D back end and keeps the fullscreen window in
// front through its window handle. Left to Allegro: opening the display (there is always one to
// open) and the window's frame, which Allegro adds or removes at once by changing the window's
// style, so the window can be placed right after without waiting. Memory reuse is left to the
// C library: the glibc tuning answers a cost measured with Linux's OpenGL renderer, not here.

#include "Platform.h"

#include <allegro5/allegro_windows.h>
#include <windows.h>

void platform::keepFreedMemory() {}

bool platform::displayAvailable() {
    return true;
}

int platform::displayBackendFlags() {
    return ALLEGRO_DIRECT3D_INTERNAL;
}

void platform::awaitFrame(ALLEGRO_DISPLAY*, bool) {}

void platform::keepInFront(ALLEGRO_DISPLAY* display) {
    HWND hwnd = al_get_win_window_handle(display);
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}
