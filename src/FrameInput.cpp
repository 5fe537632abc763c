// The input of one step of a game, gathered from the library's events between two steps.
#include "FrameInput.h"

#include "Pads.h"
#include <zarvo/Window.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zarvo {

// Only a change of state marks an edge, so a repeated report of the same state adds nothing. The
// marks add up until close, so a tap shorter than a step is not lost.
void FrameInput::Switch::set(bool isDown) {
    if (isDown == now)
        return;
    now = isDown;
    (isDown ? pressedSoFar : releasedSoFar) = true;
}

// Turns what was gathered since the last step into the answers for the next one. A key pressed and
// let go between two steps ends with down false but both pressed and released true.
void FrameInput::Switch::close() {
    // This must come before down is overwritten, or the state of the previous step is gone.
    downBefore = down;
    down = now;
    pressed = pressedSoFar;
    released = releasedSoFar;
    pressedSoFar = releasedSoFar = false;
}

// Key codes index _keys directly, so code 0 and codes from ALLEGRO_KEY_MAX up answer false, as
// does every key while the input is muted.
bool FrameInput::keyDown(int key) const {
    return !_muted && key > 0 && key < ALLEGRO_KEY_MAX && _keys[key].down;
}

bool FrameInput::keyPressed(int key) const {
    return !_muted && key > 0 && key < ALLEGRO_KEY_MAX && _keys[key].pressed;
}

bool FrameInput::keyReleased(int key) const {
    return !_muted && key > 0 && key < ALLEGRO_KEY_MAX && _keys[key].released;
}

// The search skips entry 0, the code that keyDown refuses too, so both agree on what counts as a
// key.
bool FrameInput::anyKeyDown() const {
    return !_muted && std::any_of(std::begin(_keys) + 1, std::end(_keys),
                                  [](const Switch& key) { return key.down; });
}

bool FrameInput::anyKeyPressed() const {
    return !_muted && std::any_of(std::begin(_keys) + 1, std::end(_keys),
                                  [](const Switch& key) { return key.pressed; });
}

// Allegro counts mouse buttons from 1, so MOUSE_BUTTONS itself is a valid index here.
bool FrameInput::mouseDown(int button) const {
    return !_muted && button > 0 && button <= MOUSE_BUTTONS && _mouse[button].down;
}

bool FrameInput::mousePressed(int button) const {
    return !_muted && button > 0 && button <= MOUSE_BUTTONS && _mouse[button].pressed;
}

bool FrameInput::mouseReleased(int button) const {
    return !_muted && button > 0 && button <= MOUSE_BUTTONS && _mouse[button].released;
}

// Gathers the switches behind every input of the pad button; a muted input or an empty slot gives
// none. The pointers reach into _keys and _padSwitches, so the callers use them at once and keep
// none.
std::vector<const FrameInput::Switch*> FrameInput::switchesOf(Controller& pad, int id) const {
    std::vector<const Switch*> switches;
    Button* mapping = _muted ? nullptr : pad.mapping(id);
    if (!mapping)
        return switches;
    for (Button* record : mapping->records()) {
        if (record->_idKey > 0 && record->_idKey < ALLEGRO_KEY_MAX)
            switches.push_back(&_keys[record->_idKey]);
        const ALLEGRO_JOYSTICK* joystick = record->readsPad() ? padJoystick(*record) : nullptr;
        // The record's key has been taken by now, so a mapping whose pad is not connected still
        // answers to its keys.
        if (!joystick)
            continue;
        // A button that has not sent an event yet has no switch; it is left out, which counts as
        // up.
        if (record->_idButton >= 0)
            if (const Switch* button = padSwitch(joystick, -1, record->_idButton, 0))
                switches.push_back(button);
        if (record->_idDirection != NO_DIRECTION)
            if (const Switch* side = padSwitch(joystick, record->_idStick, record->_idAxis,
                                               record->_idDirection > 0 ? 1 : -1))
                switches.push_back(side);
    }
    return switches;
}

// Once pad states are held, down, pressed, released and strength all answer from the table; before
// that, each is worked out from the switches on every call.
bool FrameInput::down(Controller& pad, int id) const {
    return _padStatesHeld ? heldState(pad, id).down : liveDown(pad, id);
}

