#include "Controller.h"

#include "EngineLog.h"
#include "Platform.h"

#include <algorithm>
#include <cmath>
#include <iterator>

const std::vector<std::string> SNESButtonDico = {
    "PAD_UNDEFINED", "PAD_START", "PAD_SELECT", "PAD_UP", "PAD_DOWN", "PAD_LEFT", "PAD_RIGHT",
    "PAD_A",         "PAD_B",     "PAD_X",      "PAD_Y",  "PAD_L",    "PAD_R",    "MAX_BUTTONS"};

// A raw axis reading, with a centred stick as exactly 0.0.
static float centred(float reading) {
    return std::fabs(reading) < CENTRED_AXIS_LIMIT ? 0.0f : reading;
}

float axisReading(const ALLEGRO_JOYSTICK_STATE& state, int stick, int axis) {
    if (stick < 0 || stick >= static_cast<int>(std::size(state.stick)) || axis < 0 ||
        axis >= static_cast<int>(std::size(state.stick[0].axis)))
        return 0.0f;
    return centred(state.stick[stick].axis[axis]);
}

std::string getSNESButtonDico(unsigned int id) {
    return id <= PAD_R ? SNESButtonDico[id] : SNESButtonDico[PAD_UNDEFINED];
}

namespace {

// A connected pad and its seat among the connected pads of its name.
struct SeatedPad {
    ALLEGRO_JOYSTICK* joystick;
    std::string name;
    int seat;
};

// The pads in the library's list, in its order, as last seen.
std::vector<SeatedPad> seatedPads;

// Pads plugged in or unplugged are taken into the library's list only when it is asked to look
// again: until then a new pad is not listed, and an unplugged one keeps its place and reports its
// last state for ever (a direction held when it went stays held). Asking is cheap when nothing
// has changed. A pad that stays keeps its handle, and here its seat. The library may give an
// unplugged pad's handle to a pad plugged in later: that one shows under its own name, or, with
// the same name, is taken for the same pad (nothing tells two pads of one name apart).
void followJoystickChanges() {
    al_reconfigure_joysticks();
    const int count = std::min(al_get_num_joysticks(), MAX_JOYSTICK);
    const auto listed = [](const SeatedPad& pad, ALLEGRO_JOYSTICK* joystick) {
        return pad.joystick == joystick && pad.name == al_get_joystick_name(joystick);
    };
    bool unchanged = count == static_cast<int>(seatedPads.size());
    for (int i = 0; unchanged && i < count; ++i)
        unchanged = listed(seatedPads[i], al_get_joystick(i));
    if (unchanged)
        return;

    std::vector<SeatedPad> now;
    for (int i = 0; i < count; ++i) {
        ALLEGRO_JOYSTICK* joystick = al_get_joystick(i);
        now.push_back({joystick, al_get_joystick_name(joystick), -1});
        // A pad that stays keeps its seat.
        for (const SeatedPad& before : seatedPads)
            if (listed(before, joystick))
                now.back().seat = before.seat;
    }
    // The new pads take the lowest seats free for their names, in list order.
    for (SeatedPad& pad : now) {
        const auto taken = [&](int seat) {
            return std::any_of(now.begin(), now.end(), [&](const SeatedPad& other) {
                return other.name == pad.name && other.seat == seat;
            });
        };
        for (int seat = 0; pad.seat < 0; ++seat)
            if (!taken(seat))
                pad.seat = seat;
    }
    seatedPads = std::move(now);
}

// The pad at `place` in the library's current list, or null.
const SeatedPad* padAt(int place) {
    followJoystickChanges();
    if (place < 0 || place >= static_cast<int>(seatedPads.size()))
        return nullptr;
    return &seatedPads[place];
}

// The mapping names the pad at `place` from now on, or else the first pad that holds that place.
void namePadAt(Button& mapping, int place) {
    mapping._idJoy = place;
    if (const SeatedPad* pad = padAt(place)) {
        mapping._padName = pad->name;
        mapping._padSeat = pad->seat;
    }
}

// Joystick button `button` of `joystick` in `state`, if the pad has that button.
bool buttonDown(ALLEGRO_JOYSTICK* joystick, const ALLEGRO_JOYSTICK_STATE& state, int button) {
    const int buttons =
        std::min(al_get_joystick_num_buttons(joystick), static_cast<int>(std::size(state.button)));
    return button >= 0 && button < buttons && state.button[button] != 0;
}

// The reading of an axis of `joystick` in `state`; 0.0 for a stick or axis the pad does not have.
float padAxisReading(ALLEGRO_JOYSTICK* joystick, const ALLEGRO_JOYSTICK_STATE& state, int stick,
                     int axis) {
    if (stick < 0 || stick >= al_get_joystick_num_sticks(joystick) || axis < 0 ||
        axis >= al_get_joystick_num_axes(joystick, stick))
        return 0.0f;
    return axisReading(state, stick, axis);
}

} // namespace

