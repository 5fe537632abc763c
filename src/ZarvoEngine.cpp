/*
 * Drives a game through init, a loop of update and render that lasts until _quit is set, and then
 * done. A single event queue carries the timer's ticks along with display, keyboard, mouse and
 * joystick events; gatherEvents empties it and take hands each event that is not a tick to the
 * rebind and to _frameInput. closeInputStep then turns what has gathered into the input of one
 * step, so it has to come after gatherEvents, as waitForFrame does.
 */
#include <zarvo/ZarvoEngine.h>

#include "EngineLog.h"
#include "FrameInput.h"
#include "Pads.h"
#include "Platform.h"
#include <zarvo/Data.h>

namespace zarvo {

// _stepInput is a plain pointer into the object _frameInput owns, so _frameInput has to be
// declared before it in the class: members are initialized in declaration order.
ZarvoEngine::ZarvoEngine()
    : _frameInput(std::make_unique<FrameInput>()), _stepInput(_frameInput.get()) {
    _quit = false;
    _window = std::make_shared<Window>();
    engineLog(0, "- ZarvoEgine Created !\n");
}

ZarvoEngine::~ZarvoEngine() {
    if (_eventQueue)
        al_destroy_event_queue(_eventQueue);
    if (_framerateTimer)
        al_destroy_timer(_framerateTimer);
    engineLog(0, "- ZarvoEgine Deleted !\n");
}

int ZarvoEngine::run() {
    if (initZarvoEngine() != 0)
        return engineLog(1, "- init ZarvoEngine error !\n");
    loopZarvoEngine();
    return finishZarvoEngine();
}

int ZarvoEngine::finishZarvoEngine() {
    if (doneZarvoEngine() != 0)
        return engineLog(3, "- done ZarvoEngine error !\n");
    return engineLog(0, "- run ZarvoEngine OK !\n");
}

void ZarvoEngine::setFramerate(int framerate) {
    // A second call replaces the first queue and timer.
    if (_eventQueue)
        al_destroy_event_queue(_eventQueue);
    if (_framerateTimer)
        al_destroy_timer(_framerateTimer);
    // The new queue knows only the timer. Clearing this makes the next gatherEvents register the
    // display and the input devices again; without it they would stay silent after a change of
    // rate.
    _listening = false;
    _eventQueue = al_create_event_queue();
    _framerate = static_cast<float>(framerate);
    // Allegro takes the seconds between two ticks, so 60 frames a second gives about 0.0167.
    _framerateTimer = al_create_timer(1.0 / _framerate);
    al_register_event_source(_eventQueue, al_get_timer_event_source(_framerateTimer));
    al_start_timer(_framerateTimer);
}

int ZarvoEngine::startWindow(const char* title, const Settings& settings) {
    _window->setGameWindow(title);
    if (_window->init(title, settings.width, settings.height, settings.scaleWin, settings.scaleFull,
                      settings.fullScreen) != 0)
        return 1;
    setFramerate(60);
    return 0;
}

// One input step closes per call, however many ticks were waiting: three late ticks still give one
// step.
void ZarvoEngine::waitForFrame() {
    gatherEvents(true);
    closeInputStep();
}

ZarvoEngine::Gathered ZarvoEngine::gatherEvents(bool waitForTick) {
    if (!_eventQueue)
        setFramerate(60);
    // Registration waits until here because it needs the window's display, while setFramerate can
    // run before there is one.
    if (!_listening) {
        _listening = true;
        al_register_event_source(_eventQueue, al_get_display_event_source(_window->display()));
        al_register_event_source(_eventQueue, al_get_keyboard_event_source());
        al_register_event_source(_eventQueue, al_get_mouse_event_source());
        al_register_event_source(_eventQueue, al_get_joystick_event_source());
    }
    Gathered gathered;
    while (waitForTick && gathered.ticks == 0) {
        al_wait_for_event(_eventQueue, &_event);
        take(_event, gathered);
    }
    while (al_get_next_event(_eventQueue, &_event))
        take(_event, gathered);
    // The list of pads follows the library's reports of pads plugged in or unplugged here, and
    // stays as it is until the next frame.
    followPadChanges();
    if (const std::optional<Rebind::End> end = _rebind.takeEnd()) {
        _stepInputElsewhere = true;
        if (end->pad)
            rebindEnded(*end->pad, end->completed);
    }
    return gathered;
}

void ZarvoEngine::take(const ALLEGRO_EVENT& event, Gathered& gathered) {
    if (event.type == ALLEGRO_EVENT_TIMER) {
        // The comparison adds 1 for the engine's own timer and 0 for another one, which therefore
        // cannot end the wait.
        gathered.ticks += event.timer.source == _framerateTimer;
        return;
    }
    if (event.type == ALLEGRO_EVENT_DISPLAY_CLOSE)
        gathered.closeAsked = true;
    // The rebind and the input see the pads as this event leaves them.
    if (event.type == ALLEGRO_EVENT_JOYSTICK_CONFIGURATION)
        followPadChanges();
    _rebind.take(event);
    _frameInput->take(event);
}

// While steps are read from elsewhere with a rebinding state, only that state is set and the live
// rebind is not started.
void ZarvoEngine::rebind(Controller& pad, std::vector<int> buttons) {
    if (_replayedRebinding)
        _replayedRebinding = true;
    else
        _rebind.start(pad, std::move(buttons));
}

void ZarvoEngine::readStepsFrom(const Input* input, std::optional<bool> rebinding) {
    _stepInput = input ? input : _frameInput.get();
    _replayedRebinding = rebinding;
}

void ZarvoEngine::closeInputStep() {
    // The flag mutes the one step that closes after a rebind has ended, then is cleared below.
    _frameInput->mute(_rebind.active() || _stepInputElsewhere);
    _frameInput->closeStep(*_window);
    _stepInputElsewhere = false;
}

void ZarvoEngine::pollFramerate() {
    _gameTime = al_get_time();
    const double elapsed = _gameTime - _oldTime;
    if (elapsed >= 1.0) {
        _nbFps = static_cast<int>(_nbFrame / elapsed);
        _nbFrame = 1;
        _oldTime = _gameTime;
    }
    _nbFrame += 1;
}

int ZarvoEngine::initZarvoEngine() {
    if (init() != 0)
        return engineLog(1, "- init Game error !\n");
    return engineLog(0, "- init ZarvoEngine OK !\n");
}

int ZarvoEngine::loopZarvoEngine() {
    while (!_quit) {
        update();
        render();
    }
    return engineLog(0, "- loop ZarvoEngine OK !\n");
}

int ZarvoEngine::doneZarvoEngine() {
    _window->done();
    if (done() != 0)
        return engineLog(1, "- done Game error !\n");
    return engineLog(0, "- done ZarvoEngine OK !\n");
}

} // namespace zarvo
