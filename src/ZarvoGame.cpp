#include <zarvo/ZarvoGame.h>

#include "EngineLog.h"
#include "Platform.h"
#include "Session.h"

#include <algorithm>

namespace zarvo {

ZarvoGame::ZarvoGame() = default;
ZarvoGame::~ZarvoGame() = default;

bool ZarvoGame::recordTo(const std::string& file, const std::string& game) {
    _session = Session::recording(file, game, _sessionError);
    if (_session)
        liveInput().holdPadStates(true);
    return _session != nullptr;
}

bool ZarvoGame::replayFrom(const std::string& file, const std::string& game) {
    _session = Session::replay(file, game, _sessionError);
    if (_session)
        readStepsFrom(&_session->input(), false);
    return _session != nullptr;
}

bool ZarvoGame::startReplay(const std::string& file, const std::string& game) {
    if (_session && !_session->replaying()) {
        _sessionError = "a session is being recorded";
        return false;
    }
    std::unique_ptr<Session> replay = Session::replay(file, game, _sessionError);
    if (!replay)
        return false;
    _session = std::move(replay);
    readStepsFrom(&_session->input(), false);
    return true;
}

bool ZarvoGame::replaying() const {
    return _session && _session->replaying();
}

nlohmann::json ZarvoGame::sessionValue(const std::string& name, const nlohmann::json& live) {
    return _session ? _session->value(name, live) : live;
}

void ZarvoGame::endReplay(bool stopped) {
    _session.reset();
    readStepsFrom(nullptr, std::nullopt);
    if (stopped)
        muteNextStep();
    replayEnded(stopped);
}

bool ZarvoGame::sessionBeforeStep() {
    if (!_session)
        return true;
    if (!_session->replaying()) {
        bool rebindingNow = rebinding();
        return _session->beforeStep(rebindingNow);
    }
    // Any key stops a replay; nothing else of the live input reaches the game.
    if (liveInput().anyKeyPressed()) {
        endReplay(true);
        return false;
    }
    if (!_session->beforeStep(*_replayedRebinding)) {
        endReplay(false);
        return false;
    }
    return true;
}

int ZarvoGame::run() {
    if (initZarvoEngine() != 0)
        return engineLog(1, "- init ZarvoEngine error !\n");
    if (_session && !_session->replaying())
        _session->start(static_cast<int>(_framerate));
    return platform::runFrames(
        [this] {
            if (_quit)
                return false;
            update();
            render();
            return true;
        },
        [this] {
            engineLog(0, "- loop ZarvoEngine OK !\n");
            if (_session && !_session->finish())
                _sessionError = "the recording could not be written whole";
            return finishZarvoEngine();
        });
}

void ZarvoGame::update() {
    // The timer's ticks pace the frames, unless the display's vertical sync or the browser does.
    const Gathered gathered = gatherEvents(!_window->vsync() && !platform::framesArePaced());
    if (gathered.closeAsked && closeRequested())
        _quit = true;
    const int due = std::min(gathered.ticks, MAX_CATCH_UP);
    _stepsDropped += gathered.ticks - due;
    for (int i = 0; i < due && !_quit; ++i) {
        closeInputStep();
        if (!sessionBeforeStep())
            continue;
        step(1.0 / _framerate);
        if (_session)
            _session->afterStep(liveInput(), rebinding());
        ++_steps;
    }
    pollFramerate();
}

void ZarvoGame::render() {
    _window->beginRender();
    draw();
    _window->endRender();
}

} // namespace zarvo