bool FrameInput::pressed(Controller& pad, int id) const {
    return _padStatesHeld ? heldState(pad, id).pressed : livePressed(pad, id);
}

bool FrameInput::released(Controller& pad, int id) const {
    return _padStatesHeld ? heldState(pad, id).released : liveReleased(pad, id);
}

float FrameInput::strength(Controller& pad, int id) const {
    return _padStatesHeld ? heldState(pad, id).strength : liveStrength(pad, id);
}

FrameInput::PadState FrameInput::liveState(Controller& pad) const {
    PadState state;
    for (int id = FIRST_PAD_BUTTON; id < MAX_BUTTONS; ++id)
        state[id] = {liveDown(pad, id), livePressed(pad, id), liveReleased(pad, id),
                     liveStrength(pad, id)};
    return state;
}

// A controller's place in _padOwners is its number in _padStates. One that is not listed yet is
// added at the end on its first question: with two known, it becomes number 2.
const FrameInput::PadButtonState& FrameInput::heldState(Controller& pad, int id) const {
    static const PadButtonState none;
    if (id < FIRST_PAD_BUTTON || id >= MAX_BUTTONS)
        return none;
    auto owner = std::find_if(_padOwners.begin(), _padOwners.end(),
                              [&](const ControllerHandle& held) { return held.get() == &pad; });
    // The number is worked out before the push below, which may invalidate the iterator; for an
    // unknown controller it equals the old size, exactly the place it is about to get.
    const int number = static_cast<int>(owner - _padOwners.begin());
    if (owner == _padOwners.end()) {
        _padOwners.push_back(pad.handle());
        // A controller first asked about between two calls of closeStep gets its state now instead
        // of waiting for the next one. When the states are not live, whatever setPadState stored
        // under this number answers.
        if (_padStatesFromLive)
            _padStates[number] = liveState(pad);
    }
    return _padStates[number][id];
}

void FrameInput::holdPadStates(bool fromLive) {
    _padStatesHeld = true;
    _padStatesFromLive = fromLive;
}

// The order of `pads` sets the numbers, from 0 up. The stored states are not cleared, so a state
// under number 1 now answers for the second controller given.
void FrameInput::numberPads(const std::vector<Controller*>& pads) {
    _padOwners.clear();
    for (Controller* pad : pads)
        _padOwners.push_back(pad->handle());
}

// There is no upper limit on the pad number, so a state may be set before the controller of that
// number is known.
void FrameInput::setPadState(int pad, int button, const PadButtonState& state) {
    if (pad >= 0 && button >= FIRST_PAD_BUTTON && button < MAX_BUTTONS)
        _padStates[pad][button] = state;
}

// Writes the finished step directly, with the edges as given instead of found from changes.
// Setting `now` as well keeps the next close from bringing back an older state, and lets the next
// event be compared with this one.
void FrameInput::setSwitch(Switch& input, bool down, bool pressed, bool released) {
    input.downBefore = input.down;
    input.now = input.down = down;
    input.pressed = pressed;
    input.released = released;
}

void FrameInput::setKey(int key, bool down, bool pressed, bool released) {
    if (key > 0 && key < ALLEGRO_KEY_MAX)
        setSwitch(_keys[key], down, pressed, released);
}

void FrameInput::setMouseButton(int button, bool down, bool pressed, bool released) {
    if (button > 0 && button <= MOUSE_BUTTONS)
        setSwitch(_mouse[button], down, pressed, released);
}

// These are buffer coordinates already; the next closeStep overwrites them with the last display
// position.
void FrameInput::setMouse(int x, int y) {
    _mouseX = static_cast<float>(x);
    _mouseY = static_cast<float>(y);
}

bool FrameInput::liveDown(Controller& pad, int id) const {
    const auto switches = switchesOf(pad, id);
    return std::any_of(switches.begin(), switches.end(), [](const Switch* s) { return s->down; });
}

// A key held while the pad's button is tapped keeps the pad button down throughout: no edge.
bool FrameInput::edge(const std::vector<const Switch*>& switches, bool Switch::*edgeOf) {
    // An input's edge counts only when no other input of the mapping was held through the step. A
    // mapping of one input therefore reports its switch's edge as it is. The member pointer lets
    // one loop serve both presses and releases.
    for (const auto* input : switches) {
        const bool otherHeld =
            std::any_of(switches.begin(), switches.end(),
                        [&](const auto* other) { return other != input && other->heldThrough(); });
        if (input->*edgeOf && !otherHeld)
            return true;
    }
    return false;
}

