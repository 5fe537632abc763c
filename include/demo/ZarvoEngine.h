#ifndef ZARVO_DEMO_ZARVOENGINE_H
#define ZARVO_DEMO_ZARVOENGINE_H

#include "DemoWindow.h"

#include <zarvo/Controller.h>

#include <allegro5/allegro.h>

#include <memory>

namespace zarvo {

// The demo's base: drives init, then update and render once per frame-timer tick until the quit
// flag is set, then done; and counts the frames per second. The game waits for each tick itself
// and polls its input (a game on the engine derives from ZarvoGame instead).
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
    // Creates the event queue and starts a timer ticking `framerate` times a second into it; a
    // second call replaces the first queue and timer. A rate below 1 is refused: false, and
    // nothing changes.
    bool setFramerate(int framerate);
    void pollFramerate();
    ALLEGRO_EVENT_QUEUE* eventQueue() { return _eventQueue; }

protected:
    bool _quit;
    bool _redraw = false;
    float _prevTime = 0;
    float _restTime = 0;
    float _currentTime = 0;
    float _deltaTime = 0;
    std::shared_ptr<DemoWindow> _window;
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
    void release();
};

} // namespace zarvo

#endif
