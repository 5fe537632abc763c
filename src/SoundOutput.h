#ifndef ZARVO_SOUNDOUTPUT_H
#define ZARVO_SOUNDOUTPUT_H

#include <string>

namespace zarvo {

// Told by the window's start-up: the game's sound has started (an empty `offReason`), or why it
// is off.
void soundStarted(const std::string& offReason);

// Before each step the sync test runs (see Parts::soundsOfStep). What a step run again plays was
// heard the first time: no call of Sound or Music acts then, and each play gives the handle the
// same play of the step gave the first time, so that the game can still stop it.
void soundsOfStep(long long step, bool again);

} // namespace zarvo

#endif
