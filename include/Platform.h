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

// Waits until the window manager has given the window a frame, or taken it away, so that the
// window can then be placed exactly.
void awaitFrame(ALLEGRO_DISPLAY* display, bool framed);

// Puts the window in front of all other windows and keeps it there, without moving or resizing
// it.
void keepInFront(ALLEGRO_DISPLAY* display);

} // namespace platform

#endif
