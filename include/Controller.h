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

// A mapping's "none" for each of its inputs.
const int NO_KEY = 0;
const float NO_DIRECTION = 0.0f;
const int NO_BUTTON = -1;

// Where the usual pad has its d-pad: Allegro numbers a pad's sticks in the order of its axes,
// two to a stick, so a pad with a left and a right stick and a d-pad reporting as a hat has the
// d-pad as stick 2; axis 0 is horizontal (negative: left), axis 1 vertical (negative: up).
const int DPAD_STICK = 2;
const int HORIZONTAL_AXIS = 0;
const int VERTICAL_AXIS = 1;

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

class Presses;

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
    // Named ways to map pad button `id`; each replaces the slot's mapping as addButton does, and
    // leaves the inputs it does not name at none.
    // addButton(id, keyCode, 0, 0, 0, NO_DIRECTION, NO_BUTTON):
    void mapKey(int id, int keyCode);
    // addButton(id, NO_KEY, joystick, 0, 0, NO_DIRECTION, button):
    void mapPadButton(int id, int joystick, int button);
    // addButton(id, NO_KEY, joystick, stick, axis, direction, NO_BUTTON):
    void mapPadDirection(int id, int joystick, int stick, int axis, float direction);
    // PAD_UP, PAD_DOWN, PAD_LEFT and PAD_RIGHT to the four directions of the d-pad
    // (DPAD_STICK) of `joystick`.
    void mapDpad(int joystick);
    // Adds a key to the mapping of `id`, which keeps its joystick inputs.
    void addKey(int id, int keyCode);
    void setButton(int id, bool pressed);
    int getButton(int id);
    int getButton(int id, ALLEGRO_KEYBOARD_STATE* keyState, ALLEGRO_JOYSTICK_STATE* joyState);
    bool getKey(int keyCode);
    void pollJoystick();
    // Whether an input mapped to pad button `id` was pressed in the frame that `presses` holds
    // (however short the press): its key, its joystick button, or its stick direction pushed
    // from the centre or the other side.
    bool wasPressed(int id, const Presses& presses) const;

private:
    ALLEGRO_KEYBOARD_STATE _keyState{};
    ALLEGRO_JOYSTICK_STATE _joyState{};
    std::array<std::shared_ptr<Button>, MAX_BUTTONS> _arrayButton;
};

// The keys, joystick buttons and stick directions pressed between two frames, taken from the
// library's keyboard and joystick events, so that a press shorter than a frame is seen, and seen
// once. The events come into a queue of its own: the engine's frame queue keeps the timer's ticks
// only.
class Presses {
public:
    Presses() = default;
    ~Presses();
    Presses(const Presses&) = delete;
    Presses& operator=(const Presses&) = delete;

    // Starts recording, once the library's keyboard and joysticks are installed; later calls do
    // nothing.
    void start();
    // Closes a frame: from now on the queries report the presses made between the previous call
    // and this one.
    void next();
    bool key(int keyCode) const;
    bool button(const ALLEGRO_JOYSTICK* joystick, int button) const;
    // Whether the stick axis was pushed to the side of `direction` (its sign) from the centre or
    // the other side.
    bool direction(const ALLEGRO_JOYSTICK* joystick, int stick, int axis, float direction) const;

private:
    // A joystick input: a button (stick and side -1), or one side (+1, -1) of a stick's axis.
    struct PadPress {
        const ALLEGRO_JOYSTICK* joystick;
        int stick;
        int index; // the button or the axis
        int side;
        bool operator==(const PadPress& other) const {
            return joystick == other.joystick && stick == other.stick && index == other.index &&
                   side == other.side;
        }
    };
    void recordAxis(const ALLEGRO_JOYSTICK_EVENT& event);

    ALLEGRO_EVENT_QUEUE* _queue = nullptr;
    std::vector<int> _keys;
    std::vector<PadPress> _pad;
    // The side each stick axis was last seen on (0: centred), as PadPresses.
    std::vector<PadPress> _axisSides;
};

// Interactive assignment: the first key code down, or 0.
int scanKey();

// A new mapping for pad button `id` from the first active input (keyboard first, then each
// joystick's buttons before its sticks, in the library's current list), or an empty pointer when
// nothing is active.
std::shared_ptr<Button> getButton(int id);

void showGamePadInfo(int index);

#endif
