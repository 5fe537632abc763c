#ifndef ZARVO_CONTROLLER_H
#define ZARVO_CONTROLLER_H

#include <allegro5/allegro.h>
#include <nlohmann/json_fwd.hpp>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zarvo {

// The pad buttons, each with its name, once: the enumeration, the name table and every loop over
// the buttons are made from this list, so a new button is one line here. The slot numbers follow
// the order: PAD_START is 1, PAD_R is 12.
#define ZARVO_PAD_BUTTONS(BUTTON)                                                                  \
    BUTTON(PAD_START)                                                                              \
    BUTTON(PAD_SELECT)                                                                             \
    BUTTON(PAD_UP)                                                                                 \
    BUTTON(PAD_DOWN)                                                                               \
    BUTTON(PAD_LEFT)                                                                               \
    BUTTON(PAD_RIGHT)                                                                              \
    BUTTON(PAD_A)                                                                                  \
    BUTTON(PAD_B)                                                                                  \
    BUTTON(PAD_X)                                                                                  \
    BUTTON(PAD_Y)                                                                                  \
    BUTTON(PAD_L)                                                                                  \
    BUTTON(PAD_R)

#define ZARVO_PAD_BUTTON_ENUMERATOR(name) name,
enum SNESButton { PAD_UNDEFINED, ZARVO_PAD_BUTTONS(ZARVO_PAD_BUTTON_ENUMERATOR) MAX_BUTTONS };
#undef ZARVO_PAD_BUTTON_ENUMERATOR

// The first pad button and the one past the last: `for (int id = FIRST_PAD_BUTTON; id <
// MAX_BUTTONS; ++id)` visits every button.
const int FIRST_PAD_BUTTON = PAD_START;

// The names of the slots, "PAD_UNDEFINED" to "MAX_BUTTONS", indexed by slot. A constant, so that
// it can be read while other globals are made.
#define ZARVO_PAD_BUTTON_NAME(name) #name,
inline constexpr const char* SNESButtonDico[] = {
    "PAD_UNDEFINED", ZARVO_PAD_BUTTONS(ZARVO_PAD_BUTTON_NAME) "MAX_BUTTONS"};
#undef ZARVO_PAD_BUTTON_NAME

// A controller reads at most this many joysticks: the pads after them in the library's list are
// not seen.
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

// The reading of one stick axis, with a centred stick reported as exactly 0.0, and a stick or
// axis beyond the library's arrays as 0.0 too.
float axisReading(const ALLEGRO_JOYSTICK_STATE& state, int stick, int axis);

std::string getSNESButtonDico(unsigned int id);
// The pad button named `name` ("PAD_UP"), or PAD_UNDEFINED for a name that is none of them.
int padButtonNamed(const std::string& name);

// One pad button's mapping: one record of at most one key, one joystick button and one stick
// direction (the demo's model), and for a game's button that answers to more, further records in
// `_moreInputs`, each with inputs of its own and the pad they belong to.
//
// A record's joystick inputs belong to one pad, named by the pad's name as the library reports it
// and its seat: which of the connected pads of that name it is (0 for the first). A pad keeps its
// seat while it stays connected; a pad plugged in takes the lowest seat free for its name, so a
// pad that comes back takes its old seat again (see docs/engine.md). A mapping made from a place
// in the library's list (`_idJoy`) names the pad at that place: at once when there is one there,
// otherwise the first pad that comes to hold it (`_padSeat` is -1 until then).
struct Button {
    Button(int id, int idKey, int idJoy, int idStick, int idAxis, float idDirection, int idButton);
    virtual ~Button() = default;

    // Whether the mapping reads a pad at all.
    bool readsPad() const { return _idButton >= 0 || _idDirection != 0.0f; }

    int _id;
    int _idKey; // 0: no key
    int _idJoy; // the pad's place in the library's list when the mapping was made; -1: not known
    int _idStick;
    int _idAxis;
    float _idDirection; // only the sign counts; 0.0: no stick mapping
    int _idButton;      // -1: no joystick button
    bool _isPressed;    // a latched press, consumed by the next query
    std::string _padName;
    int _padSeat = -1; // -1: the pad that holds place _idJoy first
    // The further records of the same pad button: it is down while any input of any record is.
    // Their own `_moreInputs` are not read. None in the demo's mappings.
    std::vector<Button> _moreInputs;

    // This record and the further ones, in order.
    std::vector<Button*> records();
};

// The joystick handle of the pad that `mapping` names, or null while that pad is not connected.
// Brings the list of pads up to date first (after the library has reported pads plugged in or
// unplugged; in a game on the engine-owned frame, that is done once a frame, as its events are
// gathered, so that the pads stay the same all through a step), and settles which pad a mapping
// made from a place names as soon as a pad holds that place.
ALLEGRO_JOYSTICK* padJoystick(Button& mapping);
// A number that changes whenever the list of pads changes.
int padListVersion();

// One input of a pad: a joystick button, or one half of one stick axis (the sign of `direction`).
struct PadInput {
    int button = -1;
    int stick = 0;
    int axis = 0;
    float direction = 0.0f;

    bool exists() const { return button >= 0 || direction != 0.0f; }
};

// Where each pad button lies on a pad laid out like the SNES controller, by slot.
using PadLayout = std::array<PadInput, MAX_BUTTONS>;

