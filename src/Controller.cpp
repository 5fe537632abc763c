// The controller: a player's pad buttons, their mappings, and their polling.
#include <zarvo/Controller.h>

#include "EngineLog.h"
#include "Mapping.h"
#include "Pads.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace zarvo {

// A raw axis reading, with a centred stick as exactly 0.0.
static float centred(float reading) {
    // Only readings strictly nearer to zero than the limit become 0.0; one exactly at the limit,
    // and those beyond it, pass through unscaled.
    return std::fabs(reading) < CENTRED_AXIS_LIMIT ? 0.0f : reading;
}

// A stick or axis number outside Allegro's fixed arrays reads as 0.0, a centred stick, so a
// mapping with odd numbers cannot index past the state.
float axisReading(const ALLEGRO_JOYSTICK_STATE& state, int stick, int axis) {
    if (stick < 0 || stick >= static_cast<int>(std::size(state.stick)) || axis < 0 ||
        axis >= static_cast<int>(std::size(state.stick[0].axis)))
        return 0.0f;
    return centred(state.stick[stick].axis[axis]);
}

std::string getSNESButtonDico(unsigned int id) {
    // The id is unsigned, so a negative number handed in wraps to a huge one and also gets the
    // name of PAD_UNDEFINED.
    return id < MAX_BUTTONS ? SNESButtonDico[id] : SNESButtonDico[PAD_UNDEFINED];
}

int padButtonNamed(const std::string& name) {
    // The match is exact, case included, and the names of slots below FIRST_PAD_BUTTON are not
    // searched.
    for (int id = FIRST_PAD_BUTTON; id < MAX_BUTTONS; ++id)
        if (name == SNESButtonDico[id])
            return id;
    return PAD_UNDEFINED;
}

Button::Button(int id, int idKey, int idJoy, int idStick, int idAxis, float idDirection,
               int idButton)
    : _id(id), _idKey(idKey), _idJoy(idJoy), _idStick(idStick), _idAxis(idAxis),
      _idDirection(idDirection), _idButton(idButton), _isPressed(false) {}

std::vector<Button*> Button::records() {
    // This record comes first, then the extra ones in the order they were added. The pointers
    // reach into this object and its vector, so they hold only until _moreInputs grows or is
    // cleared.
    std::vector<Button*> all{this};
    for (Button& more : _moreInputs)
        all.push_back(&more);
    return all;
}

namespace {

// A record of pad button `id` without inputs.
Button noInputs(int id) {
    return Button(id, NO_KEY, 0, 0, 0, NO_DIRECTION, NO_BUTTON);
}

// A record without inputs on the pad that `record` names.
Button onPadOf(const Button& record) {
    Button input(record._id, NO_KEY, record._idJoy, 0, 0, NO_DIRECTION, NO_BUTTON);
    input._padName = record._padName;
    input._padSeat = record._padSeat;
    return input;
}

bool samePad(const Button& a, const Button& b) {
    // A record with a seat is compared by pad name and seat, and its _idJoy is ignored; two
    // records without a seat are compared by _idJoy. A seated and an unseated record never match,
    // even with equal _idJoy.
    return a._padSeat >= 0 ? b._padSeat == a._padSeat && b._padName == a._padName
                           : b._padSeat < 0 && b._idJoy == a._idJoy;
}

int side(float direction) {
    return (direction > 0) - (direction < 0);
}

// `mapping` holding `inputs` (records of one input each), packed into as few records as they fit.
void rebuild(Button& mapping, const std::vector<Button>& inputs) {
    // Every place is emptied first because addInputTo fills only free places and skips known
    // inputs: anything left here would survive its removal. `inputs` must be copies, since
    // clearing _moreInputs destroys the extra records.
    mapping._idKey = NO_KEY;
    mapping._idButton = NO_BUTTON;
    mapping._idDirection = NO_DIRECTION;
    mapping._idStick = mapping._idAxis = 0;
    mapping._moreInputs.clear();
    for (const Button& input : inputs)
        addInputTo(mapping, input);
}

} // namespace

