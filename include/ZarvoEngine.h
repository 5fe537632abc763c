#ifndef ZARVO_ZARVOENGINE_H
#define ZARVO_ZARVOENGINE_H

#include "Controller.h"
#include "Window.h"

#include <allegro5/allegro.h>

#include <memory>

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

    // The usual start of a game's init: the window as `settings` say (Window::init), then the
    // frame timer at 60 ticks a second (setFramerate). 0 on success; 1 when the window could not
    // be made (the engine's line says why, while its lines are on).
    int startWindow(const char* title, const Settings& settings);
    // The usual top of a game's update: waits for the next tick of the frame timer, so that each
    // tick gives one update and one render; then takes the keys, joystick buttons and stick
    // directions pressed since the previous wait.
    void waitForFrame();
    // Whether key `keyCode` was pressed between the two latest waitForFrame calls, however short
    // the press: a tap shorter than a frame is reported in exactly one update. Presses are
    // recorded from the first waitForFrame on.
    bool keyPressed(int keyCode) const { return _presses.key(keyCode); }
    // Whether an input mapped to pad button `id` of `pad` (its key, joystick button or stick
    // direction) was pressed between the two latest waitForFrame calls, likewise.
    bool buttonPressed(Controller& pad, int id) const { return pad.wasPressed(id, _presses); }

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

private:
    // Filled by waitForFrame only: a game that waits by itself (the demo) records nothing.
    Presses _presses;

    int initZarvoEngine();
    int loopZarvoEngine();
    int doneZarvoEngine();
};

#endif
