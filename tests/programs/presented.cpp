/*
 * Waits out one X server round trip.
 */
#include "presented.h"

#include <GL/glx.h>

void awaitPresented() {
    // Needs a current GLX context; False keeps queued events.
    XSync(glXGetCurrentDisplay(), False);
}
