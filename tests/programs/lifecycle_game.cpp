// A tiny game on the engine for the life-cycle tests. Its one argument chooses its behaviour:
//   run         runs at 60 ticks a second until Escape is down
//   init-fails  its init returns 1 (after the window has been created)
//   done-fails  runs like "run", then its done returns 1
// Its only lines of its own are "fps N frames F seconds S before B period P", one each time the
// frame-rate counter closes a measuring window: the rate it reports, the frames the game ran from
// the window's opening frame to its closing one, both included, the window's length by the
// engine's clock, how long after the opening the frame before the closing one came, and the frame
// timer's period in seconds.
#include "PolledInput.h"
#include "ZarvoEngine.h"
#include <zarvo/Misc.h>

#include <iomanip>
#include <sstream>
#include <string>

using namespace zarvo;

namespace {

class LifecycleGame : public ZarvoEngine {
public:
    explicit LifecycleGame(std::string behaviour) : _behaviour(std::move(behaviour)) {}

    int init() override {
        if (_window->init("lifecycle game", 320, 240, 2, 0, false) != 0)
            return 1;
        if (_behaviour == "init-fails")
            return 1;
        setFramerate(60);
        return 0;
    }

    int done() override { return _behaviour == "done-fails" ? 1 : 0; }

    void update() override {
        al_wait_for_event(_eventQueue, &_event);
        ++_framesInWindow;
        pollFramerate();
        // Closing a window restarts it at this frame's time.
        if (_oldTime == _gameTime) {
            std::ostringstream report;
            report << std::setprecision(17) << "fps " << getFramerate() << " frames "
                   << _framesInWindow << " seconds " << _gameTime - _windowStart << " before "
                   << _previousFrameTime - _windowStart << " period "
                   << al_get_timer_speed(_framerateTimer) << "\n";
            log(0, report.str());
            _windowStart = _gameTime;
            _framesInWindow = 1;
        }
        _previousFrameTime = _gameTime;
        if (getKey(ALLEGRO_KEY_ESCAPE))
            _quit = true;
    }

    void render() override {
        _window->beginRender();
        al_clear_to_color(al_map_rgb(30, 60, 90));
        _window->endRender();
    }

private:
    std::string _behaviour;
    int _framesInWindow = 0;
    double _windowStart = 0;
    double _previousFrameTime = 0;
};

} // namespace

int main(int argc, char** argv) {
    setEngineLines(true);
    LifecycleGame game(argc > 1 ? argv[1] : "run");
    return log(game.run(), "- Program terminated OK !\n");
}
