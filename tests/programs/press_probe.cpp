// A game on the engine that tells which presses it was told of, one line per update that saw
// one: "pressed space" for the space bar (keyPressed). It prints "ready" after its first update
// and ends at a press of Escape. The engine's own lines are off: the output is the probe's.
#include "Data.h"
#include "Misc.h"
#include "ZarvoEngine.h"

#include <iostream>

namespace {

class PressProbe : public ZarvoEngine {
public:
    int init() override { return startWindow("press probe", {false, 160, 90, 2, 0}); }

    int done() override { return 0; }

    void update() override {
        waitForFrame();
        if (!_ready) {
            std::cout << "ready\n" << std::flush;
            _ready = true;
        }
        if (keyPressed(ALLEGRO_KEY_SPACE))
            std::cout << "pressed space\n" << std::flush;
        if (keyPressed(ALLEGRO_KEY_ESCAPE))
            _quit = true;
    }

    void render() override {
        _window->beginRender();
        al_clear_to_color(al_map_rgb(20, 20, 20));
        _window->endRender();
    }

private:
    bool _ready = false;
};

} // namespace

int main() {
    setEngineLines(false);
    PressProbe probe;
    return probe.run();
}