ALLEGRO_JOYSTICK* padJoystick(Button& mapping) {
    if (mapping._padSeat < 0)
        namePadAt(mapping, mapping._idJoy);
    else
        followJoystickChanges();
    for (const SeatedPad& pad : seatedPads)
        if (pad.seat == mapping._padSeat && pad.name == mapping._padName)
            return pad.joystick;
    return nullptr;
}

std::optional<PadLayout> standardLayout(int place) {
    PadLayout layout;
    const SeatedPad* pad = padAt(place);
    if (!pad || !platform::standardLayout(pad->joystick, layout))
        return std::nullopt;
    return layout;
}

Button::Button(int id, int idKey, int idJoy, int idStick, int idAxis, float idDirection,
               int idButton)
    : _id(id), _idKey(idKey), _idJoy(idJoy), _idStick(idStick), _idAxis(idAxis),
      _idDirection(idDirection), _idButton(idButton), _isPressed(false) {}

Controller::Controller() {
    for (int i = PAD_START; i <= PAD_R; ++i)
        _arrayButton[i] = std::make_shared<Button>(i, 0, 0, 0, 0, 0.0f, -1);
    engineLog(0, "+++ Controller \n ");
}

Controller::~Controller() {
    engineLog(0, "--- Controller \n ");
    for (int i = MAX_BUTTONS - 1; i >= 0; --i)
        _arrayButton[i].reset();
}

