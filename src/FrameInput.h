#ifndef ZARVO_FRAMEINPUT_H
#define ZARVO_FRAMEINPUT_H

// The input of a game's steps as the engine makes it: gathered from the frame's events (the live
// input), or set step by step from a recording (a replay). A game sees it as Input only.

#include <zarvo/Controller.h>
#include <zarvo/Input.h>

#include <allegro5/allegro.h>

#include <array>
#include <map>
#include <vector>

namespace zarvo {

class Window;

class FrameInput final : public Input {
public:
    bool keyDown(int key) const override;
    bool keyPressed(int key) const override;
    bool keyReleased(int key) const override;
    bool anyKeyDown() const override;
    bool anyKeyPressed() const override;
    bool mouseDown(int button) const override;
    bool mousePressed(int button) const override;
    bool mouseReleased(int button) const override;
    int mouseX() const override { return static_cast<int>(_mouseX); }
    int mouseY() const override { return static_cast<int>(_mouseY); }
    int wheel() const override { return _wheel; }
    bool down(Controller& pad, int id) const override;
    bool pressed(Controller& pad, int id) const override;
    bool released(Controller& pad, int id) const override;
    float strength(Controller& pad, int id) const override;

    // A pad button's answers in one step, and a pad's: every pad button's, by slot.
    struct PadButtonState {
        bool down = false;
        bool pressed = false;
        bool released = false;
        float strength = 0.0f;
    };
    using PadState = std::array<PadButtonState, MAX_BUTTONS>;

    // For recording and replaying a session: from now on each pad answers from one state a step,
    // the pads numbered in the order the game first asks about them (padStates), each controller
    // by its handle: one destroyed keeps its number, and is read no more. With `fromLive`
    // (recording), a pad's state is taken from the live input when the step closes and when the
    // game first asks about it; otherwise (replaying) only setPadState sets it, and a pad it has
    // not set reads as nothing pressed.
    void holdPadStates(bool fromLive);
    // The held pads' numbers given at once: each of `pads`' its place in the list.
    void numberPads(const std::vector<Controller*>& pads);
    const std::map<int, PadState>& padStates() const { return _padStates; }
    void setPadState(int pad, int button, const PadButtonState& state);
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

    // The switches of pad button `id`'s inputs that are there: the keys, joystick buttons and
    // stick directions of its records.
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
    mutable std::vector<ControllerHandle> _padOwners;
    mutable std::map<int, PadState> _padStates;
};

} // namespace zarvo

#endif
