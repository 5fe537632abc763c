// A game run under the sync test (ZarvoGame::syncTest, 4 steps deep) for 120 steps, then ended:
// its steps move a position by the arrow keys and by random, as a game's do. With "clock" its
// steps also read the clock into the position, which no step run again reads the same; with
// "stateless" it saves no state.
#include <zarvo/Data.h>
#include <zarvo/Misc.h>
#include <zarvo/ZarvoGame.h>

#include <chrono>
#include <cstdio>
#include <cstring>

using namespace zarvo;

class SyncGame : public ZarvoGame {
public:
    SyncGame(bool readsClock, bool savesState) : _readsClock(readsClock), _savesState(savesState) {}

    int init() override {
        window().setAudio(false);
        return startWindow("sync game", {false, 160, 90, 2, 0});
    }
    void step(double) override {
        _position += input().keyDown(ALLEGRO_KEY_RIGHT) - input().keyDown(ALLEGRO_KEY_LEFT);
        _position += random(0, 3);
        if (_readsClock)
            _position += std::chrono::steady_clock::now().time_since_epoch().count() % 1000;
        if (steps() + 1 == 120)
            quit();
    }
    void draw() override {}
    int done() override {
        std::printf("sync game: at %lld after %lld steps\n", _position, steps());
        return 0;
    }
    bool saveState(GameState& state) const override {
        state.write(_position);
        return _savesState;
    }
    void loadState(GameState& state) override { state.read(_position); }

private:
    bool _readsClock;
    bool _savesState;
    long long _position = 0;
};

int main(int argc, char** argv) {
    const bool clock = argc > 1 && std::strcmp(argv[1], "clock") == 0;
    const bool stateless = argc > 1 && std::strcmp(argv[1], "stateless") == 0;
    SyncGame game(clock, !stateless);
    seedRandom(7);
    if (!game.syncTest())
        return 5;
    return game.run();
}
