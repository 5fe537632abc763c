#ifndef ZARVO_DEMO_POLLEDINPUT_H
#define ZARVO_DEMO_POLLEDINPUT_H

#include <zarvo/Controller.h>
#include <zarvo/Player.h>

#include <allegro5/allegro.h>

#include <functional>
#include <memory>

namespace zarvo {

// The demo's input, polled: each query reads the library's current keyboard and joystick state
// (a game reads its steps' Input instead). A pad button of a controller answers through its
// mapping, and a press latched with setButton counts once.

// Lists the controller's mappings, one line per pad button.
void showController(Controller& pad);
// Latches (or clears) a press of pad button `id`, reported once by the next query.
void setButton(Controller& pad, int id, bool pressed);
// 1 while pad button `id` is pressed: its latch (consumed), or a key, a joystick button or a
// stick direction of its records; 0 otherwise.
int getButton(Controller& pad, int id);
// As getButton, with the pad read from the caller's `joyState` (a null one has none pressed; the
// key is read afresh, whatever `keyState`): 1 for the latch or the key, 2 for the joystick
// button, 3 or 4 for the stick pushed to its positive or negative side, 0 for none.
int getButton(Controller& pad, int id, ALLEGRO_KEYBOARD_STATE* keyState,
              ALLEGRO_JOYSTICK_STATE* joyState);
// Whether the key is down now; a code that is no key (below 0, or ALLEGRO_KEY_MAX and beyond) is
// up, and so is a mapping's.
bool getKey(int keyCode);
// Reads the state of every connected pad, the list of pads brought up to date first.
void pollJoystick(Controller& pad);

// Interactive assignment: the first key code down, or 0.
int scanKey();
// A new mapping for pad button `id` from the first active input (keyboard first, then each
// joystick's buttons before its sticks, in the library's current list), or an empty pointer when
// nothing is active.
std::shared_ptr<Button> getButton(int id);
// Maps pad button `id` of player number `player` to the next input the user gives, calling
// `run(player, id)` to draw a prompt while it waits; returns once that input is released (or its
// pad unplugged).
void assignButton(PlayerManager& playerManager, int player, int id,
                  std::function<void(int, int)> run);

} // namespace zarvo

#endif