// Splits a mapping into records of one input each, keys first, then each record's button before
// its direction. A single record with a key, button 2 and a stick direction gives three records in
// that order.
std::vector<Button> inputsOf(Button& mapping) {
    std::vector<Button> inputs;
    for (const Button* record : mapping.records())
        if (record->_idKey != NO_KEY)
            inputs.push_back(Button(record->_id, record->_idKey, 0, 0, 0, NO_DIRECTION, NO_BUTTON));
    for (const Button* record : mapping.records()) {
        if (record->_idButton >= 0) {
            // The copy keeps the pad's name and seat, so the input still belongs to the same pad
            // when it is later packed into another record.
            inputs.push_back(onPadOf(*record));
            inputs.back()._idButton = record->_idButton;
        }
        if (record->_idDirection != NO_DIRECTION) {
            inputs.push_back(onPadOf(*record));
            inputs.back()._idStick = record->_idStick;
            inputs.back()._idAxis = record->_idAxis;
            inputs.back()._idDirection = record->_idDirection;
        }
    }
    return inputs;
}

bool sameInput(const Button& a, const Button& b) {
    // A pad input holds NO_KEY as its key, so comparing the key codes also tells a key from a pad
    // input.
    if (isKey(a) || isKey(b))
        return a._idKey == b._idKey;
    // Only the sign of a direction counts: -1.0 and -0.5 on one axis are the same input, -1.0 and
    // +1.0 are two.
    if (!samePad(a, b) || a._idButton != b._idButton ||
        side(a._idDirection) != side(b._idDirection))
        return false;
    return a._idDirection == NO_DIRECTION || (a._idStick == b._idStick && a._idAxis == b._idAxis);
}

// `input` must hold a single input, as inputsOf makes them: a key is handled first and returns, so
// a button beside it would be dropped. An empty or already known input leaves the mapping as it
// was.
void addInputTo(Button& mapping, const Button& input) {
    if (!isKey(input) && !input.readsPad())
        return;
    const std::vector<Button> known = inputsOf(mapping);
    if (std::any_of(known.begin(), known.end(),
                    [&](const Button& other) { return sameInput(other, input); }))
        return;
    if (isKey(input)) {
        if (mapping._idKey == NO_KEY) {
            mapping._idKey = input._idKey;
            return;
        }
        mapping._moreInputs.push_back(noInputs(mapping._id));
        mapping._moreInputs.back()._idKey = input._idKey;
        return;
    }
    // The first record reads the first pad input's pad.
    if (!mapping.readsPad()) {
        // The pad's identity is taken over before samePad is asked below, so the first pad input
        // finds its place in the first record, next to a key if there is one.
        mapping._idJoy = input._idJoy;
        mapping._padName = input._padName;
        mapping._padSeat = input._padSeat;
    }
    const bool isButton = input._idButton >= 0;
    const bool taken = isButton ? mapping._idButton >= 0 : mapping._idDirection != NO_DIRECTION;
    Button* record = &mapping;
    // Only the first record is searched for a free place. With button 2 of a pad mapped, a
    // direction of that pad joins the same record, while button 5, or anything on another pad,
    // gets a record of its own.
    if (taken || !samePad(mapping, input)) {
        mapping._moreInputs.push_back(onPadOf(input));
        // The pointer is taken after the push, since a growing vector may move its elements.
        record = &mapping._moreInputs.back();
    }
    if (isButton) {
        record->_idButton = input._idButton;
        return;
    }
    record->_idStick = input._idStick;
    record->_idAxis = input._idAxis;
    record->_idDirection = input._idDirection;
}

// `which` is asked about one input at a time, so a record holding both a button and a direction
// can lose one and keep the other. What remains is packed anew, which may leave fewer records.
void removeInputsFrom(Button& mapping, const std::function<bool(Button& input)>& which) {
    std::vector<Button> inputs = inputsOf(mapping);
    inputs.erase(std::remove_if(inputs.begin(), inputs.end(), which), inputs.end());
    rebuild(mapping, inputs);
}

Controller::Controller() {
    for (int i = FIRST_PAD_BUTTON; i < MAX_BUTTONS; ++i)
        _arrayButton[i] = std::make_shared<Button>(i, 0, 0, 0, 0, 0.0f, -1);
    engineLog(0, "+++ Controller \n ");
}

// Each filled slot gets a Button of its own, so remapping one controller leaves the other alone. A
// layout still waited for is copied too, and the copy then waits for it by itself.
Controller::Controller(const Controller& other)
    : _layoutRequest(other._layoutRequest), _layoutTriedOn(other._layoutTriedOn) {
    for (int i = 0; i < MAX_BUTTONS; ++i)
        if (other._arrayButton[i])
            _arrayButton[i] = std::make_shared<Button>(*other._arrayButton[i]);
    engineLog(0, "+++ Controller \n ");
}

