// The demo's polled input: the keys and pads read as they are now, and the interactive
// assignment, whose loop stands still until the input given is released.
#include "PolledInput.h"

#include "EngineLog.h"
#include "Pads.h"

#include <algorithm>
#include <iostream>

namespace zarvo {

void showController(Controller& pad) {
    log(0, "*** show Controller *** \n");
    for (int i = FIRST_PAD_BUTTON; i < MAX_BUTTONS; ++i) {
        const Button* button = pad.mapping(i);
        if (!button || button->_id == 0)
            continue;
        std::cout << " id = " << button->_id << " :: "
                  << " > " << getSNESButtonDico(button->_id) << " = " << button->_idKey << " "
                  << button->_idJoy << " " << button->_idStick << " " << button->_idAxis << " "
                  << button->_idDirection << " " << button->_idButton << "\n";
    }
}

void setButton(Controller& pad, int id, bool pressed) {
    if (Button* button = pad.mapping(id))
        button->_isPressed = pressed;
}

// A latched press, then a mapped key, both reported as 1 by either query.
static bool latchedOrKey(Button& button) {
    if (button._isPressed) {
        button._isPressed = false;
        return true;
    }
    return getKey(button._idKey);
}

static bool stickPressed(const Button& button, float reading) {
    return (button._idDirection > 0 && reading > 0) || (button._idDirection < 0 && reading < 0);
}

// Whether one record of a mapping reads as pressed now.
static bool recordPressed(Button& record) {
    if (latchedOrKey(record))
        return true;
    ALLEGRO_JOYSTICK* joystick = record.readsPad() ? padJoystick(record) : nullptr;
    if (!joystick)
        return false;
    ALLEGRO_JOYSTICK_STATE joyState;
    al_get_joystick_state(joystick, &joyState);
    return buttonDown(joystick, joyState, record._idButton) ||
           stickPressed(record,
                        padAxisReading(joystick, joyState, record._idStick, record._idAxis));
}

int getButton(Controller& pad, int id) {
    Button* button = pad.mapping(id);
    if (!button)
        return 0;
    const std::vector<Button*> records = button->records();
    return std::any_of(records.begin(), records.end(),
                       [](Button* record) { return recordPressed(*record); })
               ? 1
               : 0;
}

int getButton(Controller& pad, int id, ALLEGRO_KEYBOARD_STATE* /*keyState: the key is read afresh*/,
              ALLEGRO_JOYSTICK_STATE* joyState) {
    Button* button = pad.mapping(id);
    if (!button)
        return 0;
    if (latchedOrKey(*button))
        return 1;
    if (!joyState)
        return 0;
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

bool getKey(int keyCode) {
    // The library reads any other code outside its state.
    if (keyCode < 0 || keyCode >= ALLEGRO_KEY_MAX)
        return false;
    ALLEGRO_KEYBOARD_STATE keyState;
    al_get_keyboard_state(&keyState);
    return al_key_down(&keyState, keyCode);
}

void pollJoystick(Controller& /*pad: its mappings are read by getButton*/) {
    ALLEGRO_JOYSTICK_STATE joyState;
    for (const SeatedPad& seated : seatedPads())
        al_get_joystick_state(seated.joystick, &joyState);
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
    const std::vector<SeatedPad>& pads = seatedPads();
    const auto onPad = [](std::shared_ptr<Button> mapping, int place) {
        namePadAt(*mapping, place);
        return mapping;
    };
    for (int i = 0; i < static_cast<int>(pads.size()); ++i) {
        ALLEGRO_JOYSTICK* joystick = pads[i].joystick;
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

// Prompt frames are drawn at most at the display's 60 Hz: a scan finds nothing new faster.
static const double PROMPT_FRAME_SECONDS = 1.0 / 60;
// The release wait polls the input without drawing: resting between polls spares a core.
static const double RELEASE_POLL_SECONDS = 0.001;

void assignButton(PlayerManager& playerManager, int player, int id,
                  std::function<void(int, int)> run) {
    Player* owner = playerManager.getPlayer(player);
    if (!owner)
        return;
    engineLog(0, " > Assign " + getSNESButtonDico(id) + " Button < ");
    std::shared_ptr<Button> button;
    while (!(button = getButton(id))) {
        const double frameStart = al_get_time();
        run(player, id);
        const double rest = PROMPT_FRAME_SECONDS - (al_get_time() - frameStart);
        if (rest > 0)
            al_rest(rest);
    }
    Controller* controller = owner->getController();
    controller->addButton(id, button);
    engineLog(0, " * OK * \n");
    while (getButton(*controller, id))
        al_rest(RELEASE_POLL_SECONDS);
}

} // namespace zarvo
