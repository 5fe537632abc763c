#ifndef ZARVO_PADS_H
#define ZARVO_PADS_H

// The connected pads, each with its seat: which of the connected pads of its name it is. Shared by
// the controller, the assignment and the input of the engine-owned frame; not seen by games.

#include <zarvo/Controller.h>

#include <string>
#include <vector>

namespace zarvo {

struct SeatedPad {
    ALLEGRO_JOYSTICK* joystick;
    std::string name;
    int seat;
};

// The pads in the library's list, in its order, brought up to date first when the library has
// reported pads plugged in or unplugged since the last call (unless followPadChanges takes them).
const std::vector<SeatedPad>& seatedPads();

// The engine-owned frame takes the pads plugged in or unplugged here, as it gathers a frame's
// events: from its first call on, no query follows them by itself any more, so the pads stay the
// same all through a step. Until then, and in the demo, which never calls it, each query does.
void followPadChanges();

// The pad at `place` in the list, or null.
const SeatedPad* padAt(int place);

// The mapping names the pad at `place` from now on, or else the first pad that holds that place.
void namePadAt(Button& mapping, int place);

// Joystick button `button` of `joystick` in `state`, if the pad has that button.
bool buttonDown(ALLEGRO_JOYSTICK* joystick, const ALLEGRO_JOYSTICK_STATE& state, int button);

// The reading of an axis of `joystick` in `state`; 0.0 for a stick or axis the pad does not have.
float padAxisReading(ALLEGRO_JOYSTICK* joystick, const ALLEGRO_JOYSTICK_STATE& state, int stick,
                     int axis);

} // namespace zarvo

#endif