// The standard layout of the pad at `place` in the library's list: the face buttons by where
// they sit (bottom B, right A, left Y, top X), the shoulders L and R, select, start and the
// d-pad. Nothing when there is no pad there or the pad follows no convention this platform
// knows; inputs the pad lacks are left without an input.
std::optional<PadLayout> standardLayout(int place);

// Adds mappings in the format of SDL's game controller database (gamecontrollerdb.txt: one pad a
// line, "GUID,name,a:b0,b:b1,...", lines for other platforms, malformed ones and the fields the
// engine does not use skipped) to those by which the standard layout finds a pad's buttons on
// Linux (see docs/engine.md): above SDL's own, below the player's file. A line for a pad already
// known replaces its mapping. Returns how many lines were taken.
int addPadMappings(const std::string& text);

class Controller;

// Names a controller without keeping it, for the engine's input, its rebind and a recorded
// session: get() gives the controller, or null once it has been destroyed (however many are made
// since, at whatever address).
class ControllerHandle {
public:
    Controller* get() const {
        const std::shared_ptr<Controller* const> controller = _controller.lock();
        return controller ? *controller : nullptr;
    }

private:
    friend class Controller;
    std::weak_ptr<Controller* const> _controller;
};

// The thirteen pad buttons of one player, polled from the keyboard and the joysticks. Every
// joystick query reads the pad its mapping names (see Button) in the library's list brought up
// to date with the pads plugged in or unplugged meanwhile; an absent pad reads as released, and
// so does a button, stick or axis that the pad does not have.
class Controller {
public:
    Controller();
    virtual ~Controller();
    // A copy has mappings of its own, equal to the original's: changing one changes not the other.
    // It is another controller, with a handle of its own; an assignment keeps the handle.
    Controller(const Controller& other);
    Controller& operator=(const Controller& other);
    // This controller's handle, which reads as null once the controller is destroyed.
    ControllerHandle handle();

    void addButton(int id, int idKey, int idJoy, int id_stick, int idAxis, float idDirection,
                   int idButton);
    void addButton(int id, std::shared_ptr<Button> button);
    // Named ways to map pad button `id`, whose inputs are its keys and its pad inputs (joystick
    // buttons and stick directions, each on the pad at place `joystick`, see Button). A map call
    // replaces the button's inputs of its kind and keeps the others: mapKey its keys, the pad
    // calls its pad inputs. An add call adds one input beside those the button has.
    void mapKey(int id, int keyCode);
    void addKey(int id, int keyCode);
    void mapPadButton(int id, int joystick, int button);
    void addPadButton(int id, int joystick, int button);
    void mapPadDirection(int id, int joystick, int stick, int axis, float direction);
    void addPadDirection(int id, int joystick, int stick, int axis, float direction);
    // PAD_UP, PAD_DOWN, PAD_LEFT and PAD_RIGHT to the four directions of the d-pad
    // (DPAD_STICK) of `joystick`, in place of their pad inputs.
    void mapDpad(int joystick);
    // The mapping in slot `id`, or null for an empty slot or a number that is no slot.
    Button* mapping(int id);

    // Lays out the pad at `place` in the library's list by position (see standardLayout): each
    // pad button's pad inputs become that pad's input at the button's place, or none; the keys
    // stay. False, and nothing changed, when there is no such pad or it follows no known
    // convention. While no pad holds the place, the request is kept: the first pad that comes to
    // hold it is laid out so, at the controller's next query, unless a mapping that reads a pad
    // (from saved bindings, or any of the calls above) has been installed meanwhile.
    bool useStandardLayout(int place);

    // The mappings as a JSON object that a person can read and edit: one member per pad button
    // name ("PAD_UP"), each an entry per record (see Button): an object, or, for a button with
    // further records, a list of them. An entry has "key" (the key's name, see keyName), and when
    // it reads a pad, "pad" (the pad's name) and "seat", or "place" for a record whose pad has not
    // shown yet, then "button", or "stick", "axis" and "direction".
    nlohmann::json bindings() const;
    // Installs mappings made by bindings() over the current ones: the pad buttons it names are
    // replaced, the others kept. Throws std::invalid_argument naming what is wrong (not an
    // object, a wrong type, an unknown pad button or key name, a number out of range) and then
    // changes nothing.
    void setBindings(const nlohmann::json& bindings);

private:
    // Gives pad button `id` the pad inputs of `record`, in place of its own or beside them.
    void putPadInputs(int id, Button record, bool replacing);
    // Lays out the pad asked for by useStandardLayout once it has come.
    void followLayoutRequest();

    std::array<std::shared_ptr<Button>, MAX_BUTTONS> _arrayButton;
    // The place whose pad is to be laid out when it comes; -1: none asked for.
    int _layoutRequest = -1;
    // The version of the list of pads (padListVersion) the request was last tried against.
    int _layoutTriedOn = -1;
    // What this controller's handles name: it goes with the controller.
    std::shared_ptr<Controller* const> _self = std::make_shared<Controller* const>(this);
};

// Lists the sticks, axes and buttons of the pad at `index` in the library's list, or says that no
// pad is there. An axis line carries its stick's number; the axis's name tells it apart.
void showGamePadInfo(int index);

// The name of Allegro key code `keyCode` as in its constant, without "ALLEGRO_KEY_" ("A", "UP",
// "PAD_0", "ESCAPE"), the same on every platform and keyboard layout; empty for a code without
// a constant.
std::string keyName(int keyCode);
// The key code of a name given by keyName, or 0 for a name that is none.
int keyCode(const std::string& name);

} // namespace zarvo

#endif
