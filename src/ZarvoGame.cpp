#include "ZarvoGame.h"

#include "EngineLog.h"
#include "Platform.h"

#include <algorithm>

namespace zarvo {

int ZarvoGame::run() {
    if (initZarvoEngine() != 0)
        return engineLog(1, "- init ZarvoEngine error !\n");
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
        step(1.0 / _framerate);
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
