#ifndef ZARVO_ZARVOENGINE_H
#define ZARVO_ZARVOENGINE_H

#include "Controller.h"
#include "Window.h"

#include <allegro5/allegro.h>

#include <memory>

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
    int initZarvoEngine();
    int loopZarvoEngine();
    int doneZarvoEngine();
};

#endif
