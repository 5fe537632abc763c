/*
 * Runs a game in fixed steps, with the input of each step coming from the live devices, a replayed
 * session or netplay. A frame gathers events, runs as many steps as timer ticks came in, up to a
 * limit, and then draws once. In runSteps, each step closes the live input first, lets the session
 * act, and only then calls step, so recording and replay stay aligned with the step count. A sync
 * test takes the place of the plain step: it saves the state, goes back and runs recent steps
 * again to see whether they give the same bytes.
 */
#include <zarvo/ZarvoGame.h>

#include "EngineLog.h"
#include "FrameInput.h"
#include "Netplay.h"
#include "Pads.h"
#include "Parts.h"
#include "Platform.h"
#include "Random.h"
#include "Session.h"

#include <zarvo/Data.h>
#include <zarvo/Misc.h>

#include <algorithm>
#include <cstdio>

namespace zarvo {

// Each entry pairs the state from just before a step with a copy of the live input that step had,
// which is what it takes to run the step again. At most depth entries are kept.
struct ZarvoGame::SyncTest {
    struct Kept {
        GameState before;
        FrameInput input;
    };
    std::size_t depth;
    std::vector<Kept> steps; // the oldest first
};

// _stepInput borrows the object _liveInput owns, so _liveInput has to be declared first in the
// class.
ZarvoGame::ZarvoGame() : _liveInput(std::make_unique<FrameInput>()), _stepInput(_liveInput.get()) {}

// run releases everything; a game that never ran, or one in a browser, ends with its objects.
ZarvoGame::~ZarvoGame() {
    release();
}

int ZarvoGame::startWindow(const char* title, const Settings& settings) {
    _window.setGameWindow(title ? title : "");
    if (_window.init(title, settings.width, settings.height, settings.scaleWin, settings.scaleFull,
                     settings.fullScreen) != 0)
        return 1;
    _queue = al_create_event_queue();
    _timer = al_create_timer(stepSeconds());
    al_register_event_source(_queue, al_get_timer_event_source(_timer));
    al_register_event_source(_queue, al_get_display_event_source(_window.display()));
    al_register_event_source(_queue, al_get_keyboard_event_source());
    al_register_event_source(_queue, al_get_mouse_event_source());
    al_register_event_source(_queue, al_get_joystick_event_source());
    al_start_timer(_timer);
    return 0;
}

void ZarvoGame::release() {
    if (_queue)
        al_destroy_event_queue(_queue);
    if (_timer)
        al_destroy_timer(_timer);
    // Clearing the pointers lets release run again, as it does when the destructor follows a
    // finished run, without destroying anything twice. The queue goes before the timer and the
    // display that feed it.
    _queue = nullptr;
    _timer = nullptr;
    if (_window.display())
        _window.done();
}

bool ZarvoGame::recordTo(const std::string& file, const std::string& game) {
    if (_started) {
        _sessionError = "the game has started";
        return false;
    }
    if (_syncTest) {
        _sessionError = "a sync test runs";
        return false;
    }
    std::unique_ptr<Session> recording = Session::recording(file, game, _sessionError);
    if (!recording)
        return false;
    // The session is replaced only once the new one has opened, so a failed call leaves the
    // current one in place.
    _session = std::move(recording);
    _liveInput->holdPadStates(true);
    return true;
}

bool ZarvoGame::replayFrom(const std::string& file, const std::string& game) {
    if (_syncTest) {
        _sessionError = "a sync test runs";
        return false;
    }
    if (_netplay && _started) {
        _sessionError = "a netplay game runs";
        return false;
    }
    std::unique_ptr<Session> replay = Session::replay(file, game, _sessionError);
    if (!replay)
        return false;
    _session = std::move(replay);
    // This has to follow the move above: the step input now points into the new session, and a
    // replay that was running before has just been destroyed along with its input. Passing false
    // rather than nothing also gives _replayedRebinding a value, which sessionBeforeStep
    // dereferences.
    readStepsFrom(&_session->input(), false);
    return true;
}

// Refuses to drop a recording in progress, which replayFrom would replace. A running replay may be
// replaced by another.
bool ZarvoGame::startReplay(const std::string& file, const std::string& game) {
    if (_session && !_session->replaying()) {
        _sessionError = "a session is being recorded";
        return false;
    }
    return replayFrom(file, game);
}

bool ZarvoGame::replaying() const {
    return _session && _session->replaying();
}

std::optional<ZarvoGame::StartValueError>
ZarvoGame::sessionValue(const std::string& name, const nlohmann::json& live,
                        const std::function<void(const nlohmann::json&)>& read) {
    // Stays false when the live value is read, so an error from read is then reported as not
    // coming from a recording.
    bool recorded = false;
    // A replay that stands in for a netplay game's local player gives its input only.
    const bool fromSession = _session && !(_netplay && _session->replaying());
    try {
        read(fromSession ? _session->value(name, live, recorded) : live);
    } catch (const std::exception& error) {
        return StartValueError{error.what(), recorded};
    }
    return std::nullopt;
}

void ZarvoGame::rebind(Controller& pad, std::vector<int> buttons, Rebind::Mode mode) {
    // A rebind would change one peer's input alone, or the input of steps run again.
    if (_syncTest || _netplay)
        return;
    // This tests whether the optional holds a value, not whether that value is true. During a
    // replay it holds one even when false, so a rebind the game asks for is only marked as active
    // and the real pad is left alone.
    if (_replayedRebinding)
        _replayedRebinding = true;
    else
        _rebind.start(pad, std::move(buttons), mode,
                      [this](Controller& rebound, int button, int other) {
                          return rebindClash(rebound, button, other);
                      });
}

void ZarvoGame::readStepsFrom(const Input* input, std::optional<bool> rebinding) {
    _stepInput = input ? input : _liveInput.get();
    _replayedRebinding = rebinding;
}

void ZarvoGame::endReplay(bool stopped) {
    // The session has to be asked before the reset below destroys it.
    if (!stopped && _session->cutShort())
        _sessionError = "the recording was cut short";
    _session.reset();
    // Without this, _stepInput would still point into the destroyed session. Passing null returns
    // to the live input, and the empty optional lets real rebinds start again.
    readStepsFrom(nullptr, std::nullopt);
    // The key that stopped the replay is not the game's.
    if (stopped)
        _stepInputElsewhere = true;
    replayEnded(stopped);
}

// Returns false when the replay has just ended, which tells runSteps to skip the step for that
// tick. The next tick goes on with live input.
bool ZarvoGame::sessionBeforeStep() {
    if (!_session)
        return true;
    if (!_session->replaying()) {
        bool rebindingNow = rebinding();
        return _session->beforeStep(rebindingNow);
    }
    // Any key stops a replay; nothing else of the live input reaches the game.
    if (_liveInput->anyKeyPressed()) {
        endReplay(true);
        return false;
    }
    if (!_session->beforeStep(*_replayedRebinding)) {
        endReplay(false);
        return false;
    }
    return true;
}

bool ZarvoGame::syncTest(int depth) {
    if (depth < 1 || depth > MOST_STEPS_RUN_AGAIN) {
        _sessionError = "a sync test goes back 1 to " + std::to_string(MOST_STEPS_RUN_AGAIN) +
                        " steps, not " + std::to_string(depth);
        return false;
    }
    if (_session) {
        _sessionError = "a session is recorded or replayed";
        return false;
    }
    if (_netplay) {
        _sessionError = "a netplay game is set up";
        return false;
    }
    _syncTest = std::make_unique<SyncTest>();
    _syncTest->depth = static_cast<std::size_t>(depth);
    _checkedStep = &ZarvoGame::checkedStep;
    return true;
}

// loadAll reads in the order written here: step count, random state, then the game's own state. A
// change to one needs the same change in the other.
bool ZarvoGame::saveAll(GameState& state) const {
    state.write(_steps);
    writeRandomState(state);
    return saveState(state);
}

// Takes a copy because rewinding and reading work on the state itself, while the kept one is still
// needed for later checks.
void ZarvoGame::loadAll(GameState state) {
    state.rewind();
    state.read(_steps);
    readRandomState(state);
    loadState(state);
}

void ZarvoGame::failSyncTest(const std::string& line) {
    _syncTestFailed = true;
    logFailure(0, "sync test: " + line + "\n");
    quit();
}

// With depth 2 and _steps at 5, the states before steps 4 and 5 are kept. Step 5 runs, giving the
// state called after; then state 4 is loaded and both steps run again. Step 4 must reproduce the
// state kept before step 5, and step 5 must reproduce after. _steps is part of the state, so it
// goes back to 4 and ends at 6, as if step 5 had run once.
void ZarvoGame::checkedStep() {
    SyncTest& sync = *_syncTest;
    SyncTest::Kept kept{GameState(), *_liveInput};
    if (!saveAll(kept.before)) {
        failSyncTest("the game saves no state (saveState)");
        return;
    }
    sync.steps.push_back(std::move(kept));
    if (sync.steps.size() > sync.depth)
        sync.steps.erase(sync.steps.begin());
    stepWith(*_stepInput, false);
    GameState after;
    saveAll(after);

    // Back to the oldest step kept, then each step kept again, its state after compared with the
    // one the step gave the first time: the state before the next step kept, or `after`.
    loadAll(sync.steps.front().before);
    // The first mismatch ends the loop, since the steps after it would start from a state that
    // already differs.
    for (std::size_t i = 0; i < sync.steps.size() && !_syncTestFailed; ++i) {
        const long long number = _steps;
        stepWith(sync.steps[i].input, true);
        GameState again;
        saveAll(again);
        const GameState& first = i + 1 < sync.steps.size() ? sync.steps[i + 1].before : after;
        if (again.bytes() != first.bytes()) {
            char checksums[64];
            std::snprintf(checksums, sizeof checksums, "%08x, then %08x", first.checksum(),
                          again.checksum());
            failSyncTest("step " + std::to_string(number) +
                         " gives another state when run again (checksum " + checksums + ")");
        }
    }
    tellSoundsOfStep(-1, false);
}

// Swaps in the given input for one step and puts the previous one back afterwards. It counts the
// step itself, so callers must not add to _steps.
void ZarvoGame::stepWith(const Input& input, bool again) {
    const Input* const before = _stepInput;
    _stepInput = &input;
    _steppingAgain = again;
    tellSoundsOfStep(_steps, again);
    step(stepSeconds());
    ++_steps;
    _stepInput = before;
    _steppingAgain = false;
}

void ZarvoGame::setUpNetplay(NetplaySetup setup) {
    _netplaySetup = std::move(setup);
}

int ZarvoGame::run() {
    if (_netplay)
        _netplay->begin();
    if (init() != 0) {
        release();
        return engineLog(1, "- init Game error !\n");
    }
    // The frames take the window's events and draw into it: an init that made none has failed.
    if (!_window.ready("run")) {
        release();
        return engineFailure(1, "- " + _window.failure() + " ! \n");
    }
    if (_netplay && !_netplay->ready()) {
        release();
        return 1;
    }
    // From here on recordTo is refused, and so is replayFrom in a netplay game.
    _started = true;
    if (_session && !_session->replaying())
        _session->start(STEPS_PER_SECOND);
    return platform::runFrames(
        [this] {
            if (_quit)
                return false;
            frame();
            return true;
        },
        [this] { return finish(); });
}

// Netplay and the session are closed before release, and the game's done runs last, with the
// window and the queue already gone. A failed sync test or peers that did not agree give exit code
// 4; a recording that could not be written only sets _sessionError.
int ZarvoGame::finish() {
    const bool peersAgreed = !_netplay || _netplay->end();
    if (_session && !_session->finish())
        _sessionError = "the recording could not be written whole";
    release();
    if (done() != 0)
        return engineLog(3, "- done Game error !\n");
    return _syncTestFailed || !peersAgreed ? 4 : 0;
}

void ZarvoGame::frame() {
    // The timer's ticks pace the frames, unless the display's vertical sync or the browser does.
    const Gathered gathered = gatherEvents(!_window.vsync() && !platform::framesArePaced());
    if (gathered.closeAsked && closeRequested())
        _quit = true;
    // Ticks beyond the limit are dropped and counted, so a long stall does not cause a burst of
    // steps. If the limit were 5, 7 waiting ticks would run 5 steps and add 2 to _stepsDropped.
    // With no tick at all, the frame only draws.
    const int due = std::min(gathered.ticks, MAX_CATCH_UP);
    _stepsDropped += gathered.ticks - due;
    if (_netplay)
        _netplay->runSteps(due);
    else
        runSteps(due);
    _window.beginRender();
    draw();
    _window.endRender();
}

void ZarvoGame::runSteps(int due) {
    for (int i = 0; i < due && !_quit; ++i) {
        closeInputStep();
        if (!sessionBeforeStep())
            continue;
        // stepWith has already counted the step, so this path skips the increment below. syncTest
        // refuses to start alongside a session, so there is nothing to record here either.
        if (_checkedStep) {
            (this->*_checkedStep)();
            continue;
        }
        step(stepSeconds());
        if (_session)
            _session->afterStep(*_liveInput, rebinding());
        ++_steps;
    }
}

ZarvoGame::Gathered ZarvoGame::gatherEvents(bool waitForTick) {
    Gathered gathered;
    ALLEGRO_EVENT event;
    while (waitForTick && gathered.ticks == 0) {
        al_wait_for_event(_queue, &event);
        take(event, gathered);
    }
    while (al_get_next_event(_queue, &event))
        take(event, gathered);
    // The list of pads follows the library's reports of pads plugged in or unplugged here, and
    // stays as it is until the next frame.
    followPadChanges();
    if (const std::optional<Rebind::End> end = _rebind.takeEnd()) {
        // The input that ended the rebind should not also act in the game. The flag lasts until
        // the next step closes, even if this frame runs none.
        _stepInputElsewhere = true;
        // A rebind whose controller is gone ends without a pad to name.
        if (end->pad)
            rebindEnded(*end->pad, end->completed);
    }
    return gathered;
}

void ZarvoGame::take(const ALLEGRO_EVENT& event, Gathered& gathered) {
    if (event.type == ALLEGRO_EVENT_TIMER) {
        ++gathered.ticks;
        return;
    }
    if (event.type == ALLEGRO_EVENT_DISPLAY_CLOSE)
        gathered.closeAsked = true;
    // The rebind and the input see a pad plugged in or unplugged from its event on.
    if (event.type == ALLEGRO_EVENT_JOYSTICK_CONFIGURATION)
        followPadChanges();
    _rebind.take(event);
    _liveInput->take(event);
}

void ZarvoGame::closeInputStep() {
    // Muting has to come before closeStep, which settles what the step sees. The flag is cleared
    // last, so it covers exactly one step.
    _liveInput->mute(_rebind.active() || _stepInputElsewhere);
    _liveInput->closeStep(_window);
    _stepInputElsewhere = false;
}

} // namespace zarvo
