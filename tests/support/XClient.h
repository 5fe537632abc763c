#pragma once

#include "Image.h"

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// Xlib's own header stays out of here: its macros (None, Bool, Status, ...) break other headers.
struct _XDisplay;

namespace zarvo::test {

using WindowId = unsigned long;  // an X Window
using KeySymbol = unsigned long; // a KeySym: the XK_ values of <X11/keysym.h>

// Where a window's client area lies in root coordinates.
struct Geometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const Geometry& other) const {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

std::ostream& operator<<(std::ostream& out, const Geometry& geometry);

// A connection to an X server that finds, inspects and drives the windows of the program under
// test, with real input events through XTest. Failures of X requests throw.
class XClient {
public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    ::_XDisplay* connection() const { return _display; }
    WindowId root() const;

    // The mapped window that the process `pid` has set in _NET_WM_PID (under a window manager
    // the client window, not its frame); the top-most if several.
    std::optional<WindowId> findWindow(pid_t pid);
    // Waits until findWindow succeeds; throws on time-out.
    WindowId waitForWindow(pid_t pid, std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // Gives the keyboard focus to `window` and waits until the server has it there.
    void focus(WindowId window);
    void keyDown(KeySymbol key);
    void keyUp(KeySymbol key);
    // Presses and releases a key in one go: the server handles both back to back, a tap far
    // shorter than a 60 Hz frame, which a poll of the keyboard's state almost never sees.
    void tap(KeySymbol key);
    // Holds a key long enough for several 60 Hz polls to see it down, then releases it.
    void holdKey(KeySymbol key,
                 std::chrono::milliseconds duration = std::chrono::milliseconds(100));
    void moveTo(int x, int y);
    // Asks the window to close, as its close button does (WM_DELETE_WINDOW).
    void requestClose(WindowId window);
    void buttonDown(int button);
    void buttonUp(int button);

    Geometry geometry(WindowId window);
    // The window's client area, read from the screen; it must lie fully on the screen.
    Image readPixels(WindowId window);
    Image readRoot(int x, int y, int width, int height);

    std::string title(WindowId window);
    bool hasProperty(WindowId window, const std::string& name);
    // The atoms of an ATOM-list property (e.g. "_NET_WM_STATE") by name; empty if unset.
    std::vector<std::string> atomProperty(WindowId window, const std::string& name);

private:
    unsigned long atom(const std::string& name);
    std::optional<unsigned long> cardinalProperty(WindowId window, const std::string& name);
    // Makes the server handle every request so far and throws if any of them failed.
    void sync(const char* what);

    ::_XDisplay* _display = nullptr;
};

// Counts the connections that clients open to an X server from its construction on, as the
// server's RECORD extension reports them. Throws where the server lacks the extension.
class ConnectionCounter {
public:
    explicit ConnectionCounter(const std::string& display);
    ~ConnectionCounter();
    ConnectionCounter(const ConnectionCounter&) = delete;
    ConnectionCounter& operator=(const ConnectionCounter&) = delete;

    // The connections opened so far, those closed since included.
    int opened();

private:
    ::_XDisplay* _control = nullptr;
    ::_XDisplay* _data = nullptr; // the recorded data come on a connection of their own
    unsigned long _context = 0;
    int _opened = 0;
};

} // namespace zarvo::test
