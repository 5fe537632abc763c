// Platform code shared by the desktop systems (X11, Windows): Allegro's own monitors, frames run
// one after the other by the program, and nothing more to do for the last picture or a failure, as
// the window goes with the program and the console shows every line.

#include "Platform.h"

namespace zarvo {

void platform::monitorInfo(int adapter, ALLEGRO_MONITOR_INFO* info) {
    al_get_monitor_info(adapter, info);
}

void platform::keepLastPicture(ALLEGRO_DISPLAY*) {}

// A file saved is on the disk already.
void platform::keepSavedFiles() {}

void platform::showFailure(const std::string&) {}

int platform::runFrames(const std::function<bool()>& frame, const std::function<int()>& end) {
    while (frame()) {
    }
    return end();
}

bool platform::framesArePaced() {
    return false;
}

bool platform::streamsMusic() {
    return true;
}

} // namespace zarvo
