#ifndef ZARVO_PLATFORM_H
#define ZARVO_PLATFORM_H

#include <zarvo/Controller.h>

#include <allegro5/allegro.h>

#include <functional>
#include <string>

// The few things the library leaves to each operating system.
namespace zarvo::platform {

// Keeps memory the program frees for its own later use rather than giving it back to the
// system at once. Process-wide: the demo asks for it before the library starts; the engine
// leaves a game's allocator alone.
void keepFreedMemory();

// The flag of open() that writes a file's bytes as they are, where the C library would otherwise
// change line ends (Windows' O_BINARY); 0 elsewhere.
int binaryFileFlag();
// The flag of open() that opens a FIFO for reading without waiting for a writer (O_NONBLOCK); 0
// where there are no such files (Windows).
int nonBlockingFlag();

// Called after a file has been saved in full: where files live in memory only (a browser page),
// they are written to the page's persistent storage, so that they outlive the page.
void keepSavedFiles();

// Whether a display can be opened at all (on X11: whether an X server answers).
bool displayAvailable();

// Display flags that select the platform's own graphics back end.
int displayBackendFlags();

// Places the window so that its client area's top-left corner is at (x, y) on the desktop, once
// the window has the frame last asked for with ALLEGRO_FRAMELESS (`framed`): where the frame
// lies around the client area, and when it is there, are the platform's. With `waitForFrame` it
// returns once the window is placed; otherwise at once, and where the frame has yet to come or go
// the window is placed again by the first followFrame after it has.
void placeWindow(ALLEGRO_DISPLAY* display, int x, int y, bool framed, bool waitForFrame);

// Called once per frame: completes a placement that placeWindow left to the frame's change, if
// that has come, without waiting for it.
void followFrame(ALLEGRO_DISPLAY* display);

// Called just before the display is destroyed: lets go of what the platform keeps for the window
// (on X11, the connection of its own).
void forgetWindow(ALLEGRO_DISPLAY* display);

// Puts the window in front of all other windows and keeps it there, without moving or resizing
// it.
void keepInFront(ALLEGRO_DISPLAY* display);

// Lets the window go back among the others in the stacking order: undoes keepInFront.
void stopKeepingInFront(ALLEGRO_DISPLAY* display);

// Calls `frame` once per frame until it returns false, then `end`, and returns what `end`
// returns. The desktops call the frames one after the other (each waits for its time itself). In
// a browser the browser calls each frame, at its display's pace, and this never returns: the page
// learns from `end`'s status that the program has ended.
int runFrames(const std::function<bool()>& frame, const std::function<int()>& end);

// Whether the frames are called at the display's pace by someone else (the browser) and must not
// wait for their time themselves.
bool framesArePaced();

// Whether music can be streamed from its file as it plays: the library's streams have a thread
// each, and a browser page has none.
bool streamsMusic();

// The rectangle of a monitor, as al_get_monitor_info gives it. In a browser the page stands for
// the one monitor.
void monitorInfo(int adapter, ALLEGRO_MONITOR_INFO* info);

// Called just before the display is destroyed, its last frame presented: where the picture would
// go with the display while the user still looks at it (a browser page), it is kept on show.
void keepLastPicture(ALLEGRO_DISPLAY* display);

// Shows a line that says why the program cannot go on, already written to the standard output,
// where the user looks when there is no console (the page, in a browser).
void showFailure(const std::string& line);

// Called once the joystick driver has started: keeps the libraries it loaded in the process until
// the process ends, where unloading one at the driver's shutdown is not safe.
void keepJoystickLibrariesLoaded();

// Lays out `joystick` by position (Controller.h's standardLayout): false when the pad follows no
// convention that tells where its buttons sit. Each platform's pads follow their own: Linux's
// SDL's game controller database where it knows the pad, otherwise the kernel's gamepad codes
// (BTN_SOUTH, ...), read from the device; Windows' Allegro's XInput
// button names ("A", "LB", "UP DPAD", ...); a browser's its standard gamepad mapping, whose
// button numbers Allegro's SDL driver passes through (0 bottom, 1 right, 2 left, 3 top, 4 and 5
// the shoulders, 8 select, 9 start, 12 to 15 the d-pad up, down, left, right).
bool standardLayout(ALLEGRO_JOYSTICK* joystick, PadLayout& layout);

} // namespace zarvo::platform

#endif