// _self is left alone, so handles given out earlier still mean this controller. Each new Button is
// made before the old one is let go, so assigning a controller to itself works.
Controller& Controller::operator=(const Controller& other) {
    for (int i = 0; i < MAX_BUTTONS; ++i)
        _arrayButton[i] =
            other._arrayButton[i] ? std::make_shared<Button>(*other._arrayButton[i]) : nullptr;
    _layoutRequest = other._layoutRequest;
    _layoutTriedOn = other._layoutTriedOn;
    return *this;
}

ControllerHandle Controller::handle() {
    ControllerHandle handle;
    handle._controller = _self;
    return handle;
}

Controller::~Controller() {
    engineLog(0, "--- Controller \n ");
    for (int i = MAX_BUTTONS - 1; i >= 0; --i)
        _arrayButton[i].reset();
}

// Slot `id`, or null for a number that is no slot.
static std::shared_ptr<Button>* slot(std::array<std::shared_ptr<Button>, MAX_BUTTONS>& slots,
                                     int id) {
    return id >= 0 && id < MAX_BUTTONS ? &slots[id] : nullptr;
}

// The mapping in slot `id`, or null for an empty slot or a number that is no slot.
static Button* mappingIn(std::array<std::shared_ptr<Button>, MAX_BUTTONS>& slots, int id) {
    auto* held = slot(slots, id);
    return held ? held->get() : nullptr;
}

void Controller::addButton(int id, int idKey, int idJoy, int id_stick, int idAxis,
                           float idDirection, int idButton) {
    auto button =
        std::make_shared<Button>(id, idKey, idJoy, id_stick, idAxis, idDirection, idButton);
    if (button->readsPad())
        namePadAt(*button, idJoy);
    addButton(id, std::move(button));
}

// The slot shares the caller's Button instead of copying it, and a null pointer empties the slot.
// An id that is no slot changes nothing, not even the layout request.
void Controller::addButton(int id, std::shared_ptr<Button> button) {
    auto* held = slot(_arrayButton, id);
    if (!held)
        return;
    // A pad the game or the player chose takes the place of a layout still waited for.
    if (button) {
        // all_of is true for an empty list, so a Button without inputs, like one with keys only,
        // leaves the layout request standing.
        const std::vector<Button> inputs = inputsOf(*button);
        if (!std::all_of(inputs.begin(), inputs.end(), isKey))
            _layoutRequest = -1;
    }
    *held = std::move(button);
}

// Edits the mapping of slot `id` as a record of its own: the one in the slot may be shared with
// the caller that added it.
template <typename Edit>
static void edit(std::array<std::shared_ptr<Button>, MAX_BUTTONS>& slots, int id, Edit change) {
    auto* held = slot(slots, id);
    if (!held)
        return;
    // The change is made on a copy that enters the slot only when it is done, so the old mapping
    // stays in place if the change throws. An empty slot starts from a record without inputs.
    auto mapping = std::make_shared<Button>(*held ? **held : noInputs(id));
    mapping->_isPressed = false;
    change(*mapping);
    *held = std::move(mapping);
}

// The record comes by value because its pad is named in it here. When replacing, the slot's keys
// stay, and a record without inputs just clears the pad inputs.
void Controller::putPadInputs(int id, Button record, bool replacing) {
    if (record.readsPad()) {
        namePadAt(record, record._idJoy);
        // A pad the game chose takes the place of a layout still waited for.
        _layoutRequest = -1;
    }
    edit(_arrayButton, id, [&](Button& mapping) {
        if (replacing)
            removeInputsFrom(mapping, [](Button& input) { return !isKey(input); });
        for (const Button& input : inputsOf(record))
            addInputTo(mapping, input);
    });
}

bool Controller::useStandardLayout(int place) {
    const std::optional<PadLayout> layout = standardLayout(place);
    // The request stays open only while there is no pad at `place`. For an empty place 1 it
    // becomes 1 and false is returned; for a pad there without a standard layout it becomes -1 and
    // the wait ends.
    _layoutRequest = layout || padAt(place) ? -1 : place;
    // Noting the list's version keeps followLayoutRequest from trying again until the list of pads
    // changes.
    _layoutTriedOn = padListVersion();
    if (!layout)
        return false;
    for (int id = FIRST_PAD_BUTTON; id < MAX_BUTTONS; ++id) {
        const PadInput& input = (*layout)[id];
        putPadInputs(
            id, Button(id, NO_KEY, place, input.stick, input.axis, input.direction, input.button),
            true);
    }
    return true;
}

