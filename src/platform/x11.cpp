// Platform code for X11: whether an X server answers, the OpenGL back end, placing the window
// once the window manager has added or removed its frame, and keeping the fullscreen window in
// front, or no longer, through the window manager (EWMH). These go through one connection of the
// program's own, beside Allegro's (which Allegro does not hand out). Left to Allegro: everything
// else about the display, the window and its input, including the frame's hint itself
// (ALLEGRO_FRAMELESS).

#include "Platform.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <allegro5/allegro_x.h>

#include <algorithm>
#include <optional>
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

// The program's own connection, opened on first need and kept until the window is done.
Display* ownConnection = nullptr;

Display* connection() {
    if (!ownConnection)
        ownConnection = XOpenDisplay(nullptr);
    return ownConnection;
}

// A window placed before the window manager had added or removed its frame: placed again once it
// has.
struct Placement {
    Window window;
    int x;
    int y;
    bool framed;
};
std::optional<Placement> awaitedFrame;

// Tells the server that the window's property events are no longer wanted, at once, so that none
// wait in the connection until its next use.
void stopFollowing(Display* x, Window window) {
    XSelectInput(x, window, NoEventMask);
    XFlush(x);
}

} // namespace

// Allegro places the client area, allowing for the frame the window has at that moment. A frame
// change is only a hint to the window manager, which adds or removes the frame later; a window
// placed before then is placed off by the frame's size. So the window is placed once the frame's
// extents say the frame is as asked: after a wait (bounded, for a window manager that frames
// windows its own way), or at once and again by the first followFrame after the extents have
// changed to it, which the window's property events tell.
void platform::placeWindow(ALLEGRO_DISPLAY* display, int x, int y, bool framed, bool waitForFrame) {
    awaitedFrame.reset();
    Display* own = connection();
    if (own && windowManagerRuns(own)) {
        const Window window = al_get_x_window_id(display);
        if (waitForFrame) {
            const double giveUp = al_get_time() + 0.5;
            while (hasFrame(own, window) != framed && al_get_time() < giveUp)
                al_rest(0.005);
        } else {
            // Told of every change from before the extents are read on.
            XSelectInput(own, window, PropertyChangeMask);
            if (hasFrame(own, window) != framed)
                awaitedFrame = Placement{window, x, y, framed};
            else
                stopFollowing(own, window);
        }
    }
    al_set_window_position(display, x, y);
}

void platform::followFrame(ALLEGRO_DISPLAY* display) {
    if (!awaitedFrame)
        return;
    Display* x = ownConnection;
    const Atom extents = XInternAtom(x, "_NET_FRAME_EXTENTS", False);
    bool changed = false;
    while (XPending(x)) {
        XEvent event;
        XNextEvent(x, &event);
        changed |= event.type == PropertyNotify && event.xproperty.atom == extents;
    }
    if (!changed || hasFrame(x, awaitedFrame->window) != awaitedFrame->framed)
        return;
    stopFollowing(x, awaitedFrame->window);
    al_set_window_position(display, awaitedFrame->x, awaitedFrame->y);
    awaitedFrame.reset();
}

void platform::forgetWindow(ALLEGRO_DISPLAY*) {
    awaitedFrame.reset();
    if (ownConnection)
        XCloseDisplay(ownConnection);
    ownConnection = nullptr;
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
    Display* x = connection();
    if (!x)
        return;
    const Window window = al_get_x_window_id(display);
    setAbove(x, window, true);
    XRaiseWindow(x, window);
    XFlush(x);
}

void platform::stopKeepingInFront(ALLEGRO_DISPLAY* display) {
    Display* x = connection();
    if (!x)
        return;
    setAbove(x, al_get_x_window_id(display), false);
    XFlush(x);
}

} // namespace zarvo
