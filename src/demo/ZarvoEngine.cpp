/*
 * Runs the game's life: init, then update and render in turn until _quit is set, then the window's
 * done before the game's own. The event queue and timer are made as a pair by setFramerate and
 * destroyed by release.
 */
#include "ZarvoEngine.h"

#include "EngineLog.h"

namespace zarvo {

ZarvoEngine::ZarvoEngine() {
    _quit = false;
    _window = std::make_shared<DemoWindow>();
    engineLog(0, "- ZarvoEgine Created !\n");
}

ZarvoEngine::~ZarvoEngine() {
    release();
    engineLog(0, "- ZarvoEgine Deleted !\n");
}

void ZarvoEngine::release() {
    if (_eventQueue)
        al_destroy_event_queue(_eventQueue);
    if (_framerateTimer)
        al_destroy_timer(_framerateTimer);
    // Cleared so that a later call, such as the destructor's after run, destroys nothing twice.
    _eventQueue = nullptr;
    _framerateTimer = nullptr;
}

int ZarvoEngine::run() {
    if (init() != 0) {
        engineLog(0, "- init Game error !\n");
        return engineLog(1, "- init ZarvoEngine error !\n");
    }
    engineLog(0, "- init ZarvoEngine OK !\n");
    // _quit is tested between passes only: an update that sets it is still followed by one render.
    while (!_quit) {
        update();
        render();
    }
    engineLog(0, "- loop ZarvoEngine OK !\n");
    _window->done();
    const int done = this->done();
    // The queue and the timer go with the library, which may end before this object does.
    release();
    if (done != 0) {
        engineLog(0, "- done Game error !\n");
        return engineLog(3, "- done ZarvoEngine error !\n");
    }
    engineLog(0, "- done ZarvoEngine OK !\n");
    return engineLog(0, "- run ZarvoEngine OK !\n");
}

bool ZarvoEngine::setFramerate(int framerate) {
    // Refused before release, so a bad rate leaves the current timer running.
    if (framerate < 1)
        return false;
    release();
    _eventQueue = al_create_event_queue();
    _framerate = static_cast<float>(framerate);
    _framerateTimer = al_create_timer(1.0 / _framerate);
    al_register_event_source(_eventQueue, al_get_timer_event_source(_framerateTimer));
    al_start_timer(_framerateTimer);
    return true;
}

void ZarvoEngine::pollFramerate() {
    _gameTime = al_get_time();
    const double elapsed = _gameTime - _oldTime;
    if (elapsed >= 1.0) {
        // Divides by the time really elapsed: a count of 90 over 1.5 seconds gives 60.
        _nbFps = static_cast<int>(_nbFrame / elapsed);
        _nbFrame = 1;
        _oldTime = _gameTime;
    }
    _nbFrame += 1;
}

} // namespace zarvo
