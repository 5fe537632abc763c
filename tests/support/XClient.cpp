/*
 * Drives and inspects an X display: finds a program's window, injects input through XTEST, reads
 * properties and pixels, and counts new connections through RECORD. Xlib delivers errors some time
 * after the request, to one handler for the whole process, so most methods send their requests and
 * then call sync(), which waits for the server and throws the first error noted. That error slot
 * is shared by the XClient objects of the process. Key events go to the focused window, so focus()
 * comes before them.
 */
#include "XClient.h"

#include "Wait.h"

#include <X11/Xlib.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>
#include <stdexcept>
#include <thread>
#include <type_traits>

namespace zarvo::test {

// Window ids and key symbols pass to and from Xlib without casts, even inside std::optional, so
// the types must be identical.
static_assert(std::is_same_v<::Window, WindowId> && std::is_same_v<::KeySym, KeySymbol>);

namespace {

// The default Xlib handler ends the process; this one keeps the first error for sync().
int firstErrorCode = 0;

// Runs inside Xlib while it reads from the server, so it only notes the code and leaves the
// throwing to sync(). Later errors are dropped, as they may just follow from the first.
int recordError(::Display*, XErrorEvent* event) {
    if (firstErrorCode == 0)
        firstErrorCode = event->error_code;
    return 0;
}

// The position of the mask's lowest set bit: 0xff00 gives 8. An empty mask gives 0 instead of
// looping for ever.
int channelShift(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// XTEST takes key codes, not symbols. XKeysymToKeycode returns 0 for a symbol that the display's
// keyboard mapping lacks.
KeyCode keyCode(::_XDisplay* display, KeySymbol key) {
    const KeyCode code = XKeysymToKeycode(display, key);
    if (code == 0)
        throw std::runtime_error("no key code for " + std::string(XKeysymToString(key)));
    return code;
}

} // namespace

// Printed in the manner of X geometry strings, such as 640x360+100+50.
std::ostream& operator<<(std::ostream& out, const Geometry& geometry) {
    return out << geometry.width << "x" << geometry.height << "+" << geometry.x << "+"
               << geometry.y;
}

XClient::XClient(const std::string& display) {
    _display = XOpenDisplay(display.c_str());
    if (!_display)
        throw std::runtime_error("cannot connect to X display " + display);
    XSetErrorHandler(recordError);
    int event, error, major, minor;
    if (!XTestQueryExtension(_display, &event, &error, &major, &minor))
        throw std::runtime_error("X display " + display + " lacks the XTEST extension");
}

XClient::~XClient() {
    XCloseDisplay(_display);
}

WindowId XClient::root() const {
    return DefaultRootWindow(_display);
}

unsigned long XClient::atom(const std::string& name) {
    return XInternAtom(_display, name.c_str(), False);
}

// XSync returns once the server has handled the requests sent so far, so their errors have
// arrived. The slot is cleared before throwing, so one error is not reported twice. `what` names
// the latest step, though the error may come from an earlier request that was not synced.
void XClient::sync(const char* what) {
    XSync(_display, False);
    const int code = firstErrorCode;
    firstErrorCode = 0;
    if (code != 0) {
        char text[256];
        XGetErrorText(_display, code, text, sizeof text);
        throw std::runtime_error(std::string(what) + ": X error " + text);
    }
}

// None when the property is missing, has another type or is not in 32-bit format. Xlib hands over
// 32-bit items as unsigned longs, even where a long has 64 bits, hence the cast. It does not sync:
// findWindow, which calls it, discards the errors.
std::optional<unsigned long> XClient::cardinalProperty(WindowId window, const std::string& name) {
    ::Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    std::optional<unsigned long> value;
    if (XGetWindowProperty(_display, window, atom(name), 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &remaining, &data) == Success &&
        data && format == 32 && count == 1)
        value = *reinterpret_cast<unsigned long*>(data);
    if (data)
        XFree(data);
    return value;
}

// Walks the whole tree from the root, since a window manager may have put the window inside a
// frame of its own. A window matches when its _NET_WM_PID is `pid` and it is viewable, that is,
// mapped along with its ancestors.
std::optional<WindowId> XClient::findWindow(pid_t pid) {
    std::optional<::Window> found;
    std::vector<::Window> pending{root()};
    // Windows come and go while the tree is walked; errors about vanished ones do not count.
    while (!pending.empty()) {
        const ::Window window = pending.back();
        pending.pop_back();
        XWindowAttributes attributes;
        if (cardinalProperty(window, "_NET_WM_PID") == static_cast<unsigned long>(pid) &&
            XGetWindowAttributes(_display, window, &attributes) &&
            attributes.map_state == IsViewable) {
            found = window;
            break;
        }
        ::Window rootReturn, parent, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(_display, window, &rootReturn, &parent, &children, &count)) {
            // Children come bottom to top: pushed in that order, the top-most is visited first.
            pending.insert(pending.end(), children, children + count);
            if (children)
                XFree(children);
        }
    }
    // Waits for the errors of the walk to arrive before dropping them; otherwise a vanished window
    // would fail the next sync().
    XSync(_display, False);
    firstErrorCode = 0;
    return found;
}

// Each poll walks the tree afresh, and the condition stores what it found, so `window` is filled
// whenever waitUntil returns true.
WindowId XClient::waitForWindow(pid_t pid, std::chrono::milliseconds timeout) {
    std::optional<::Window> window;
    if (!waitUntil([&] { return (window = findWindow(pid)).has_value(); }, timeout))
        throw std::runtime_error("no mapped window of process " + std::to_string(pid));
    return *window;
}

// The server refuses the focus to a window that is not viewable, which sync() throws. The focus is
// then read back for up to five seconds.
void XClient::focus(WindowId window) {
    XSetInputFocus(_display, window, RevertToParent, CurrentTime);
    sync("XSetInputFocus");
    const bool focused = waitUntil(
        [&] {
            ::Window current;
            int revert;
            XGetInputFocus(_display, &current, &revert);
            return current == window;
        },
        std::chrono::seconds(5));
    if (!focused)
        throw std::runtime_error("the window did not get the keyboard focus");
}

void XClient::keyDown(KeySymbol key) {
    XTestFakeKeyEvent(_display, keyCode(_display, key), True, CurrentTime);
    sync("key press");
}

// Sends the message a window manager sends when the user closes a window. With an empty event mask
// it goes to the client that created the window. It is only a request: the program may still be
// running when this returns.
void XClient::requestClose(WindowId window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom("WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(atom("WM_DELETE_WINDOW"));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(_display, window, False, NoEventMask, &event);
    sync("XSendEvent(WM_DELETE_WINDOW)");
}

// Press and release follow each other with no pause, so a program that samples the keyboard once
// per frame may miss them; holdKey keeps the key down for a given time.
void XClient::tap(KeySymbol key) {
    const KeyCode code = keyCode(_display, key);
    XTestFakeKeyEvent(_display, code, True, CurrentTime);
    XTestFakeKeyEvent(_display, code, False, CurrentTime);
    sync("key tap");
}

void XClient::keyUp(KeySymbol key) {
    XTestFakeKeyEvent(_display, keyCode(_display, key), False, CurrentTime);
    sync("key release");
}

void XClient::holdKey(KeySymbol key, std::chrono::milliseconds duration) {
    keyDown(key);
    std::this_thread::sleep_for(duration);
    keyUp(key);
}

// Coordinates are the screen's, not a window's: for the point 10,10 of a window at 100,50, move to
// 110,60.
void XClient::moveTo(int x, int y) {
    XTestFakeMotionEvent(_display, DefaultScreen(_display), x, y, CurrentTime);
    sync("pointer motion");
}

void XClient::buttonDown(int button) {
    XTestFakeButtonEvent(_display, button, True, CurrentTime);
    sync("button press");
}

void XClient::buttonUp(int button) {
    XTestFakeButtonEvent(_display, button, False, CurrentTime);
    sync("button release");
}

// The attributes give a position relative to the parent, so the window's origin is translated to
// the root: at 4,24 in a frame at 100,50, it is 104,74. The size leaves out the border.
Geometry XClient::geometry(WindowId window) {
    XWindowAttributes attributes{};
    ::Window child;
    Geometry result;
    XGetWindowAttributes(_display, window, &attributes);
    XTranslateCoordinates(_display, window, root(), 0, 0, &result.x, &result.y, &child);
    sync("window geometry");
    result.width = attributes.width;
    result.height = attributes.height;
    return result;
}

// Reads what the screen shows, so a window lying on top appears in the image. The area must lie
// within the screen, or XGetImage fails.
Image XClient::readPixels(WindowId window) {
    const Geometry area = geometry(window);
    return readRoot(area.x, area.y, area.width, area.height);
}

Image XClient::readRoot(int x, int y, int width, int height) {
    XImage* pixels = XGetImage(_display, root(), x, y, width, height, AllPlanes, ZPixmap);
    sync("XGetImage");
    if (!pixels)
        throw std::runtime_error("XGetImage returned nothing");
    // The masks tell where each channel lies in a pixel: with a red mask of 0xff0000 the shift is
    // 16, and the pixel 0x123456 has red 0x12.
    const int redShift = channelShift(pixels->red_mask);
    const int greenShift = channelShift(pixels->green_mask);
    const int blueShift = channelShift(pixels->blue_mask);
    Image image(width, height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const unsigned long value = XGetPixel(pixels, column, row);
            image.set(column, row,
                      {static_cast<std::uint8_t>((value & pixels->red_mask) >> redShift),
                       static_cast<std::uint8_t>((value & pixels->green_mask) >> greenShift),
                       static_cast<std::uint8_t>((value & pixels->blue_mask) >> blueShift)});
        }
    XDestroyImage(pixels);
    return image;
}

// _NET_WM_NAME comes first and the older WM_NAME stands in when it is missing; with neither, the
// title is empty.
std::string XClient::title(WindowId window) {
    XTextProperty text{};
    std::string result;
    if (XGetTextProperty(_display, window, &text, atom("_NET_WM_NAME")) ||
        XGetWMName(_display, window, &text)) {
        result.assign(reinterpret_cast<char*>(text.value), text.nitems);
        XFree(text.value);
    }
    sync("window title");
    return result;
}

bool XClient::hasProperty(WindowId window, const std::string& name) {
    int count = 0;
    ::Atom* names = XListProperties(_display, window, &count);
    sync("XListProperties");
    const ::Atom wanted = atom(name);
    bool found = false;
    for (int i = 0; i < count; ++i)
        found = found || names[i] == wanted;
    if (names)
        XFree(names);
    return found;
}

// The names of the atoms in the property, in their stored order; empty when it is missing or of
// another type. Reads at most 1024 atoms.
std::vector<std::string> XClient::atomProperty(WindowId window, const std::string& name) {
    ::Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    XGetWindowProperty(_display, window, atom(name), 0, 1024, False, XA_ATOM, &type, &format,
                       &count, &remaining, &data);
    sync("XGetWindowProperty");
    std::vector<std::string> names;
    const ::Atom* atoms = reinterpret_cast<::Atom*>(data);
    for (unsigned long i = 0; data && format == 32 && i < count; ++i) {
        char* text = XGetAtomName(_display, atoms[i]);
        names.push_back(text);
        XFree(text);
    }
    if (data)
        XFree(data);
    return names;
}

namespace {

// Counts into the int at `opened` each connection the recorded data report.
void countConnection(char* opened, XRecordInterceptData* data) {
    // Other categories arrive too, such as the start of the data; they are not counted, but their
    // data must be freed as well.
    if (data->category == XRecordClientStarted)
        ++*reinterpret_cast<int*>(opened);
    XRecordFreeData(data);
}

} // namespace

// RECORD needs two connections: the data one is taken up by the recording, while the control one
// creates and ends it. Only future clients are recorded, so connections already open do not count.
ConnectionCounter::ConnectionCounter(const std::string& display)
    : _control(XOpenDisplay(display.c_str())), _data(XOpenDisplay(display.c_str())) {
    int major = 0, minor = 0;
    if (!_control || !_data || !XRecordQueryVersion(_control, &major, &minor))
        throw std::runtime_error("no RECORD extension on " + display);
    XRecordRange* range = XRecordAllocRange();
    range->client_started = True;
    XRecordClientSpec clients = XRecordFutureClients;
    _context = XRecordCreateContext(_control, 0, &clients, 1, &range, 1);
    XFree(range);
    // The context must exist on the server before the other connection names it.
    XSync(_control, False);
    // Xlib keeps the address of _opened for the callback, so the object must stay where it is
    // while it records.
    if (!_context || !XRecordEnableContextAsync(_data, _context, countConnection,
                                                reinterpret_cast<char*>(&_opened)))
        throw std::runtime_error("cannot record the clients of " + display);
}

ConnectionCounter::~ConnectionCounter() {
    if (_context) {
        // Recording is ended over the control connection, and synced, before the data connection
        // closes.
        XRecordDisableContext(_control, _context);
        XRecordFreeContext(_control, _context);
        XSync(_control, False);
    }
    if (_data)
        XCloseDisplay(_data);
    if (_control)
        XCloseDisplay(_control);
}

// Handles the replies that have arrived, without waiting for more; this runs countConnection,
// which brings _opened up to date.
int ConnectionCounter::opened() {
    XRecordProcessReplies(_data);
    return _opened;
}

} // namespace zarvo::test
