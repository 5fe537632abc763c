// A game object with static storage duration, made before main and destroyed after it, in a file
// that includes no <iostream>: it runs three steps, then ends. Its one line: "done after N steps".
#include <zarvo/Data.h>
#include <zarvo/ZarvoGame.h>

#include <cstdio>

using namespace zarvo;

namespace {

class GlobalGame : public ZarvoGame {
protected:
    int init() override {
        window().setAudio(false);
        return startWindow("global game", {false, 64, 36, 1, 0});
    }
    void step(double) override {
        if (steps() + 1 == 3)
            quit();
    }
    void draw() override {}
    int done() override {
        std::printf("done after %lld steps\n", steps());
        return 0;
    }
};

GlobalGame game;

} // namespace

int main() {
    return game.run();
}
