// A game on the engine-owned frame that toggles its window between windowed and fullscreen
// TOGGLES times, one toggle every TOGGLE_STEPS steps from the first step on, and ends after
// TOGGLES * TOGGLE_STEPS steps, so that run_bench can tell what the mode changes cost its frames.
// At the end it prints
//   steps S dropped D longest frame M ms took T s
// the steps run, the steps its frames dropped, the longest time between two frames shown, and
// the time from its first step to its last.
#include <zarvo/Data.h>
#include <zarvo/ZarvoGame.h>

#include <algorithm>
#include <cstdio>

using namespace zarvo;

namespace {

const int TOGGLES = 10;
const int TOGGLE_STEPS = 36;

class TogglingGame : public ZarvoGame {
public:
    int init() override {
        window().setAudio(false);
        return startWindow("toggling game", {false, 320, 180, 2, 0});
    }

    void step(double) override {
        const double now = al_get_time();
        if (steps() == 0)
            _start = now;
        _end = now;
        if (steps() % TOGGLE_STEPS == 0 && steps() / TOGGLE_STEPS < TOGGLES)
            window().toggleFullScreen(-1);
        if (steps() + 1 == TOGGLES * TOGGLE_STEPS)
            quit();
    }

    void draw() override {
        const double now = al_get_time();
        if (_drawn > 0)
            _longestFrame = std::max(_longestFrame, now - _drawn);
        _drawn = now;
        al_clear_to_color(al_map_rgb(20, 20, 20));
    }

    int done() override {
        std::printf("steps %lld dropped %lld longest frame %.1f ms took %.3f s\n", steps(),
                    stepsDropped(), _longestFrame * 1000, _end - _start);
        return 0;
    }

private:
    double _start = 0;
    double _end = 0;
    double _drawn = 0;
    double _longestFrame = 0;
};

} // namespace

int main() {
    TogglingGame game;
    return game.run();
}
