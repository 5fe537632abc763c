#ifndef ZARVO_SOUNDOUTPUT_H
#define ZARVO_SOUNDOUTPUT_H

#include <string>

namespace zarvo {

// Told by the window's start-up: the game's sound has started (an empty `offReason`), or why it
// is off.
void soundStarted(const std::string& offReason);

} // namespace zarvo

#endif
