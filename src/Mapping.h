#ifndef ZARVO_MAPPING_H
#define ZARVO_MAPPING_H

// One pad button's mapping edited as a list of inputs, whatever records hold them (see Button):
// the controller's named calls and the rebind edit it so. Defined in src/Controller.cpp; not seen
// by games.

#include <zarvo/Controller.h>

#include <functional>
#include <vector>

namespace zarvo {

// Each input of `mapping` as a record that holds it alone: its keys first, then its pad inputs
// (a joystick button, or a stick direction), each naming its pad; in its records' order.
std::vector<Button> inputsOf(Button& mapping);
// Whether `input`, a record of one input, is a key.
inline bool isKey(const Button& input) {
    return input._idKey != NO_KEY;
}
// Whether records of one input each hold the same key, or the same input of the same pad.
bool sameInput(const Button& a, const Button& b);

// Adds `input`, a record of one input, to `mapping`: into its first record where that has room
// (a pad input on the pad the first record reads), otherwise as a further record. Nothing when
// the mapping has it already.
void addInputTo(Button& mapping, const Button& input);
// Takes the inputs that `which` picks out of `mapping`.
void removeInputsFrom(Button& mapping, const std::function<bool(Button& input)>& which);

} // namespace zarvo

#endif
