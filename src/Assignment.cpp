// The interactive assignment of the demo: the input the user gives is polled, and the loop stands
// still until it is released; and the listing of a pad's sticks and buttons.
#include <zarvo/Player.h>

#include "EngineLog.h"
#include "Pads.h"

#include <iostream>

namespace zarvo {

// Gives the lowest key code that is down, or 0 for none, which getButton takes as no key; with two
// keys down, the lower code wins.
int scanKey() {
    ALLEGRO_KEYBOARD_STATE keyState;
    for (int code = 0; code < ALLEGRO_KEY_MAX; ++code) {
        al_get_keyboard_state(&keyState);
        if (al_key_down(&keyState, code))
            return code;
    }
    return 0;
}

// Turns what is held at this moment into a new mapping for pad button `id`, or gives nullptr when
// nothing is. The keyboard goes first, then the pads in the order of seatedPads, and on each pad
// its buttons before its sticks, so one call yields one input even if several are held.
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
        // The reading itself becomes the mapping's direction, so its sign keeps which way the
        // stick was pushed; a reading of exactly 0 counts as no push.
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

// Calls `run` once per prompt frame until getButton finds an input, and not at all if one is
// already held. Without such a player it returns before polling.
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
        // A frame that took 5 ms rests about 11.7 ms; one that used up its 16.7 ms leaves nothing
        // to rest.
        const double rest = PROMPT_FRAME_SECONDS - (al_get_time() - frameStart);
        if (rest > 0)
            al_rest(rest);
    }
    Controller* controller = owner->getController();
    controller->addButton(id, button);
    engineLog(0, " * OK * \n");
    // The new mapping is installed by now, so this watches the input just assigned; without the
    // wait, one long press could also answer the next assignment.
    while (controller->getButton(id))
        al_rest(RELEASE_POLL_SECONDS);
}

// `index` counts Allegro's own joysticks, not the places in seatedPads that getButton goes
// through.
void showGamePadInfo(int index) {
    const char* dashes = "-------------------------------------\n";
    if (index < 0 || index >= al_get_num_joysticks()) {
        std::cout << dashes << "- GamePad : " << index << " is not connected \n" << dashes;
        return;
    }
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

} // namespace zarvo
