// A game on the engine that tells which presses it was told of, one line per update that saw
// one: "pressed space" for the space bar (keyPressed), "pressed A" and "pressed up" for the pad
// buttons PAD_A (button 0 of joystick 0) and PAD_UP (up on its d-pad) (buttonPressed). It prints
// "ready" after its first update and ends at a press of Escape. The engine's own lines are off:
// the output is the probe's.
#include "Controller.h"
#include "Data.h"
#include "Misc.h"
#include "ZarvoEngine.h"

#include <iostream>

namespace {

class PressProbe : public ZarvoEngine {
public:
    int init() override {
        _pad.mapPadButton(PAD_A, 0, 0);
        _pad.mapDpad(0);
        return startWindow("press probe", {false, 160, 90, 2, 0});
    }

    int done() override { return 0; }

    void update() override {
        waitForFrame();
        if (!_ready) {
            std::cout << "ready\n" << std::flush;
            _ready = true;
        }
        if (keyPressed(ALLEGRO_KEY_SPACE))
            std::cout << "pressed space\n" << std::flush;
        if (buttonPressed(_pad, PAD_A))
            std::cout << "pressed A\n" << std::flush;
        if (buttonPressed(_pad, PAD_UP))
            std::cout << "pressed up\n" << std::flush;
        if (keyPressed(ALLEGRO_KEY_ESCAPE))
            _quit = true;
    }

    void render() override {
        _window->beginRender();
        al_clear_to_color(al_map_rgb(20, 20, 20));
        _window->endRender();
    }

private:
    Controller _pad;
    bool _ready = false;
};

} // namespace

int main() {
    setEngineLines(false);
    PressProbe probe;
    return probe.run();
}
