// A game that names none of the engine's parts in its build: shapes, and text in the window's
// font, which is then Allegro's built-in 8x8 font. Escape quits.
#include <zarvo/Data.h>
#include <zarvo/ZarvoGame.h>

#include <allegro5/allegro_font.h>
#include <allegro5/allegro_primitives.h>

#include <iostream>

using namespace zarvo;

namespace {

class PlainGame : public ZarvoGame {
protected:
    int init() override {
        if (startWindow("Plain game", {false, 160, 90, 2, 0}) != 0) {
            std::cerr << "plain game: " << window().failure() << "\n";
            return 1;
        }
        return 0;
    }
    void step(double) override {
        if (input().keyPressed(ALLEGRO_KEY_ESCAPE))
            quit();
    }
    void draw() override {
        al_clear_to_color(al_map_rgb(10, 10, 30));
        al_draw_filled_rectangle(10, 40, 60, 80, al_map_rgb(255, 120, 0));
        al_draw_filled_circle(120, 60, 20, al_map_rgb(0, 200, 255));
        al_draw_text(window().font(), al_map_rgb(220, 220, 220), 10, 10, 0, "PLAIN 42");
    }
    int done() override { return 0; }
};

} // namespace

int main() {
    PlainGame game;
    return game.run();
}