bool FrameInput::livePressed(Controller& pad, int id) const {
    return edge(switchesOf(pad, id), &Switch::pressed);
}

bool FrameInput::liveReleased(Controller& pad, int id) const {
    return edge(switchesOf(pad, id), &Switch::released);
}

// The strongest input wins: a key or button that is down gives 1, an axis its reading towards the
// mapped side. For direction -1, a reading of -0.6 gives 0.6, while +0.4 gives -0.4 and loses to
// the 0 it starts from.
float FrameInput::liveStrength(Controller& pad, int id) const {
    Button* mapping = _muted ? nullptr : pad.mapping(id);
    if (!mapping)
        return 0.0f;
    float strength = 0.0f;
    for (Button* record : mapping->records()) {
        if (record->_idKey > 0 && record->_idKey < ALLEGRO_KEY_MAX && _keys[record->_idKey].down)
            strength = 1.0f;
        const ALLEGRO_JOYSTICK* joystick = record->readsPad() ? padJoystick(*record) : nullptr;
        if (!joystick)
            continue;
        if (const Switch* button = padSwitch(joystick, -1, record->_idButton, 0);
            record->_idButton >= 0 && button && button->down)
            strength = 1.0f;
        // The reading counts even when it is short of STICK_DOWN, so the strength can be above 0
        // while the pad button is not down. An axis that has sent no event has no reading and adds
        // nothing.
        if (record->_idDirection != NO_DIRECTION)
            for (const AxisReading& reading : _axes)
                if (reading.joystick == joystick && reading.stick == record->_idStick &&
                    reading.axis == record->_idAxis)
                    strength = std::max(strength,
                                        std::copysign(1.0f, record->_idDirection) * reading.value);
    }
    return std::clamp(strength, 0.0f, 1.0f);
}

// Stick -1 with side 0 marks a pad button, while an axis has a switch for each side, -1 and +1.
// Button 1 and axis 1 of a stick therefore never share a switch.
const FrameInput::Switch* FrameInput::padSwitch(const ALLEGRO_JOYSTICK* joystick, int stick,
                                                int index, int side) const {
    for (const PadSwitch& input : _padSwitches)
        if (input.joystick == joystick && input.stick == stick && input.index == index &&
            input.side == side)
            return &input.state;
    return nullptr;
}

FrameInput::Switch& FrameInput::padSwitch(const ALLEGRO_JOYSTICK* joystick, int stick, int index,
                                          int side) {
    // The cast is sound because this overload runs only on an object that is not const. A switch
    // not found is added as up, so its first event can already make an edge.
    if (const Switch* known = std::as_const(*this).padSwitch(joystick, stick, index, side))
        return const_cast<Switch&>(*known);
    _padSwitches.push_back({joystick, stick, index, side, {}});
    return _padSwitches.back().state;
}

