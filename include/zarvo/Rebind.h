#ifndef ZARVO_REBIND_H
#define ZARVO_REBIND_H

#include <zarvo/Controller.h>

#include <allegro5/allegro.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zarvo {

// Maps pad buttons of a controller, one after the other, to the inputs the player presses next: a
// key, a joystick button or a stick direction, taken from the library's events while the game
// goes on (ZarvoGame::rebind). A tap however short is taken. Only a press made after the rebind
// started counts, so the key or button that opened it is never bound while it is held; each input
// taken is waited for to be released before the next button, and the rebind ends once the last
// one is released. Escape cancels it and gives every button its mapping back. Left and right
// modifier keys (LSHIFT and RSHIFT, LCTRL and RCTRL) are bound apart. A controller destroyed
// while it is rebound ends its rebind, cancelled, with nothing left to give back.
class Rebind {
public:
    // Starts mapping `buttons` of `pad`, in order; a rebind under way is cancelled first.
    void start(Controller& pad, std::vector<int> buttons);
    bool active() const { return pad() != nullptr; }
    // The controller being rebound, or null.
    Controller* pad() const { return _pad.get(); }
    // The pad button waiting for its input; PAD_UNDEFINED while the last input taken is waited for
    // to be released, or when no rebind runs.
    int button() const;
    // Takes one event of the keyboard or the joysticks.
    void take(const ALLEGRO_EVENT& event);
    // How a rebind ended: the controller it rebound (null when that was destroyed), and whether
    // it completed or was cancelled.
    struct End {
        Controller* pad;
        bool completed;
    };
    // Once after a rebind has ended: how.
    std::optional<End> takeEnd();

private:
    // A pad input: a joystick button (stick -1), or one side of a stick's axis.
    struct PadInput {
        const ALLEGRO_JOYSTICK* joystick;
        int stick;
        int index;
        int side;
        bool operator==(const PadInput& other) const {
            return joystick == other.joystick && stick == other.stick && index == other.index &&
                   side == other.side;
        }
    };
    // The input taken for the latest button, until it is released.
    struct Taken {
        int key = 0;
        std::optional<PadInput> pad;
    };

    void takeKey(int keyCode);
    void takePad(const PadInput& input);
    void released();
    void end(bool completed);
    // The side (-1, 0, +1) a stick's axis was last seen on.
    int& sideOf(const ALLEGRO_JOYSTICK* joystick, int stick, int axis);

    ControllerHandle _pad;
    std::vector<int> _buttons;
    std::size_t _next = 0;
    // Each button's mapping before the rebind, to give back on a cancel.
    std::vector<std::pair<int, std::shared_ptr<Button>>> _before;
    std::optional<Taken> _taken;
    std::vector<std::pair<PadInput, int>> _sides;
    // How the last rebind ended, its controller by its handle.
    struct Ended {
        ControllerHandle pad;
        bool completed;
    };
    std::optional<Ended> _ended;
};

} // namespace zarvo

#endif
