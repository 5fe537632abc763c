#ifndef ZARVO_ZARVOGAME_H
#define ZARVO_ZARVOGAME_H

#include <zarvo/ZarvoEngine.h>

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

namespace zarvo {

class Session;

// The base of a game that hands its loop to the engine. The engine takes the events of the frame
// timer, the window, the keyboard, the mouse and the pads; calls step at a fixed step, with the
// step's length, after taking that step's input (input()); and draw once per frame shown. After a
// stall (a slow frame, a debugger) it catches up at most MAX_CATCH_UP steps and goes on from now.
// The window's close button asks closeRequested. A game implements init (which calls
// startWindow), step, draw and done; run plays it: init, the frames, then done.
//
// A session can be recorded into a file and replayed from it (docs/engine.md, "Record and
// replay"): the recording holds what the steps read (each step's input, the seeds of seedRandom)
// and the game's start (sessionValue), so its replay gives the same steps on every platform,
// however fast the machine.
class ZarvoGame : public ZarvoEngine {
public:
    ZarvoGame();
    ~ZarvoGame() override;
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

    // Before run: the session is recorded into `file` as it goes, as a recording of `game` (the
    // game's own name, which a replay checks). false, with sessionError, when `file` cannot be
    // written.
    bool recordTo(const std::string& file, const std::string& game);
    // Before run: the session replays `file`, a recording of `game`, in place of live input,
    // until the recording ends or a key is pressed (replayEnded). false, with sessionError, when
    // `file` is no such recording: then nothing is replayed.
    bool replayFrom(const std::string& file, const std::string& game);
    // Why the last of these failed, in a few words; or, after run, why the recording could not
    // be written whole.
    const std::string& sessionError() const { return _sessionError; }

protected:
    // One step of the game, `seconds` long (1/60 s at the usual rate): input() holds what the
    // player did since the step before.
    virtual void step(double seconds) = 0;
    // Draws the game into the buffer (in buffer pixels); the engine shows it afterwards.
    virtual void draw() = 0;
    // The window's close button was pressed: true (the default) ends the game, as _quit does.
    virtual bool closeRequested() { return true; }

    // A value of the game's start that its steps depend on (its settings, its bindings), given
    // in init: recording, it is kept in the recording and returned; replaying, the recorded one
    // is returned (or `live` where the recording has none); otherwise `live`.
    nlohmann::json sessionValue(const std::string& name, const nlohmann::json& live);
    // From the next step on, the game replays `file`, a recording of `game` (an attract mode):
    // the game puts itself back as it was at the recording's start meanwhile (its sessionValue
    // and seedRandom give the recording's). false, with sessionError, when it is no such
    // recording, or a session is being recorded.
    bool startReplay(const std::string& file, const std::string& game);
    bool replaying() const;
    // A replay has ended: at the recording's end, or `stopped` by a key (which the game does not
    // see). By default the game ends; a game that goes on plays live from the next step.
    virtual void replayEnded(bool /*stopped*/) { _quit = true; }

private:
    // A frame: its events, then the steps due.
    void update() final;
    // The frame shown: draw, between the buffer's beginRender and endRender.
    void render() final;

    // Before a step: false when a replay ended instead (replayEnded was called).
    bool sessionBeforeStep();
    void endReplay(bool stopped);

    long long _steps = 0;
    long long _stepsDropped = 0;
    std::unique_ptr<Session> _session;
    std::string _sessionError;
};

} // namespace zarvo

#endif