// Switches, wheel and mouse position only collect here; the answers about them change at
// closeStep. Axis readings are the exception and count at once.
void FrameInput::take(const ALLEGRO_EVENT& event) {
    switch (event.type) {
    case ALLEGRO_EVENT_KEY_DOWN:
    case ALLEGRO_EVENT_KEY_UP:
        if (event.keyboard.keycode > 0 && event.keyboard.keycode < ALLEGRO_KEY_MAX)
            _keys[event.keyboard.keycode].set(event.type == ALLEGRO_EVENT_KEY_DOWN);
        break;
    case ALLEGRO_EVENT_MOUSE_BUTTON_DOWN:
    case ALLEGRO_EVENT_MOUSE_BUTTON_UP:
        if (event.mouse.button >= 1 && event.mouse.button <= MOUSE_BUTTONS)
            _mouse[event.mouse.button].set(event.type == ALLEGRO_EVENT_MOUSE_BUTTON_DOWN);
        // The position is taken even from a button beyond MOUSE_BUTTONS, whose press itself is
        // ignored.
        _displayX = event.mouse.x;
        _displayY = event.mouse.y;
        break;
    case ALLEGRO_EVENT_MOUSE_AXES:
    case ALLEGRO_EVENT_MOUSE_WARPED:
        // dz is the movement since the last event, so it is added up: two notches up in one step
        // give 2, one up and one down give 0.
        _wheelSoFar += event.mouse.dz;
        [[fallthrough]];
    case ALLEGRO_EVENT_MOUSE_ENTER_DISPLAY:
        _displayX = event.mouse.x;
        _displayY = event.mouse.y;
        break;
    case ALLEGRO_EVENT_JOYSTICK_BUTTON_DOWN:
    case ALLEGRO_EVENT_JOYSTICK_BUTTON_UP:
        padSwitch(event.joystick.id, -1, event.joystick.button, 0)
            .set(event.type == ALLEGRO_EVENT_JOYSTICK_BUTTON_DOWN);
        break;
    case ALLEGRO_EVENT_JOYSTICK_AXIS:
        takeAxis(event.joystick);
        break;
    case ALLEGRO_EVENT_JOYSTICK_CONFIGURATION:
        releaseGonePads();
        break;
    case ALLEGRO_EVENT_DISPLAY_SWITCH_OUT:
        // Once the window has lost the focus, the release of a held key goes elsewhere, and the
        // key would stay down here. Pad switches are left as they are.
        releaseKeysAndButtons();
        break;
    default:
        break;
    }
}

void FrameInput::takeAxis(const ALLEGRO_JOYSTICK_EVENT& event) {
    const float value = std::fabs(event.pos) < CENTRED_AXIS_LIMIT ? 0.0f : event.pos;
    const auto reading = std::find_if(_axes.begin(), _axes.end(), [&](const AxisReading& known) {
        return known.joystick == event.id && known.stick == event.stick && known.axis == event.axis;
    });
    if (reading == _axes.end())
        _axes.push_back({event.id, event.stick, event.axis, value});
    else
        reading->value = value;
    // Both sides are set on every event, so a stick thrown from -1.0 to +1.0 in one event lets go
    // of one side and presses the other. A reading of exactly STICK_DOWN counts as down.
    padSwitch(event.id, event.stick, event.axis, -1).set(value <= -STICK_DOWN);
    padSwitch(event.id, event.stick, event.axis, +1).set(value >= STICK_DOWN);
}

void FrameInput::releaseKeysAndButtons() {
    // set marks an edge only on those that were down, so just these show as released in the next
    // step.
    for (Switch& key : _keys)
        key.set(false);
    for (Switch& button : _mouse)
        button.set(false);
}

void FrameInput::releaseGonePads() {
    const std::vector<SeatedPad>& pads = seatedPads();
    const auto gone = [&](const ALLEGRO_JOYSTICK* joystick) {
        return std::none_of(pads.begin(), pads.end(),
                            [&](const SeatedPad& pad) { return pad.joystick == joystick; });
    };
    // The switches of a lost pad are let go but stay in the list, so the next step still sees the
    // release. Its axis readings are erased below, or a stick held at that moment would keep its
    // strength.
    for (PadSwitch& input : _padSwitches)
        if (gone(input.joystick))
            input.state.set(false);
    _axes.erase(std::remove_if(_axes.begin(), _axes.end(),
                               [&](const AxisReading& reading) { return gone(reading.joystick); }),
                _axes.end());
}

// Belongs after the events of a step have been taken and before the game asks about them. A second
// call without new events clears every edge and the wheel.
void FrameInput::closeStep(const Window& window) {
    for (Switch& key : _keys)
        key.close();
    for (Switch& button : _mouse)
        button.close();
    for (PadSwitch& input : _padSwitches)
        input.state.close();
    // The position is converted once per step, from the last event's place, however many mouse
    // events came in.
    window.toBuffer(_displayX, _displayY, _mouseX, _mouseY);
    _wheel = _wheelSoFar;
    _wheelSoFar = 0;
    // This has to follow the closing above, because liveState reads the closed switches. The
    // handle of a controller that is gone is skipped but keeps its place, so the numbers of the
    // others do not shift.
    if (_padStatesFromLive)
        for (std::size_t number = 0; number < _padOwners.size(); ++number)
            if (Controller* owner = _padOwners[number].get())
                _padStates[static_cast<int>(number)] = liveState(*owner);
}

} // namespace zarvo
