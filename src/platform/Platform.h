#ifndef ZARVO_PLATFORM_H
#define ZARVO_PLATFORM_H

#include <allegro5/allegro.h>

// The few things the library leaves to each operating system.
namespace platform {

// Keeps memory the program frees for its own later use rather than giving it back to the
// system at once. Process-wide; called before the library starts.
void keepFreedMemory();

// Whether a display can be opened at all (on X11: whether an X server answers).
bool displayAvailable();

// Display flags that select the platform's own graphics back end.
int displayBackendFlags();

// Places the window so that its client area's top-left corner is at (x, y) on the desktop, once
// the window has the frame last asked for with ALLEGRO_FRAMELESS (`framed`): where the frame
// lies around the client area, and when it is there, are the platform's.
void placeWindow(ALLEGRO_DISPLAY* display, int x, int y, bool framed);

// Puts the window in front of all other windows and keeps it there, without moving or resizing
// it.
void keepInFront(ALLEGRO_DISPLAY* display);

} // namespace platform

#endif
