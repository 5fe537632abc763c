#include "Platform.h"

#ifdef _WIN32
#include <allegro5/allegro_windows.h>
#include <windows.h>

bool platform::displayAvailable() {
    return true;
}

int platform::displayBackendFlags() {
    return ALLEGRO_DIRECT3D;
}

void platform::keepInFront(ALLEGRO_DISPLAY* display) {
    HWND hwnd = al_get_win_window_handle(display);
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
}

#else
#include <X11/Xlib.h>
#include <allegro5/allegro_x.h>

bool platform::displayAvailable() {
    Display* x = XOpenDisplay(nullptr);
    if (!x)
        return false;
    XCloseDisplay(x);
    return true;
}

int platform::displayBackendFlags() {
    return ALLEGRO_OPENGL;
}

// The window manager owns the stacking order on X11: ask it, the EWMH way, to keep the window
// above the others, then raise the window for the case where no window manager runs.
void platform::keepInFront(ALLEGRO_DISPLAY* display) {
    Display* x = XOpenDisplay(nullptr);
    if (!x)
        return;
    const Window window = al_get_x_window_id(display);
    const long addState = 1;

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = addState;
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(x, "_NET_WM_STATE_ABOVE", False));
    event.xclient.data.l[3] = 1; // the request comes from an ordinary application
    XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XRaiseWindow(x, window);
    XCloseDisplay(x);
}
#endif
