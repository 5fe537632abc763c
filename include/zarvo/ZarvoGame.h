#ifndef ZARVO_ZARVOGAME_H
#define ZARVO_ZARVOGAME_H

#include <zarvo/Controller.h>
#include <zarvo/GameState.h>
#include <zarvo/Input.h>
#include <zarvo/Rebind.h>
#include <zarvo/Window.h>

#include <allegro5/allegro.h>
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zarvo {

class FrameInput;
class NetplayDriver;
class Session;
struct Settings;

// What the steps of a game played by two peers read (ZarvoGame::setUpNetplay), and how it is
// played.
struct NetplaySetup {
    // The input delay a netplay game has unless it chooses another: measured, see
    // docs/performance.md.
    static constexpr int DEFAULT_INPUT_DELAY = 2;
    static constexpr int MOST_INPUT_DELAY = 4;

    // Each player's controller, the host's player first. A step reads each player's pad buttons
    // as that player's peer gave them.
    std::vector<Controller*> pads;
    // The keys the steps act on (Allegro key codes, at most 16), as either peer gives them: a key
    // pressed on either is pressed. No other key, and no mouse, reaches a netplay step.
    std::vector<int> keys;
    // The steps between the local player's input and the step that reads it, 0 to
    // MOST_INPUT_DELAY: each step waited is one that the peer's input has to arrive in.
    int inputDelay = DEFAULT_INPUT_DELAY;
    // A peer not heard from for this long is lost (peerLost).
    double silentSeconds = 3;
};

// The base of a game. The engine runs the frame for it: it takes the events of the frame timer,
// the window, the keyboard, the mouse and the pads; calls step at a fixed step, after taking that
// step's input (input()); and draw once per frame shown. After a stall (a slow frame, a debugger)
// it catches up at most MAX_CATCH_UP steps and goes on from now. The window's close button asks
// closeRequested. A game implements init (which calls startWindow), step, draw and done; run
// plays it: init, the frames, then done.
//
// A session can be recorded into a file and replayed from it (docs/engine.md, "Record and
// replay"): the recording holds what the steps read (each step's input, the seeds of seedRandom)
// and the game's start (sessionValue), so its replay gives the same steps on every platform,
// however fast the machine.
class ZarvoGame {
public:
    ZarvoGame();
    virtual ~ZarvoGame();
    ZarvoGame(const ZarvoGame&) = delete;
    ZarvoGame& operator=(const ZarvoGame&) = delete;

    // The steps a second.
    static constexpr int STEPS_PER_SECOND = 60;
    // The most steps a frame runs: a game behind by more drops the rest.
    static constexpr int MAX_CATCH_UP = 5;

    // Plays the game: init, the frames until quit, then done; the window and the library's
    // objects are released before run returns. 0 on success, 1 when init failed (or made no
    // window), 3 when done failed, 4 when a step was found not deterministic: by the sync test,
    // or as the two peers of a netplay game disagreed on a state (a desync).
    // In a browser the browser calls each frame: run does not return, and the page learns the
    // status when the game ends.
    int run();

    // Before run: the session is recorded as it goes, as a recording of `game` (the game's own
    // name, which a replay checks), into `file` with ".part" added to its name; that file takes
    // the name `file` when the game ends, so a start that fails or a session cut short leaves
    // `file` as it was. false, with sessionError, when that file cannot be written or the game
    // has started: then the session is as it was.
    bool recordTo(const std::string& file, const std::string& game);
    // Before run: the session replays `file`, a recording of `game`, in place of live input,
    // until the recording ends or a key is pressed (replayEnded). false, with sessionError, when
    // `file` is no such recording: then the session is as it was.
    bool replayFrom(const std::string& file, const std::string& game);
    // Why the last of these failed, in a few words; or, after run, why the recording could not
    // be written whole, or that the recording replayed was cut short (its replay ended where
    // that session ended).
    const std::string& sessionError() const { return _sessionError; }

    // Before run: each step is checked to be deterministic. After each step the engine puts the
    // game back as it was `depth` steps before (saveState, loadState, and the engine's own part:
    // the step count and random's generators) and runs those steps again with the input they
    // had, comparing the states step by step. The first step that gives another state is named
    // in one line ("sync test: step N ...") and ends the game: run then gives 4. The steps run
    // again play no sound and start no rebind; no rebind runs during a sync test. false, with
    // sessionError, for a depth other than 1 to 8, or with a session recorded or replayed (or
    // the other way round).
    bool syncTest(int depth = 4);
    // Whether a step gave another state when run again.
    bool syncTestFailed() const { return _syncTestFailed; }

    // Before run, with the netplay part (ZarvoEngine::netplay): the game is played by two peers
    // over UDP (docs/engine.md, "Two players online"). hostNetplay waits on `port` for a peer
    // that plays `game` at `version`; joinNetplay joins the host at `address`:`port`. Each
    // returns once the two have agreed to play, false with sessionError when that failed or
    // was refused. In a netplay game a replay (replayFrom) stands in for the local player;
    // a recording (recordTo) records both players. In a browser netplay fails: a page has no UDP.
    bool hostNetplay(int port, const std::string& game, const std::string& version);
    bool joinNetplay(const std::string& address, int port, const std::string& game,
                     const std::string& version);
    // This peer's player in a netplay game: 0 for the host's, 1 for the joiner's; -1 offline.
    int localPlayer() const { return _localPlayer; }

protected:
    // Makes the window and whatever the game needs before its first step: 0 to go on. It calls
    // startWindow.
    virtual int init() = 0;
    // One step of the game, `seconds` long (stepSeconds()): input() holds what the player did
    // since the step before.
    virtual void step(double seconds) = 0;
    // Draws the game into the buffer (in buffer pixels); the engine shows it afterwards.
    virtual void draw() = 0;
    // After the last frame, the window already gone: 0 on success.
    virtual int done() = 0;
    // The window's close button was pressed: true (the default) ends the game, as quit does.
    virtual bool closeRequested() { return true; }
    // The game's state for the sync test: everything its steps change, written into `state`
    // (see GameState) in the order loadState reads it. false (as by default) for a game that
    // keeps none: a sync test then ends at the first step.
    virtual bool saveState(GameState& /*state*/) const { return false; }
    // Puts the game back as `state`, made by saveState, says.
    virtual void loadState(GameState& /*state*/) {}

    // The game ends after this step (or frame): no step follows, then done is called. In a
    // netplay game both peers end after the same step.
    void quit() { _quit = true; }

    // In init, in a netplay game: what its steps read, and how it is played. run fails without
    // it.
    void setUpNetplay(NetplaySetup setup);
    // The peer of a netplay game was lost: silent for NetplaySetup::silentSeconds, or gone. true
    // to play on alone, the peer's player idle from its last input on; false (the default) ends
    // the game.
    virtual bool peerLost() { return false; }

    // The usual start of init: the window as `settings` say (Window::init), titled `title` and
    // kept in front of other windows only while fullscreen. 0 on success; 1 when the window
    // could not be made (window().failure() says why), or a window was made already.
    int startWindow(const char* title, const Settings& settings);
    Window& window() { return _window; }

    // The input of the current step (see Input); a recording's while a replay runs.
    const Input& input() const { return *_stepInput; }
    // The steps run so far, the length of one, and the game's time: the steps times the step's
    // length.
    long long steps() const { return _steps; }
    static constexpr double stepSeconds() { return 1.0 / STEPS_PER_SECOND; }
    double time() const { return _steps * stepSeconds(); }
    // The steps a frame had to drop after a stall, all told.
    long long stepsDropped() const { return _stepsDropped; }
    // Whether the step running is one the sync test runs again: what it does beside the game's
    // state (a line printed, a file written) it did the first time. Its sound the engine holds.
    bool steppingAgain() const { return _steppingAgain; }

    // Maps `buttons` of `pad`, in order, to the inputs the player presses next (see Rebind) while
    // the frames go on: the game draws its own prompt meanwhile (rebinding, rebindButton). Until
    // the rebind has ended and its last input is released, input() reads as nothing pressed,
    // so no input given to the rebind acts on the game. When it ends, rebindEnded is called.
    // While a replay runs, no rebind runs: rebinding() reads as recorded. An input taken replaces
    // the button's inputs of its kind, or with Rebind::Mode::ADD is added beside them; an input
    // that another button of `pad` has is a clash, which rebindClash settles.
    void rebind(Controller& pad, std::vector<int> buttons,
                Rebind::Mode mode = Rebind::Mode::REPLACE);
    bool rebinding() const { return _replayedRebinding ? *_replayedRebinding : _rebind.active(); }
    // The pad being rebound (null when none) and the button whose input it waits for
    // (PAD_UNDEFINED while an input taken is waited for to be released).
    Controller* rebindPad() const { return _rebind.pad(); }
    int rebindButton() const { return _rebind.button(); }
    // Called once a rebind has ended: `completed` is false when it was cancelled with Escape. A
    // rebind whose controller is destroyed ends without this call: there is no pad to name.
    virtual void rebindEnded(Controller& /*pad*/, bool /*completed*/) {}
    // The input taken for pad button `button` of `pad` is also pad button `other`'s: swap them,
    // take it away from the other, or refuse it, so that the rebind waits for another input (see
    // Rebind::Clash). Called as the input is taken; it answers only (no rebind started, no
    // controller destroyed here). By default they swap.
    virtual Rebind::Clash rebindClash(Controller& /*pad*/, int /*button*/, int /*other*/) {
        return Rebind::Clash::SWAP;
    }

    // Why sessionValue could not read a value: what the reader threw, and whether the value was
    // the recording's (a replay's) or the game's own.
    struct StartValueError {
        std::string what;
        bool recorded;
    };
    // A value of the game's start that its steps depend on (its settings, its bindings), given
    // in init and taken apart by `read`: recording, `live` is kept in the recording and read;
    // replaying, the recorded one is read (or `live` where the recording has none); otherwise
    // `live`. What `read` throws (a std::exception: a value it cannot read) is caught and
    // returned; nothing when the value was read.
    std::optional<StartValueError>
    sessionValue(const std::string& name, const nlohmann::json& live,
                 const std::function<void(const nlohmann::json&)>& read);
    // From the next step on, the game replays `file`, a recording of `game` (an attract mode):
    // the game puts itself back as it was at the recording's start meanwhile (its sessionValue
    // and seedRandom give the recording's). false, with sessionError, when it is no such
    // recording, or a session is being recorded.
    bool startReplay(const std::string& file, const std::string& game);
    bool replaying() const;
    // A replay has ended: at the recording's end, or `stopped` by a key (which the game does not
    // see). By default the game ends; a game that goes on plays live from the next step.
    virtual void replayEnded(bool /*stopped*/) { quit(); }

private:
    // What the events taken since the last frame held beside the input.
    struct Gathered {
        int ticks = 0;
        bool closeAsked = false;
    };

    // A frame: its events, the steps due, then the picture shown.
    void frame();
    // Takes the events of the frame queue: with `waitForTick`, waits for the next tick first.
    // Input events go to the rebind under way and to the input.
    Gathered gatherEvents(bool waitForTick);
    void take(const ALLEGRO_EVENT& event, Gathered& gathered);
    // Ends the input's step: the queries of input() answer for the events taken so far.
    void closeInputStep();
    // What the steps read from now on: `input`, or the live input (null). While replaying,
    // `rebinding` is engaged, and rebinding() reads it.
    void readStepsFrom(const Input* input, std::optional<bool> rebinding);
    // Before a step: false when a replay ended instead (replayEnded was called).
    bool sessionBeforeStep();
    void endReplay(bool stopped);
    // The end of run: done, and the library's objects released.
    int finish();
    // The steps due in a frame, each with the live input, or a replay's.
    void runSteps(int due);
    // The next step run with `input`; `again` for one run again, whose sound is held.
    void stepWith(const Input& input, bool again);
    // One step run and run again (syncTest).
    void checkedStep();
    // The game's state and the engine's part of it; loadAll puts both back.
    bool saveAll(GameState& state) const;
    void loadAll(GameState state);
    void failSyncTest(const std::string& line);
    void release();

    Window _window;
    ALLEGRO_EVENT_QUEUE* _queue = nullptr;
    ALLEGRO_TIMER* _timer = nullptr;
    bool _quit = false;
    long long _steps = 0;
    long long _stepsDropped = 0;
    // A pointer: the class is the engine's own, not among the headers a game sees.
    std::unique_ptr<FrameInput> _liveInput;
    const Input* _stepInput;
    Rebind _rebind;
    // The input's last step was someone else's (a rebind that has ended since, or the key that
    // stopped a replay): its edges are not the game's.
    bool _stepInputElsewhere = false;
    // While a replay runs: whether a rebind is under way, as recorded.
    std::optional<bool> _replayedRebinding;
    std::unique_ptr<Session> _session;
    std::string _sessionError;
    // run has passed init: a recording can no longer start.
    bool _started = false;
    // The sync test's steps kept, each with the state before it and its input; and its step,
    // named only by syncTest, so that a game that never asks for it carries none of its code (a
    // page's download).
    struct SyncTest;
    std::unique_ptr<SyncTest> _syncTest;
    void (ZarvoGame::*_checkedStep)() = nullptr;
    bool _syncTestFailed = false;
    bool _steppingAgain = false;
    // A netplay game's session (the netplay part's), which runs its steps.
    friend class NetplaySession;
    std::unique_ptr<NetplayDriver> _netplay;
    std::optional<NetplaySetup> _netplaySetup;
    int _localPlayer = -1;
};

} // namespace zarvo

#endif
