// A rebind for games: pad buttons mapped to the inputs pressed next, taken from events.
#include <zarvo/Rebind.h>

#include "Mapping.h"
#include "Pads.h"
#include <zarvo/Input.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace zarvo {

// A rebind under way is cancelled first, and its end is then dropped, so takeEnd does not report
// the one replaced. Ids outside FIRST_PAD_BUTTON .. MAX_BUTTONS - 1 are left out; if none remain,
// no rebind starts.
void Rebind::start(Controller& pad, std::vector<int> buttons, Mode mode, ClashChooser chooser) {
    if (active())
        end(false);
    _ended.reset();
    buttons.erase(std::remove_if(buttons.begin(), buttons.end(),
                                 [](int id) { return id < FIRST_PAD_BUTTON || id >= MAX_BUTTONS; }),
                  buttons.end());
    if (buttons.empty())
        return;
    _pad = pad.handle();
    _buttons = std::move(buttons);
    _next = 0;
    _mode = mode;
    _chooser = std::move(chooser);
    _before.clear();
    _taken.reset();
}

// PAD_UNDEFINED also while a taken input is still held: the next button is asked for at its
// release.
int Rebind::button() const {
    return active() && !_taken ? _buttons[_next] : PAD_UNDEFINED;
}

std::optional<Rebind::End> Rebind::takeEnd() {
    // A rebind whose controller was destroyed under way has ended, cancelled, with nothing to
    // give back.
    if (!_buttons.empty() && !active())
        end(false);
    // Hands each end out once: the exchange empties the slot, and later calls give nothing until
    // another rebind ends.
    const std::optional<Ended> ended = std::exchange(_ended, std::nullopt);
    if (!ended)
        return std::nullopt;
    return End{ended->pad.get(), ended->completed};
}

int& Rebind::sideOf(const ALLEGRO_JOYSTICK* joystick, int stick, int axis) {
    const PadInput input{joystick, stick, axis, 0};
    for (auto& [known, side] : _sides)
        if (known == input)
            return side;
    _sides.emplace_back(input, 0);
    return _sides.back().second;
}

void Rebind::take(const ALLEGRO_EVENT& event) {
    // The sides of the sticks are followed also between rebinds: a stick already pushed when a
    // rebind starts is not taken until it has come back.
    if (event.type == ALLEGRO_EVENT_JOYSTICK_AXIS) {
        const ALLEGRO_JOYSTICK_EVENT& axis = event.joystick;
        int& side = sideOf(axis.id, axis.stick, axis.axis);
        // `side` refers to the stored entry, so its old value is copied before being overwritten.
        // Movement that stays on one side changes nothing: the stick is neither taken again nor
        // let go.
        const int was = side;
        side = axis.pos >= Input::STICK_DOWN ? 1 : axis.pos <= -Input::STICK_DOWN ? -1 : 0;
        if (!active() || side == was)
            return;
        if (_taken && _taken->pad == PadInput{axis.id, axis.stick, axis.axis, was})
            released();
        if (!_taken && side != 0)
            takePad({axis.id, axis.stick, axis.axis, side});
        return;
    }
    if (!active())
        return;
    switch (event.type) {
    case ALLEGRO_EVENT_KEY_DOWN:
        // Escape cancels even while an input is held, and so cannot itself be bound.
        if (event.keyboard.keycode == ALLEGRO_KEY_ESCAPE)
            end(false);
        else if (!_taken)
            takeKey(event.keyboard.keycode);
        break;
    case ALLEGRO_EVENT_KEY_UP:
        if (_taken && _taken->key == event.keyboard.keycode)
            released();
        break;
    case ALLEGRO_EVENT_JOYSTICK_BUTTON_DOWN:
        if (!_taken)
            takePad({event.joystick.id, -1, event.joystick.button, 0});
        break;
    case ALLEGRO_EVENT_JOYSTICK_BUTTON_UP:
        if (_taken && _taken->pad == PadInput{event.joystick.id, -1, event.joystick.button, 0})
            released();
        break;
    case ALLEGRO_EVENT_JOYSTICK_CONFIGURATION: {
        // A pad unplugged while its input is held has let it go.
        const auto& pads = seatedPads();
        if (_taken && _taken->pad &&
            std::none_of(pads.begin(), pads.end(), [&](const SeatedPad& pad) {
                return pad.joystick == _taken->pad->joystick;
            }))
            released();
        break;
    }
    default:
        break;
    }
}

// A refused bind leaves `_taken` empty, so the same button goes on waiting for another input.
void Rebind::takeKey(int keyCode) {
    const Button key(_buttons[_next], keyCode, 0, 0, 0, NO_DIRECTION, NO_BUTTON);
    if (bind(key, [&](Button& held) { return held._idKey == keyCode; }))
        _taken = Taken{keyCode, std::nullopt};
}

