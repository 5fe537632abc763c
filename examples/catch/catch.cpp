// Catch on ZarvoEngine: blocks fall from the top, and a paddle at the bottom catches them, with a
// blip. The arrow keys (or the d-pad of the first gamepad) move the paddle; Escape quits. The
// walkthrough "Your first game" in docs/engine.md builds it step by step.
#include <zarvo/Controller.h>
#include <zarvo/Data.h>
#include <zarvo/Misc.h>
#include <zarvo/Sound.h>
#include <zarvo/Text.h>
#include <zarvo/ZarvoGame.h>

#include <allegro5/allegro_primitives.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

using namespace zarvo;

namespace {

// fullScreen, width, height, scaleWin, scaleFull: a 320x180 picture shown twice as large.
const Settings WINDOW = {false, 320, 180, 2, 0};
const float PADDLE_WIDTH = 40;
const float PADDLE_HEIGHT = 6;
const float PADDLE_Y = WINDOW.height - 16;
const float PADDLE_SPEED = 3;
const float BLOCK_SIZE = 8;
const float BLOCK_SPEED = 1.5f;
const int STEPS_BETWEEN_BLOCKS = 45;

struct Block {
    float x;
    float y; // top edge
};

} // namespace

class Catch : public ZarvoGame {
public:
    int init() override {
        if (startWindow("Catch", WINDOW) != 0) {
            std::fprintf(stderr, "catch: cannot open the window: %s\n", window().failure().c_str());
            return 1;
        }
        if (!_blip.load(gameDataFile("catch.wav"))) // its line says why
            return 1;
        seedRandom(std::time(nullptr)); // other blocks each run
        _pad.mapDpad(0);                // the d-pad of the first gamepad, and the arrow keys
        _pad.addKey(PAD_LEFT, ALLEGRO_KEY_LEFT);
        _pad.addKey(PAD_RIGHT, ALLEGRO_KEY_RIGHT);
        _paddleX = (WINDOW.width - PADDLE_WIDTH) / 2;
        return 0;
    }

    int done() override { return 0; }

    void step(double) override {
        const Input& in = input();
        if (in.keyPressed(ALLEGRO_KEY_ESCAPE)) // a tap, however short, is seen
            quit();
        if (in.down(_pad, PAD_LEFT))
            _paddleX = std::max(_paddleX - PADDLE_SPEED, 0.0f);
        if (in.down(_pad, PAD_RIGHT))
            _paddleX = std::min(_paddleX + PADDLE_SPEED, WINDOW.width - PADDLE_WIDTH);
        if ((steps() + 1) % STEPS_BETWEEN_BLOCKS == 0) // steps() counts the steps before this one
            _blocks.push_back({static_cast<float>(random(0, WINDOW.width - BLOCK_SIZE)), 0});
        for (Block& block : _blocks)
            block.y += BLOCK_SPEED;
        // A block that reaches the paddle's height is caught or, beside it, missed.
        const auto landed = [this](const Block& block) {
            if (block.y + BLOCK_SIZE < PADDLE_Y)
                return false;
            const bool caught =
                block.x + BLOCK_SIZE > _paddleX && block.x < _paddleX + PADDLE_WIDTH;
            ++(caught ? _caught : _missed);
            if (caught)
                _blip.play();
            return true;
        };
        _blocks.erase(std::remove_if(_blocks.begin(), _blocks.end(), landed), _blocks.end());
    }

    void draw() override {
        al_clear_to_color(al_map_rgb(10, 10, 30));
        for (const Block& block : _blocks)
            al_draw_filled_rectangle(block.x, block.y, block.x + BLOCK_SIZE, block.y + BLOCK_SIZE,
                                     al_map_rgb(255, 120, 0));
        al_draw_filled_rectangle(_paddleX, PADDLE_Y, _paddleX + PADDLE_WIDTH,
                                 PADDLE_Y + PADDLE_HEIGHT, al_map_rgb(0, 200, 255));
        drawText(window().font(), al_map_rgb(220, 220, 220), 4, 4, 1, ALLEGRO_ALIGN_LEFT,
                 "caught " + std::to_string(_caught) + "  missed " + std::to_string(_missed));
    }

private:
    Controller _pad;
    Sound _blip;
    std::vector<Block> _blocks;
    float _paddleX = 0;
    int _caught = 0;
    int _missed = 0;
};

int main() {
    Catch game;
    return game.run();
}
