#ifndef ZARVO_INPUT_H
#define ZARVO_INPUT_H

#include <zarvo/Controller.h>

#include <allegro5/allegro.h>

#include <array>
#include <vector>

namespace zarvo {

class Window;

// The input of one step of a game, from the library's events: keys, mouse buttons, the mouse and
// its wheel, and the pad buttons of each player through their mappings. For each key or button:
// whether it is down, and whether it was pressed or released since the step before. A press or a
// release shorter than a step is seen in exactly one step, and every query gives the same answer
// all through the step.
class Input {
public:
    // A stick direction counts as down once the stick is pushed this far to its side.
    static constexpr float STICK_DOWN = 0.5f;
    // Mouse buttons 1 (left) to MOUSE_BUTTONS.
    static constexpr int MOUSE_BUTTONS = 8;

    // Keys, by Allegro key code (ALLEGRO_KEY_...).
    bool keyDown(int key) const;
    bool keyPressed(int key) const;
    bool keyReleased(int key) const;
    // Any key at all: for "press a key", an idle time, a replay that any key stops.
    bool anyKeyDown() const;
    bool anyKeyPressed() const;
    // Mouse buttons: 1 left, 2 right, 3 middle.
    bool mouseDown(int button) const;
    bool mousePressed(int button) const;
    bool mouseReleased(int button) const;
    // The mouse in buffer pixels, inside the buffer, in whatever mode and factor the window has.
    int mouseX() const { return static_cast<int>(_mouseX); }
    int mouseY() const { return static_cast<int>(_mouseY); }
    // The wheel's notches since the step before: positive turned away from the user.
    int wheel() const { return _wheel; }

    // Pad button `id` of `pad`, through its mapping: down while any of its inputs is down (a
    // stick direction pushed STICK_DOWN or further); pressed when it went down since the step
    // before, released when it came up.
    bool down(Controller& pad, int id) const;
    bool pressed(Controller& pad, int id) const;
    bool released(Controller& pad, int id) const;
    // How far pad button `id` is pushed, 0 to 1: 1 for its key or joystick button down, and for a
    // stick direction the stick's reading on that side (a centred stick reads 0).
    float strength(Controller& pad, int id) const;
    // strength(positive) - strength(negative), from -1 to 1: a stick's two directions as one
    // axis, e.g. axis(pad, PAD_LEFT, PAD_RIGHT).
    float axis(Controller& pad, int negative, int positive) const;

    // A pad button's answers in one step, and a pad's: every pad button's, by slot.
    struct PadButtonState {
        bool down = false;
        bool pressed = false;
        bool released = false;
        float strength = 0.0f;
    };
    using PadState = std::array<PadButtonState, MAX_BUTTONS>;
    // The most pads a recorded session reads.
    static constexpr int HELD_PADS = 16;

    // For recording and replaying a session: from now on each pad answers from one state a step,
    // the pads numbered in the order the game first asks about them (padStates). With `fromLive`
    // (recording), a pad's state is taken from the live input when the step closes and when the
    // game first asks about it; otherwise (replaying) only setPadState sets it.
    void holdPadStates(bool fromLive);
    const std::vector<PadState>& padStates() const { return _padStates; }
    void setPadState(std::size_t pad, int button, const PadButtonState& state);
    // Replaying: what a key, a mouse button, the mouse and the wheel were in the step recorded.
    void setKey(int key, bool down, bool pressed, bool released);
    void setMouseButton(int button, bool down, bool pressed, bool released);
    void setMouse(int x, int y);
    void setWheel(int notches) { _wheel = notches; }

    // For the engine's frame. Takes one event of the keyboard, the mouse, the joysticks or the
    // display into the step being gathered.
    void take(const ALLEGRO_EVENT& event);
    // Ends the step being gathered: the queries answer for it from now on, the mouse mapped into
    // `window`'s buffer.
    void closeStep(const Window& window);
    // While muted, no key or button reads as down, pressed or released (the input is someone
    // else's: a rebind's); the states are still followed, so that they are right afterwards.
    void mute(bool muted) { _muted = muted; }

private:
    // A key or a button: its state now, and what the step being gathered and the last step closed
    // saw of it.
    struct Switch {
        bool now = false;
        bool pressedSoFar = false;
        bool releasedSoFar = false;
        // The last step closed: down at its end and at the end of the step before, and its edges.
        bool down = false;
        bool downBefore = false;
        bool pressed = false;
        bool released = false;

        void set(bool isDown);
        void close();
        // Down all through the last step closed.
        bool heldThrough() const { return downBefore && down && !released; }
    };
    // A joystick button (stick -1, side 0), or one side (-1, +1) of a stick's axis.
    struct PadSwitch {
        const ALLEGRO_JOYSTICK* joystick;
        int stick;
        int index;
        int side;
        Switch state;
    };
    struct AxisReading {
        const ALLEGRO_JOYSTICK* joystick;
        int stick;
        int axis;
        float value;
    };

    static void setSwitch(Switch& input, bool down, bool pressed, bool released);
    // A pad button's answers from the live input.
    bool liveDown(Controller& pad, int id) const;
    bool livePressed(Controller& pad, int id) const;
    bool liveReleased(Controller& pad, int id) const;
    float liveStrength(Controller& pad, int id) const;
    PadState liveState(Controller& pad) const;
    // Pad button `id`'s held state (holdPadStates), `pad` numbered when it is new.
    const PadButtonState& heldState(Controller& pad, int id) const;

    // The switches of pad button `id`'s inputs that are there: its key, its joystick button and
    // its stick direction.
    std::vector<const Switch*> switchesOf(Controller& pad, int id) const;
    // Whether one of a pad button's inputs had the edge `edgeOf` while no other of them was
    // held all through the step.
    static bool edge(const std::vector<const Switch*>& switches, bool Switch::*edgeOf);
    const Switch* padSwitch(const ALLEGRO_JOYSTICK* joystick, int stick, int index, int side) const;
    Switch& padSwitch(const ALLEGRO_JOYSTICK* joystick, int stick, int index, int side);
    void takeAxis(const ALLEGRO_JOYSTICK_EVENT& event);
    // Every key and mouse button up: the window lost the keyboard, and its key releases go
    // elsewhere.
    void releaseKeysAndButtons();
    // The inputs of pads no longer connected read as released.
    void releaseGonePads();

    std::array<Switch, ALLEGRO_KEY_MAX> _keys;
    std::array<Switch, MOUSE_BUTTONS + 1> _mouse; // by button number; 0 unused
    std::vector<PadSwitch> _padSwitches;
    std::vector<AxisReading> _axes;
    int _displayX = 0;
    int _displayY = 0;
    float _mouseX = 0;
    float _mouseY = 0;
    int _wheelSoFar = 0;
    int _wheel = 0;
    bool _muted = false;
    // Held pad states (holdPadStates): mutable, as a pad is numbered when first asked about.
    bool _padStatesHeld = false;
    bool _padStatesFromLive = false;
    mutable std::vector<Controller*> _padOwners;
    mutable std::vector<PadState> _padStates;
};

} // namespace zarvo

#endif
