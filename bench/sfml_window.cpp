/*
 * Stores the process id on a window over a brief X connection of its own.
 */
#include "sfml_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

namespace bench {

void namePid(sf::WindowHandle window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    // Xlib reads format 32 data as longs, even 64-bit ones.
    const unsigned long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    // Closing also sends the queued property change.
    XCloseDisplay(display);
}

} // namespace bench
