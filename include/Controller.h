#ifndef ZARVO_CONTROLLER_H
#define ZARVO_CONTROLLER_H

#include <allegro5/allegro.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

enum SNESButton {
    PAD_UNDEFINED,
    PAD_START,
    PAD_SELECT,
    PAD_UP,
    PAD_DOWN,
    PAD_LEFT,
    PAD_RIGHT,
    PAD_A,
    PAD_B,
    PAD_X,
    PAD_Y,
    PAD_L,
    PAD_R,
    MAX_BUTTONS
};

extern const std::vector<std::string> SNESButtonDico;

// A controller reads at most this many joysticks: a mapping to a later one reads no input.
const int MAX_JOYSTICK = 16;

// Allegro's Linux driver rescales a raw axis value into -1 .. 1, so a stick with the usual
// range -32768 .. 32767 that has moved and come back to its centre reads 0.0000153, not 0.0.
// Readings this close to zero count as centred; anything larger, however small, is a press.
const float CENTRED_AXIS_LIMIT = 0.0001f;

// The reading of one stick axis, with a centred stick reported as exactly 0.0.
float axisReading(const ALLEGRO_JOYSTICK_STATE& state, int stick, int axis);

std::string getSNESButtonDico(unsigned int id);

// One pad button's mapping: at most one key, one joystick button and one stick direction.
struct Button {
    Button(int id, int idKey, int idJoy, int idStick, int idAxis, float idDirection, int idButton);
    virtual ~Button() = default;

    int _id;
    int _idKey; // 0: no key
    int _idJoy;
    int _idStick;
    int _idAxis;
    float _idDirection; // only the sign counts; 0.0: no stick mapping
    int _idButton;      // -1: no joystick button
    bool _isPressed;    // a latched press, consumed by the next query
};

// The thirteen pad buttons of one player, polled from the keyboard and the joysticks. A mapping
// names a joystick by its index in the library's current list of joysticks, which every
// joystick query brings up to date with the pads plugged in or unplugged meanwhile.
class Controller {
public:
    Controller();
    virtual ~Controller();

    void showController();
    void addButton(int id, int idKey, int idJoy, int id_stick, int idAxis, float idDirection,
                   int idButton);
    void addButton(int id, std::shared_ptr<Button> button);
    void setButton(int id, bool pressed);
    int getButton(int id);
    int getButton(int id, ALLEGRO_KEYBOARD_STATE* keyState, ALLEGRO_JOYSTICK_STATE* joyState);
    bool getKey(int keyCode);
    void pollJoystick();

private:
    ALLEGRO_KEYBOARD_STATE _keyState{};
    ALLEGRO_JOYSTICK_STATE _joyState{};
    std::array<std::shared_ptr<Button>, MAX_BUTTONS> _arrayButton;
};

// The keys pressed between two frames, taken from the library's keyboard events, so that a
// press shorter than a frame is seen, and seen once. The events come into a queue of its own:
// the engine's frame queue keeps the timer's ticks only.
class Presses {
public:
    Presses() = default;
    ~Presses();
    Presses(const Presses&) = delete;
    Presses& operator=(const Presses&) = delete;

    // Starts recording, once the library's keyboard is installed; later calls do nothing.
    void start();
    // Closes a frame: from now on key() reports the presses made between the previous call and
    // this one.
    void next();
    bool key(int keyCode) const;

private:
    ALLEGRO_EVENT_QUEUE* _queue = nullptr;
    std::vector<int> _keys;
};

// Interactive assignment: the first key code down, or 0.
int scanKey();

// A new mapping for pad button `id` from the first active input (keyboard first, then each
// joystick's buttons before its sticks, in the library's current list), or an empty pointer when
// nothing is active.
std::shared_ptr<Button> getButton(int id);

void showGamePadInfo(int index);

#endif
