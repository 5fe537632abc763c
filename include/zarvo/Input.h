#ifndef ZARVO_INPUT_H
#define ZARVO_INPUT_H

#include <zarvo/Controller.h>

namespace zarvo {

// The input of one step of a game, from the library's events: keys, mouse buttons, the mouse and
// its wheel, and the pad buttons of each player through their mappings. For each key or button:
// whether it is down, and whether it was pressed or released since the step before. A press or a
// release shorter than a step is seen in exactly one step, and every query gives the same answer
// all through the step. The engine fills it; a game reads it.
class Input {
public:
    // A stick direction counts as down once the stick is pushed this far to its side.
    static constexpr float STICK_DOWN = 0.5f;
    // Mouse buttons 1 (left) to MOUSE_BUTTONS.
    static constexpr int MOUSE_BUTTONS = 8;

    virtual ~Input() = default;

    // Keys, by Allegro key code (ALLEGRO_KEY_...).
    virtual bool keyDown(int key) const = 0;
    virtual bool keyPressed(int key) const = 0;
    virtual bool keyReleased(int key) const = 0;
    // Any key at all: for "press a key", an idle time, a replay that any key stops.
    virtual bool anyKeyDown() const = 0;
    virtual bool anyKeyPressed() const = 0;
    // Mouse buttons: 1 left, 2 right, 3 middle.
    virtual bool mouseDown(int button) const = 0;
    virtual bool mousePressed(int button) const = 0;
    virtual bool mouseReleased(int button) const = 0;
    // The mouse in buffer pixels, inside the buffer, in whatever mode and factor the window has.
    virtual int mouseX() const = 0;
    virtual int mouseY() const = 0;
    // The wheel's notches since the step before: positive turned away from the user.
    virtual int wheel() const = 0;

    // Pad button `id` of `pad`, through its mapping: down while any of its inputs is down (a
    // stick direction pushed STICK_DOWN or further); pressed when it went down since the step
    // before, released when it came up.
    virtual bool down(Controller& pad, int id) const = 0;
    virtual bool pressed(Controller& pad, int id) const = 0;
    virtual bool released(Controller& pad, int id) const = 0;
    // How far pad button `id` is pushed, 0 to 1: 1 for its key or joystick button down, and for a
    // stick direction the stick's reading on that side (a centred stick reads 0).
    virtual float strength(Controller& pad, int id) const = 0;
    // strength(positive) - strength(negative), from -1 to 1: a stick's two directions as one
    // axis, e.g. axis(pad, PAD_LEFT, PAD_RIGHT).
    float axis(Controller& pad, int negative, int positive) const {
        return strength(pad, positive) - strength(pad, negative);
    }

protected:
    Input() = default;
    Input(const Input&) = default;
    Input& operator=(const Input&) = default;
};

} // namespace zarvo

#endif