void Controller::showController() {
    log(0, "*** show Controller *** \n");
    for (int i = PAD_START; i <= PAD_R; ++i) {
        const Button* button = _arrayButton[i].get();
        if (!button || button->_id == 0)
            continue;
        std::cout << " id = " << button->_id << " :: "
                  << " > " << getSNESButtonDico(button->_id) << " = " << button->_idKey << " "
                  << button->_idJoy << " " << button->_idStick << " " << button->_idAxis << " "
                  << button->_idDirection << " " << button->_idButton << "\n";
    }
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

void Controller::addButton(int id, std::shared_ptr<Button> button) {
    if (auto* held = slot(_arrayButton, id))
        *held = std::move(button);
}

bool Controller::useStandardLayout(int place) {
    const std::optional<PadLayout> layout = standardLayout(place);
    if (!layout)
        return false;
    for (int id = PAD_START; id <= PAD_R; ++id) {
        const PadInput& input = (*layout)[id];
        const int key = _arrayButton[id] ? _arrayButton[id]->_idKey : 0;
        addButton(id, key, place, input.stick, input.axis, input.direction, input.button);
    }
    return true;
}

void Controller::mapKey(int id, int keyCode) {
    addButton(id, keyCode, 0, 0, 0, NO_DIRECTION, NO_BUTTON);
}

void Controller::mapPadButton(int id, int joystick, int button) {
    addButton(id, NO_KEY, joystick, 0, 0, NO_DIRECTION, button);
}

void Controller::mapPadDirection(int id, int joystick, int stick, int axis, float direction) {
    addButton(id, NO_KEY, joystick, stick, axis, direction, NO_BUTTON);
}

void Controller::mapDpad(int joystick) {
    mapPadDirection(PAD_UP, joystick, DPAD_STICK, VERTICAL_AXIS, -1.0f);
    mapPadDirection(PAD_DOWN, joystick, DPAD_STICK, VERTICAL_AXIS, +1.0f);
    mapPadDirection(PAD_LEFT, joystick, DPAD_STICK, HORIZONTAL_AXIS, -1.0f);
    mapPadDirection(PAD_RIGHT, joystick, DPAD_STICK, HORIZONTAL_AXIS, +1.0f);
}

void Controller::addKey(int id, int keyCode) {
    auto* held = slot(_arrayButton, id);
    if (!held)
        return;
    // A new record: the one in the slot may be shared with the caller that added it.
    auto mapping = std::make_shared<Button>(
        *held ? **held : Button(id, NO_KEY, 0, 0, 0, NO_DIRECTION, NO_BUTTON));
    mapping->_idKey = keyCode;
    mapping->_isPressed = false;
    *held = std::move(mapping);
}

void Controller::setButton(int id, bool pressed) {
    if (Button* button = mappingIn(_arrayButton, id))
        button->_isPressed = pressed;
}

// A latched press, then a mapped key, both reported as 1 by either query.
static bool latchedOrKey(Button& button, Controller& controller) {
    if (button._isPressed) {
        button._isPressed = false;
        return true;
    }
    return controller.getKey(button._idKey);
}

static bool stickPressed(const Button& button, float reading) {
    return (button._idDirection > 0 && reading > 0) || (button._idDirection < 0 && reading < 0);
}

int Controller::getButton(int id) {
    Button* button = mappingIn(_arrayButton, id);
    if (!button)
        return 0;
    if (latchedOrKey(*button, *this))
        return 1;
    ALLEGRO_JOYSTICK* joystick = button->readsPad() ? padJoystick(*button) : nullptr;
    if (!joystick)
        return 0;
    al_get_joystick_state(joystick, &_joyState);
    if (buttonDown(joystick, _joyState, button->_idButton))
        return 1;
    return stickPressed(*button,
                        padAxisReading(joystick, _joyState, button->_idStick, button->_idAxis))
               ? 1
               : 0;
}

int Controller::getButton(int id, ALLEGRO_KEYBOARD_STATE* /*keyState: the key is read afresh*/,
                          ALLEGRO_JOYSTICK_STATE* joyState) {
    Button* button = mappingIn(_arrayButton, id);
    if (!button)
        return 0;
    if (latchedOrKey(*button, *this))
        return 1;
    // The snapshot's pad is the caller's: only the library's arrays bound the numbers.
    const int buttons = static_cast<int>(std::size(joyState->button));
    if (button->_idButton >= 0 && button->_idButton < buttons &&
        joyState->button[button->_idButton] != 0)
        return 2;
    const float reading = axisReading(*joyState, button->_idStick, button->_idAxis);
    if (!stickPressed(*button, reading))
        return 0;
    return reading > 0 ? 3 : 4;
}

bool Controller::getKey(int keyCode) {
    al_get_keyboard_state(&_keyState);
    return al_key_down(&_keyState, keyCode);
}

bool Controller::wasPressed(int id, const Presses& presses) {
    Button* button = mappingIn(_arrayButton, id);
    if (!button)
        return false;
    if (button->_idKey != NO_KEY && presses.key(button->_idKey))
        return true;
    const ALLEGRO_JOYSTICK* joystick = button->readsPad() ? padJoystick(*button) : nullptr;
    if (!joystick)
        return false;
    return (button->_idButton >= 0 && presses.button(joystick, button->_idButton)) ||
           (button->_idDirection != 0 &&
            presses.direction(joystick, button->_idStick, button->_idAxis, button->_idDirection));
}

void Controller::pollJoystick() {
    followJoystickChanges();
    for (const SeatedPad& pad : seatedPads)
        al_get_joystick_state(pad.joystick, &_joyState);
}

Presses::~Presses() {
    if (_queue)
        al_destroy_event_queue(_queue);
}

void Presses::start() {
    if (_queue)
        return;
    _queue = al_create_event_queue();
    al_register_event_source(_queue, al_get_keyboard_event_source());
    al_register_event_source(_queue, al_get_joystick_event_source());
}

void Presses::next() {
    _keys.clear();
    _pad.clear();
    ALLEGRO_EVENT event;
    while (_queue && al_get_next_event(_queue, &event)) {
        if (event.type == ALLEGRO_EVENT_KEY_DOWN)
            _keys.push_back(event.keyboard.keycode);
        else if (event.type == ALLEGRO_EVENT_JOYSTICK_BUTTON_DOWN)
            _pad.push_back({event.joystick.id, -1, event.joystick.button, -1});
        else if (event.type == ALLEGRO_EVENT_JOYSTICK_AXIS)
            recordAxis(event.joystick);
    }
}

// An axis event is a press when it brings the axis to a side it was not on.
void Presses::recordAxis(const ALLEGRO_JOYSTICK_EVENT& event) {
    const float reading = centred(event.pos);
    const int side = (reading > 0) - (reading < 0);
    PadPress axis{event.id, event.stick, event.axis, 0};
    const auto last = std::find_if(_axisSides.begin(), _axisSides.end(), [&](const PadPress& seen) {
        return seen.joystick == axis.joystick && seen.stick == axis.stick &&
               seen.index == axis.index;
    });
    const int lastSide = last == _axisSides.end() ? 0 : last->side;
    axis.side = side;
    if (last == _axisSides.end())
        _axisSides.push_back(axis);
    else
        *last = axis;
    if (side != 0 && side != lastSide)
        _pad.push_back(axis);
}

bool Presses::key(int keyCode) const {
    return std::find(_keys.begin(), _keys.end(), keyCode) != _keys.end();
}

bool Presses::button(const ALLEGRO_JOYSTICK* joystick, int button) const {
    const PadPress pressed{joystick, -1, button, -1};
    return std::find(_pad.begin(), _pad.end(), pressed) != _pad.end();
}

bool Presses::direction(const ALLEGRO_JOYSTICK* joystick, int stick, int axis,
                        float direction) const {
    const PadPress pushed{joystick, stick, axis, direction > 0 ? 1 : -1};
    return std::find(_pad.begin(), _pad.end(), pushed) != _pad.end();
}

int scanKey() {
    ALLEGRO_KEYBOARD_STATE keyState;
    for (int code = 0; code < ALLEGRO_KEY_MAX; ++code) {
        al_get_keyboard_state(&keyState);
        if (al_key_down(&keyState, code))
            return code;
    }
    return 0;
}

std::shared_ptr<Button> getButton(int id) {
    if (const int key = scanKey())
        return std::make_shared<Button>(id, key, 0, 0, 0, 0.0f, -1);
    followJoystickChanges();
    const auto onPad = [](std::shared_ptr<Button> mapping, int place) {
        namePadAt(*mapping, place);
        return mapping;
    };
    for (int i = 0; i < static_cast<int>(seatedPads.size()); ++i) {
        ALLEGRO_JOYSTICK* joystick = seatedPads[i].joystick;
        ALLEGRO_JOYSTICK_STATE state;
        al_get_joystick_state(joystick, &state);
        for (int b = 0; b < al_get_joystick_num_buttons(joystick); ++b)
            if (buttonDown(joystick, state, b))
                return onPad(std::make_shared<Button>(id, 0, i, 0, 0, 0.0f, b), i);
        for (int s = 0; s < al_get_joystick_num_sticks(joystick); ++s)
            for (int a = 0; a < al_get_joystick_num_axes(joystick, s); ++a)
                if (const float reading = padAxisReading(joystick, state, s, a); reading != 0.0f)
                    return onPad(std::make_shared<Button>(id, 0, i, s, a, reading, -1), i);
    }
    return nullptr;
}

void showGamePadInfo(int index) {
    const char* dashes = "-------------------------------------\n";
    ALLEGRO_JOYSTICK* joystick = al_get_joystick(index);
    const int numSticks = al_get_joystick_num_sticks(joystick);
    const int numButtons = al_get_joystick_num_buttons(joystick);
    std::cout << dashes << "- GamePad : " << index << " \n" << dashes;
    std::cout << "- Num Stick   = " << numSticks << " \n";
    std::cout << "- Num Buttons = " << numButtons << " \n";
    for (int b = 0; b < numButtons; ++b)
        std::cout << " Button [ " << b << "] = " << al_get_joystick_button_name(joystick, b)
                  << " \n";
    for (int s = 0; s < numSticks; ++s) {
        std::cout << " Stick [ " << s << "] = " << al_get_joystick_stick_name(joystick, s) << " \n";
        for (int a = 0; a < al_get_joystick_num_axes(joystick, s); ++a)
            std::cout << " Axis [ " << s << "] = " << al_get_joystick_axis_name(joystick, s, a)
                      << " \n";
    }
    std::cout << dashes;
}
