#include "Controller.h"

#include "EngineLog.h"

#include <algorithm>
#include <cmath>

const std::vector<std::string> SNESButtonDico = {
    "PAD_UNDEFINED", "PAD_START", "PAD_SELECT", "PAD_UP", "PAD_DOWN", "PAD_LEFT", "PAD_RIGHT",
    "PAD_A",         "PAD_B",     "PAD_X",      "PAD_Y",  "PAD_L",    "PAD_R",    "MAX_BUTTONS"};

float axisReading(const ALLEGRO_JOYSTICK_STATE& state, int stick, int axis) {
    const float reading = state.stick[stick].axis[axis];
    return std::fabs(reading) < CENTRED_AXIS_LIMIT ? 0.0f : reading;
}

std::string getSNESButtonDico(unsigned int id) {
    return id <= PAD_R ? SNESButtonDico[id] : SNESButtonDico[PAD_UNDEFINED];
}

// Pads plugged in or unplugged are taken into the library's list only when it is asked to look
// again: until then a new pad is not listed, and an unplugged one keeps its place and reports its
// last state for ever (a direction held when it went stays held). Asking is cheap when nothing
// has changed.
static void followJoystickChanges() {
    al_reconfigure_joysticks();
}

// Joystick `index` of the library's current list, or null when there is none.
static ALLEGRO_JOYSTICK* currentJoystick(int index) {
    followJoystickChanges();
    if (index < 0 || index >= MAX_JOYSTICK || index >= al_get_num_joysticks())
        return nullptr;
    return al_get_joystick(index);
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

void Controller::addButton(int id, int idKey, int idJoy, int id_stick, int idAxis,
                           float idDirection, int idButton) {
    _arrayButton[id] =
        std::make_shared<Button>(id, idKey, idJoy, id_stick, idAxis, idDirection, idButton);
}

void Controller::addButton(int id, std::shared_ptr<Button> button) {
    _arrayButton[id] = std::move(button);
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
    // A new record: the one in the slot may be shared with the caller that added it.
    auto mapping = std::make_shared<Button>(
        _arrayButton[id] ? *_arrayButton[id]
                         : Button(id, NO_KEY, 0, 0, 0, NO_DIRECTION, NO_BUTTON));
    mapping->_idKey = keyCode;
    mapping->_isPressed = false;
    _arrayButton[id] = std::move(mapping);
}

void Controller::setButton(int id, bool pressed) {
    if (_arrayButton[id])
        _arrayButton[id]->_isPressed = pressed;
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
    Button* button = _arrayButton[id].get();
    if (!button)
        return 0;
    if (latchedOrKey(*button, *this))
        return 1;
    ALLEGRO_JOYSTICK* joystick = currentJoystick(button->_idJoy);
    if (!joystick)
        return 0;
    al_get_joystick_state(joystick, &_joyState);
    if (button->_idButton >= 0 && _joyState.button[button->_idButton] != 0)
        return 1;
    return stickPressed(*button, axisReading(_joyState, button->_idStick, button->_idAxis)) ? 1 : 0;
}

int Controller::getButton(int id, ALLEGRO_KEYBOARD_STATE* /*keyState: the key is read afresh*/,
                          ALLEGRO_JOYSTICK_STATE* joyState) {
    Button* button = _arrayButton[id].get();
    if (!button)
        return 0;
    if (latchedOrKey(*button, *this))
        return 1;
    if (button->_idButton >= 0 && joyState->button[button->_idButton] != 0)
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

bool Controller::wasPressed(int id, const Presses& presses) const {
    const Button* button = _arrayButton[id].get();
    if (!button)
        return false;
    if (button->_idKey != NO_KEY && presses.key(button->_idKey))
        return true;
    const ALLEGRO_JOYSTICK* joystick = currentJoystick(button->_idJoy);
    if (!joystick)
        return false;
    return (button->_idButton >= 0 && presses.button(joystick, button->_idButton)) ||
           (button->_idDirection != 0 &&
            presses.direction(joystick, button->_idStick, button->_idAxis, button->_idDirection));
}

void Controller::pollJoystick() {
    followJoystickChanges();
    for (int i = 0; i < al_get_num_joysticks() && i < MAX_JOYSTICK; ++i)
        al_get_joystick_state(al_get_joystick(i), &_joyState);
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
    const float reading = std::fabs(event.pos) < CENTRED_AXIS_LIMIT ? 0.0f : event.pos;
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
    for (int i = 0; i < al_get_num_joysticks(); ++i) {
        ALLEGRO_JOYSTICK* joystick = al_get_joystick(i);
        ALLEGRO_JOYSTICK_STATE state;
        al_get_joystick_state(joystick, &state);
        for (int b = 0; b < al_get_joystick_num_buttons(joystick); ++b)
            if (state.button[b] != 0)
                return std::make_shared<Button>(id, 0, i, 0, 0, 0.0f, b);
        for (int s = 0; s < al_get_joystick_num_sticks(joystick); ++s)
            for (int a = 0; a < al_get_joystick_num_axes(joystick, s); ++a)
                if (const float reading = axisReading(state, s, a); reading != 0.0f)
                    return std::make_shared<Button>(id, 0, i, s, a, reading, -1);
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
