#ifndef ZARVO_ZARVOENGINE_H
#define ZARVO_ZARVOENGINE_H

#include <zarvo/Controller.h>
#include <zarvo/Input.h>
#include <zarvo/Rebind.h>
#include <zarvo/Window.h>

#include <allegro5/allegro.h>

#include <memory>
#include <optional>
#include <vector>

namespace zarvo {

class FrameInput;
struct Settings;

// The base of every game: drives init, then update and render once per frame-timer tick until
// the quit flag is set, then done; and counts the frames per second.
class ZarvoEngine {
public:
    ZarvoEngine();
    virtual ~ZarvoEngine();
    ZarvoEngine(const ZarvoEngine&) = delete;
    ZarvoEngine& operator=(const ZarvoEngine&) = delete;

    virtual int init() = 0;
    virtual int done() = 0;
    virtual void update() = 0;
    virtual void render() = 0;

    // 0 on success, 1 when init failed, 3 when done failed.
    int run();
    int getFramerate() const { return _nbFps; }
    // Creates the event queue and starts a timer ticking `framerate` times a second into it.
    void setFramerate(int framerate);
    void pollFramerate();
    ALLEGRO_EVENT_QUEUE* eventQueue() { return _eventQueue; }

    // The usual start of a game's init: the window as `settings` say (Window::init), titled
    // `title` and kept in front of other windows only while fullscreen, then the frame timer at 60
    // ticks a second (setFramerate). 0 on success; 1 when the window could not be made (the
    // engine's line says why, while its lines are on).
    int startWindow(const char* title, const Settings& settings);

    // For a game that keeps this loop and waits by itself: waits for the next tick of the frame
    // timer, then takes what the keyboard, the mouse and the pads did meanwhile into input() as
    // one step. (A ZarvoGame waits for its frames by itself.)
    void waitForFrame();
    // The input of the current step (see Input): taken by ZarvoGame before each step, or by
    // waitForFrame; a recording's while a ZarvoGame replays one.
    const Input& input() const { return *_stepInput; }
    // input().keyPressed(keyCode) and input().pressed(pad, id).
    bool keyPressed(int keyCode) const { return input().keyPressed(keyCode); }
    bool buttonPressed(Controller& pad, int id) const { return input().pressed(pad, id); }

    // Maps `buttons` of `pad`, in order, to the inputs the player presses next (see Rebind) while
    // the frames go on: the game draws its own prompt meanwhile (rebinding, rebindButton). Until
    // the rebind has ended and its last input is released, input() reads as nothing pressed,
    // so no input given to the rebind acts on the game. When it ends, rebindEnded is called.
    // While a ZarvoGame replays a recording, no rebind runs: rebinding() reads as recorded.
    void rebind(Controller& pad, std::vector<int> buttons);
    bool rebinding() const { return _replayedRebinding ? *_replayedRebinding : _rebind.active(); }
    // The pad being rebound (null when none) and the button whose input it waits for
    // (PAD_UNDEFINED while an input taken is waited for to be released).
    Controller* rebindPad() const { return _rebind.pad(); }
    int rebindButton() const { return _rebind.button(); }
    // Called once a rebind has ended: `completed` is false when it was cancelled with Escape. A
    // rebind whose controller is destroyed ends without this call: there is no pad to name.
    virtual void rebindEnded(Controller& /*pad*/, bool /*completed*/) {}

protected:
    bool _quit;
    bool _redraw = false;
    float _prevTime = 0;
    float _restTime = 0;
    float _currentTime = 0;
    float _deltaTime = 0;
    std::shared_ptr<Window> _window;
    ALLEGRO_MOUSE_STATE _mouseState{};
    ALLEGRO_EVENT _event{};
    Controller _input;
    ALLEGRO_EVENT_QUEUE* _eventQueue = nullptr;
    float _framerate = 0;
    int _nbFrame = 0;
    int _nbFps = 0;
    double _gameTime = 0;
    double _oldTime = 0;
    ALLEGRO_TIMER* _framerateTimer = nullptr;
    // While a replay runs: whether a rebind is under way, as recorded (readStepsFrom).
    std::optional<bool> _replayedRebinding;

    // The stages of run, which the engine-owned frame (ZarvoGame::run) shares: init, then the
    // loop, then the shutdown with run's last line (0, or 3 when done failed).
    int initZarvoEngine();
    int loopZarvoEngine();
    int finishZarvoEngine();

    // What the events taken since the last call held beside the input: the frame timer's ticks,
    // and whether the window's close button was pressed.
    struct Gathered {
        int ticks = 0;
        bool closeAsked = false;
    };
    // Takes the events of the frame queue, which from the first call on also receives the
    // display's, the keyboard's, the mouse's and the joysticks' events: with `waitForTick`, waits
    // for the next tick first. Input events go to the rebind under way and to the input.
    Gathered gatherEvents(bool waitForTick);
    // Ends the input's step: the queries of input() answer for the events taken so far.
    void closeInputStep();
    // The live input, whatever the steps read.
    FrameInput& liveInput() { return *_frameInput; }
    // What the steps read from now on: `input`, or the live input (null). While replaying,
    // `rebinding` is engaged, and rebinding() reads it (_replayedRebinding).
    void readStepsFrom(const Input* input, std::optional<bool> rebinding);
    // The input of the next step is muted: the last one's edges were someone else's (the key
    // that stopped a replay).
    void muteNextStep() { _stepInputElsewhere = true; }

private:
    int doneZarvoEngine();
    void take(const ALLEGRO_EVENT& event, Gathered& gathered);

    // Filled by gatherEvents only: a game that waits by itself (the demo) takes nothing.
    std::unique_ptr<FrameInput> _frameInput;
    const Input* _stepInput;
    Rebind _rebind;
    bool _listening = false;
    // The input's last step was someone else's (a rebind that has ended since, or the key that
    // stopped a replay): its edges are not the game's.
    bool _stepInputElsewhere = false;
};

} // namespace zarvo

#endif
