// A game for two peers (ZarvoGame::hostNetplay, joinNetplay) that ends by itself after 240
// steps: its steps move a position by random, as a game's do, and print "netplay game: step 10"
// once there. Its arguments: "--host PORT" or "--join PORT" (on this machine), then any of
// "diverge" (at step 25 each peer adds its own player's number: the peers' states differ),
// "alone" (a lost peer leaves the game playing alone) and "unset" (init sets up no netplay).
#include <zarvo/Data.h>
#include <zarvo/Misc.h>
#include <zarvo/ZarvoGame.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace zarvo;

class NetplayGame : public ZarvoGame {
public:
    NetplayGame(bool diverges, bool playsAlone, bool setsUp)
        : _diverges(diverges), _playsAlone(playsAlone), _setsUp(setsUp) {}

    int init() override {
        window().setAudio(false);
        if (startWindow("netplay game", {false, 160, 90, 2, 0}) != 0)
            return 1;
        if (_setsUp)
            setUpNetplay({{&_pads[0], &_pads[1]}, {ALLEGRO_KEY_ESCAPE}});
        return 0;
    }
    void step(double) override {
        _position += random(0, 3);
        if (_diverges && steps() == 25)
            _position += localPlayer();
        if (steps() == 10 && !steppingAgain())
            std::puts("netplay game: step 10");
        if (steps() + 1 == 240 || input().keyPressed(ALLEGRO_KEY_ESCAPE))
            quit();
    }
    void draw() override {}
    int done() override {
        std::printf("netplay game: at %lld after %lld steps\n", _position, steps());
        return 0;
    }
    bool saveState(GameState& state) const override {
        state.write(_position);
        return true;
    }
    void loadState(GameState& state) override { state.read(_position); }
    bool peerLost() override { return _playsAlone; }

private:
    bool _diverges;
    bool _playsAlone;
    bool _setsUp;
    Controller _pads[2];
    long long _position = 0;
};

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const auto has = [&](const char* word) {
        for (int i = 3; i < argc; ++i)
            if (std::strcmp(argv[i], word) == 0)
                return true;
        return false;
    };
    NetplayGame game(has("diverge"), has("alone"), !has("unset"));
    const int port = std::atoi(argv[2]);
    const bool online = std::strcmp(argv[1], "--host") == 0
                            ? game.hostNetplay(port, "netplay game", "1")
                            : game.joinNetplay("127.0.0.1", port, "netplay game", "1");
    if (!online) {
        std::fprintf(stderr, "netplay game: %s\n", game.sessionError().c_str());
        return 1;
    }
    return game.run();
}
