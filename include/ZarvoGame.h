#ifndef ZARVO_ZARVOGAME_H
#define ZARVO_ZARVOGAME_H

#include "ZarvoEngine.h"

namespace zarvo {

// The base of a game that hands its loop to the engine. The engine takes the events of the frame
// timer, the window, the keyboard, the mouse and the pads; calls step at a fixed step, with the
// step's length, after taking that step's input (input()); and draw once per frame shown. After a
// stall (a slow frame, a debugger) it catches up at most MAX_CATCH_UP steps and goes on from now.
// The window's close button asks closeRequested. A game implements init (which calls
// startWindow), step, draw and done; run plays it: init, the frames, then done.
class ZarvoGame : public ZarvoEngine {
public:
    // The most steps a frame runs: a game behind by more drops the rest.
    static constexpr int MAX_CATCH_UP = 5;

    // As ZarvoEngine::run, on the engine-owned frame: 0 on success, 1 when init failed, 3 when
    // done failed. In a browser the browser calls each frame: run does not return, and the page
    // learns the status when the game ends.
    int run();

    // The steps run so far, and the game's time: the steps times the step's length.
    long long steps() const { return _steps; }
    double time() const { return _steps / _framerate; }
    // The steps a frame had to drop after a stall, all told.
    long long stepsDropped() const { return _stepsDropped; }

protected:
    // One step of the game, `seconds` long (1/60 s at the usual rate): input() holds what the
    // player did since the step before.
    virtual void step(double seconds) = 0;
    // Draws the game into the buffer (in buffer pixels); the engine shows it afterwards.
    virtual void draw() = 0;
    // The window's close button was pressed: true (the default) ends the game, as _quit does.
    virtual bool closeRequested() { return true; }

private:
    // A frame: its events, then the steps due.
    void update() final;
    // The frame shown: draw, between the buffer's beginRender and endRender.
    void render() final;

    long long _steps = 0;
    long long _stepsDropped = 0;
};

} // namespace zarvo

#endif
