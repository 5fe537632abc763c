// Platform code for X11: whether an X server answers, the OpenGL back end, placing the window
// once the window manager has added or removed its frame, and keeping the fullscreen window in
// front, or no longer, through the window manager (EWMH). Left to Allegro: everything else about
// the display, the window and its input, including the frame's hint itself (ALLEGRO_FRAMELESS).

#include "Platform.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <allegro5/allegro_x.h>

#include <algorithm>
#include <vector>

namespace zarvo {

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

namespace {

// A window's property of 32-bit items (Xlib hands them over as longs); none when the window lacks
// it, holds another type or format, or the call fails.
std::vector<long> property(Display* x, Window window, const char* name, Atom type, long length) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(x, window, XInternAtom(x, name, False), 0, length, False,
                                          type, &actualType, &format, &count, &remaining, &data);
    std::vector<long> items;
    if (status == Success && data && actualType == type && format == 32)
        items.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    if (data)
        XFree(data);
    return items;
}

// Whether an EWMH window manager runs: it announces itself on the root window.
bool windowManagerRuns(Display* x) {
    return property(x, DefaultRootWindow(x), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1).size() == 1;
}

// Whether the window manager has given the window a frame, as it tells through the frame's
// extents; unknown (not yet told) counts as not framed.
bool hasFrame(Display* x, Window window) {
    const std::vector<long> extents = property(x, window, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
    return std::any_of(extents.begin(), extents.end(), [](long extent) { return extent != 0; });
}

} // namespace

// Allegro places the client area, allowing for the frame the window has at that moment. A frame
// change is only a hint to the window manager, which adds or removes the frame later; a window
// placed before then is placed off by the frame's size. The wait is bounded, for a window
// manager that frames windows its own way.
void platform::placeWindow(ALLEGRO_DISPLAY* display, int x, int y, bool framed) {
    if (Display* connection = XOpenDisplay(nullptr)) {
        if (windowManagerRuns(connection)) {
            const Window window = al_get_x_window_id(display);
            const double giveUp = al_get_time() + 0.5;
            while (hasFrame(connection, window) != framed && al_get_time() < giveUp)
                al_rest(0.005);
        }
        XCloseDisplay(connection);
    }
    al_set_window_position(display, x, y);
}

namespace {

// Asks the window manager, the EWMH way, to add the window to the windows kept above the others
// or to take it out of them.
void setAbove(Display* x, Window window, bool above) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = above ? 1 : 0; // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(x, "_NET_WM_STATE_ABOVE", False));
    event.xclient.data.l[3] = 1; // the request comes from an ordinary application
    XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
}

} // namespace

// The window manager owns the stacking order on X11: ask it to keep the window above the others,
// then raise the window for the case where no window manager runs.
void platform::keepInFront(ALLEGRO_DISPLAY* display) {
    Display* x = XOpenDisplay(nullptr);
    if (!x)
        return;
    const Window window = al_get_x_window_id(display);
    setAbove(x, window, true);
    XRaiseWindow(x, window);
    XCloseDisplay(x);
}

void platform::stopKeepingInFront(ALLEGRO_DISPLAY* display) {
    Display* x = XOpenDisplay(nullptr);
    if (!x)
        return;
    setAbove(x, al_get_x_window_id(display), false);
    XCloseDisplay(x);
}

} // namespace zarvo