// Input from a pad without a seat is ignored. The mapping holds the pad's place in the list of
// seated pads, while clashes are matched by joystick handle.
void Rebind::takePad(const PadInput& input) {
    const auto& pads = seatedPads();
    const auto seated = std::find_if(pads.begin(), pads.end(), [&](const SeatedPad& listed) {
        return listed.joystick == input.joystick;
    });
    if (seated == pads.end())
        return;
    const int id = _buttons[_next];
    const int place = static_cast<int>(seated - pads.begin());
    const bool isButton = input.stick < 0;
    Button taken = isButton ? Button(id, NO_KEY, place, 0, 0, NO_DIRECTION, input.index)
                            : Button(id, NO_KEY, place, input.stick, input.index,
                                     static_cast<float>(input.side), NO_BUTTON);
    namePadAt(taken, place);
    const auto isIt = [&](Button& held) {
        if (isKey(held) || padJoystick(held) != input.joystick)
            return false;
        return isButton ? held._idButton == input.index
                        : held._idDirection != NO_DIRECTION && held._idStick == input.stick &&
                              held._idAxis == input.index &&
                              (held._idDirection > 0 ? 1 : -1) == input.side;
    };
    // Key 0 is no Allegro key code, so no key's release ends the hold.
    if (bind(taken, isIt))
        _taken = Taken{0, input};
}

// Works in two passes: first the chooser is asked about each other button that holds the input,
// then the mappings are changed, so a refusal leaves them all as they were. Example in REPLACE:
// jump is on A, fire on B, and B is pressed for jump; jump gets B, and with SWAP fire loses B and
// gets A.
bool Rebind::bind(const Button& input, const std::function<bool(Button& held)>& isIt) {
    Controller* rebound = pad();
    const int id = _buttons[_next];
    std::vector<std::pair<int, Clash>> clashes;
    for (int other = FIRST_PAD_BUTTON; other < MAX_BUTTONS; ++other) {
        Button* mapping = other == id ? nullptr : rebound->mapping(other);
        if (!mapping)
            continue;
        std::vector<Button> held = inputsOf(*mapping);
        if (std::none_of(held.begin(), held.end(), isIt))
            continue;
        const Clash choice = _chooser ? _chooser(*rebound, id, other) : Clash::SWAP;
        // If the chooser ended the rebind or the controller is gone, pad() no longer gives
        // `rebound`, which must not be used then.
        if (choice == Clash::REFUSE || pad() != rebound)
            return false;
        clashes.emplace_back(other, choice);
    }
    const auto sameKind = [&](Button& held) { return isKey(held) == isKey(input); };
    Button mapping = mappingOf(id);
    std::vector<Button> givenUp;
    // Keys and pad inputs are replaced apart: a new key leaves the pad inputs in place. In another
    // mode nothing is given up, so a swap just takes the input from the other button.
    if (_mode == Mode::REPLACE) {
        for (Button& held : inputsOf(mapping))
            if (sameKind(held) && !isIt(held))
                givenUp.push_back(held);
        removeInputsFrom(mapping, sameKind);
    }
    addInputTo(mapping, input);
    change(id, mapping);
    for (const auto& [other, choice] : clashes) {
        Button theirs = mappingOf(other);
        removeInputsFrom(theirs, isIt);
        if (choice == Clash::SWAP)
            for (const Button& held : givenUp)
                addInputTo(theirs, held);
        change(other, theirs);
    }
    return true;
}

Button Rebind::mappingOf(int id) {
    const Button* mapping = pad()->mapping(id);
    return mapping ? *mapping : Button(id, NO_KEY, 0, 0, 0, NO_DIRECTION, NO_BUTTON);
}

// Keeps a button's mapping at its first change only, so cancelling goes back to the state at the
// start rather than to a step between; null stands for a button that had none.
void Rebind::change(int id, const Button& mapping) {
    if (std::none_of(_before.begin(), _before.end(),
                     [&](const auto& kept) { return kept.first == id; })) {
        const Button* before = pad()->mapping(id);
        _before.emplace_back(id, before ? std::make_shared<Button>(*before) : nullptr);
    }
    auto changed = std::make_shared<Button>(mapping);
    changed->_isPressed = false;
    pad()->addButton(id, std::move(changed));
}

// Goes on at the release, so that one press cannot be taken for two buttons in a row.
void Rebind::released() {
    _taken.reset();
    if (++_next == _buttons.size())
        end(true);
}

// Without completion the kept mappings are put back, if the controller still exists. The handle is
// copied into `_ended` before it is cleared.
void Rebind::end(bool completed) {
    if (Controller* rebound = pad(); rebound && !completed)
        for (const auto& [id, mapping] : _before)
            rebound->addButton(id, mapping);
    _ended = Ended{_pad, completed};
    _pad = {};
    _buttons.clear();
    _before.clear();
    _taken.reset();
}

} // namespace zarvo
