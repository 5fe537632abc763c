// The controller: a player's pad buttons, their mappings, and their polling.
#include <zarvo/Controller.h>

#include "EngineLog.h"
#include "Pads.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace zarvo {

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
    return id < MAX_BUTTONS ? SNESButtonDico[id] : SNESButtonDico[PAD_UNDEFINED];
}

Button::Button(int id, int idKey, int idJoy, int idStick, int idAxis, float idDirection,
               int idButton)
    : _id(id), _idKey(idKey), _idJoy(idJoy), _idStick(idStick), _idAxis(idAxis),
      _idDirection(idDirection), _idButton(idButton), _isPressed(false) {}

Controller::Controller() {
    for (int i = FIRST_PAD_BUTTON; i < MAX_BUTTONS; ++i)
        _arrayButton[i] = std::make_shared<Button>(i, 0, 0, 0, 0, 0.0f, -1);
    engineLog(0, "+++ Controller \n ");
}

Controller::Controller(const Controller& other)
    : _layoutRequest(other._layoutRequest), _layoutTriedOn(other._layoutTriedOn) {
    for (int i = 0; i < MAX_BUTTONS; ++i)
        if (other._arrayButton[i])
            _arrayButton[i] = std::make_shared<Button>(*other._arrayButton[i]);
    engineLog(0, "+++ Controller \n ");
}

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

void Controller::addButton(int id, std::shared_ptr<Button> button) {
    auto* held = slot(_arrayButton, id);
    if (!held)
        return;
    // A pad the game or the player chose takes the place of a layout still waited for.
    if (button && button->readsPad())
        _layoutRequest = -1;
    *held = std::move(button);
}

bool Controller::useStandardLayout(int place) {
    const std::optional<PadLayout> layout = standardLayout(place);
    _layoutRequest = layout || padAt(place) ? -1 : place;
    _layoutTriedOn = padListVersion();
    if (!layout)
        return false;
    for (int id = FIRST_PAD_BUTTON; id < MAX_BUTTONS; ++id) {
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
