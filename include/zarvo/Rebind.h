#ifndef ZARVO_REBIND_H
#define ZARVO_REBIND_H

#include <zarvo/Controller.h>

#include <allegro5/allegro.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zarvo {

// Maps pad buttons of a controller, one after the other, to the inputs the player presses next: a
// key, a joystick button or a stick direction, taken from the library's events while the game
// goes on (ZarvoGame::rebind). A tap however short is taken. A key taken replaces the button's
// keys and keeps its pad inputs; a pad input taken replaces its pad inputs and keeps its keys; or,
// asked for, the input is added beside them. An input that another pad button of the same
// controller has is a clash, which the rebind's chooser settles. Only a press made after the
// rebind started counts, so the key or button that opened it is never bound while it is held;
// each input taken is waited for to be released before the next button, and the rebind ends once
// the last one is released. Escape cancels it and gives every button its mapping back. Left and
// right modifier keys (LSHIFT and RSHIFT, LCTRL and RCTRL) are bound apart. A controller destroyed
// while it is rebound ends its rebind, cancelled, with nothing left to give back.
class Rebind {
public:
    // What an input taken does to the button's inputs of its kind (its keys, or its pad inputs).
    enum class Mode { REPLACE, ADD };
    // What becomes of an input taken for one button that another button has: SWAP, the other
    // loses it and takes the inputs of that kind that this button gives up (none when adding);
    // TAKE_AWAY, the other loses it; REFUSE, nothing changes and the button waits for another
    // input.
    enum class Clash { SWAP, TAKE_AWAY, REFUSE };
    // Chooses for an input taken for pad button `button` of `pad` that pad button `other` has.
    // It answers only: it starts no rebind and destroys no controller.
    using ClashChooser = std::function<Clash(Controller& pad, int button, int other)>;

    // Starts mapping `buttons` of `pad`, in order; a rebind under way is cancelled first. Without
    // a chooser, clashes swap.
    void start(Controller& pad, std::vector<int> buttons, Mode mode = Mode::REPLACE,
               ClashChooser chooser = nullptr);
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
    // Binds `input`, a record of one input (see Button), to the button waiting for one; `isIt`
    // tells it among a mapping's inputs. False when a clash refused it.
    bool bind(const Button& input, const std::function<bool(Button& held)>& isIt);
    // Installs `mapping` for pad button `id`, the button's mapping before kept for a cancel.
    void change(int id, const Button& mapping);
    // A copy of pad button `id`'s mapping, to be changed.
    Button mappingOf(int id);
    void released();
    void end(bool completed);
    // The side (-1, 0, +1) a stick's axis was last seen on.
    int& sideOf(const ALLEGRO_JOYSTICK* joystick, int stick, int axis);

    ControllerHandle _pad;
    std::vector<int> _buttons;
    std::size_t _next = 0;
    Mode _mode = Mode::REPLACE;
    ClashChooser _chooser;
    // The mapping before the rebind of each button it has changed (a clash may change one that
    // is not rebound), to give back on a cancel.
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