// All earlier keys of the slot go and its pad inputs stay. With NO_KEY as the code, the slot is
// left without a key.
void Controller::mapKey(int id, int keyCode) {
    edit(_arrayButton, id, [&](Button& mapping) {
        removeInputsFrom(mapping, isKey);
        addInputTo(mapping, Button(id, keyCode, 0, 0, 0, NO_DIRECTION, NO_BUTTON));
    });
}

void Controller::addKey(int id, int keyCode) {
    edit(_arrayButton, id, [&](Button& mapping) {
        addInputTo(mapping, Button(id, keyCode, 0, 0, 0, NO_DIRECTION, NO_BUTTON));
    });
}

void Controller::mapPadButton(int id, int joystick, int button) {
    putPadInputs(id, Button(id, NO_KEY, joystick, 0, 0, NO_DIRECTION, button), true);
}

void Controller::addPadButton(int id, int joystick, int button) {
    putPadInputs(id, Button(id, NO_KEY, joystick, 0, 0, NO_DIRECTION, button), false);
}

void Controller::mapPadDirection(int id, int joystick, int stick, int axis, float direction) {
    putPadInputs(id, Button(id, NO_KEY, joystick, stick, axis, direction, NO_BUTTON), true);
}

void Controller::addPadDirection(int id, int joystick, int stick, int axis, float direction) {
    putPadInputs(id, Button(id, NO_KEY, joystick, stick, axis, direction, NO_BUTTON), false);
}

// Allegro's axes run negative to the left and upwards. Each of the four slots loses its other pad
// inputs but keeps its keys.
void Controller::mapDpad(int joystick) {
    mapPadDirection(PAD_UP, joystick, DPAD_STICK, VERTICAL_AXIS, -1.0f);
    mapPadDirection(PAD_DOWN, joystick, DPAD_STICK, VERTICAL_AXIS, +1.0f);
    mapPadDirection(PAD_LEFT, joystick, DPAD_STICK, HORIZONTAL_AXIS, -1.0f);
    mapPadDirection(PAD_RIGHT, joystick, DPAD_STICK, HORIZONTAL_AXIS, +1.0f);
}

// The request is followed before the slot is read, because a layout that has arrived replaces the
// mappings. For the same reason the pointer is for use at once: a later call may replace its
// Button.
Button* Controller::mapping(int id) {
    followLayoutRequest();
    return mappingIn(_arrayButton, id);
}

void Controller::followLayoutRequest() {
    if (_layoutRequest < 0 || _layoutTriedOn == padListVersion())
        return;
    useStandardLayout(_layoutRequest);
}

void showGamePadInfo(int index) {
    const char* dashes = "-------------------------------------\n";
    // Allegro numbers joysticks from 0, so with two connected, index 2 is already reported as not
    // connected and never reaches al_get_joystick.
    if (index < 0 || index >= al_get_num_joysticks()) {
        std::printf("%s- GamePad : %d is not connected \n%s", dashes, index, dashes);
        return;
    }
    ALLEGRO_JOYSTICK* joystick = al_get_joystick(index);
    const int numSticks = al_get_joystick_num_sticks(joystick);
    const int numButtons = al_get_joystick_num_buttons(joystick);
    std::printf("%s- GamePad : %d \n%s", dashes, index, dashes);
    std::printf("- Num Stick   = %d \n", numSticks);
    std::printf("- Num Buttons = %d \n", numButtons);
    for (int b = 0; b < numButtons; ++b)
        std::printf(" Button [ %d] = %s \n", b, al_get_joystick_button_name(joystick, b));
    for (int s = 0; s < numSticks; ++s) {
        std::printf(" Stick [ %d] = %s \n", s, al_get_joystick_stick_name(joystick, s));
        for (int a = 0; a < al_get_joystick_num_axes(joystick, s); ++a)
            std::printf(" Axis [ %d] = %s \n", s, al_get_joystick_axis_name(joystick, s, a));
    }
    std::fputs(dashes, stdout);
}

} // namespace zarvo
