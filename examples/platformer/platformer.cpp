// A platformer on ZarvoEngine: one player runs and jumps through a level larger than the screen,
// made in Tiled (data/level.tmj), and picks up its coins. The arrow keys (or the first gamepad's
// d-pad) run; Space or Z (or the pad's A or B button) jump, higher while held; Escape quits. The
// player and the coins are Aseprite sheets (data/hero.json, data/coin.json), the score is in the
// pixel font.
//
// `platformer --record FILE` records the session into FILE (FILE.part until the game ends),
// `platformer --replay FILE` plays it back (a key stops it). Each coin picked up prints
// "platformer: coin N of M"; at its end the game prints one line with its final state:
// "platformer: at X Y, N of M coins, S steps". `platformer --sync-test` plays with every step
// checked to be deterministic (ZarvoGame::syncTest).
#include <zarvo/Animation.h>
#include <zarvo/Camera.h>
#include <zarvo/Collision.h>
#include <zarvo/Controller.h>
#include <zarvo/Data.h>
#include <zarvo/Sound.h>
#include <zarvo/SpriteSheet.h>
#include <zarvo/Text.h>
#include <zarvo/TileMap.h>
#include <zarvo/ZarvoGame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

using namespace zarvo;

namespace {

// fullScreen, width, height, scaleWin, scaleFull: 320x180 pixels, the window as large as fits.
const Settings WINDOW = {false, 320, 180, 0, 0};
// The name its recordings bear.
const char* const GAME = "platformer";
// The map's layers: drawn behind the player, solid, and its objects.
const char* const BACK_LAYER = "Back";
const char* const GROUND_LAYER = "Ground";
const char* const THINGS_LAYER = "Things";
const char* const SOLID = "solid";

// The player's body within its 16x16 sprite: what meets the tiles and the coins.
const float BODY_WIDTH = 10;
const float BODY_HEIGHT = 14;
const int SPRITE_LEFT = 3; // from the sprite's left edge to the body's
const int SPRITE_TOP = 2;
// In pixels a step, and pixels a step each step.
const float RUN_SPEED = 2;
const float RUN_ACCELERATION = 0.25f;
const float GRAVITY = 0.25f;
const float JUMP_SPEED = 5.8f; // about four tiles high
const float FALL_SPEED = 6;
// A jump let go early rises no faster than this: the longer it is held, the higher it goes.
const float LET_GO_SPEED = 1.5f;
// A jump is still taken a few steps after running off a ledge, and a press a few steps before
// landing is kept for the landing: the game feels fair.
const int JUMP_GRACE_STEPS = 5;
// The camera scrolls once the player leaves a zone this large in the view's middle.
const float DEAD_ZONE_WIDTH = 48;
const float DEAD_ZONE_HEIGHT = 40;
// The music under the sounds.
const float MUSIC_VOLUME = 0.5f;

// `value` in nine significant digits, which read back as the same float.
std::string exactly(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// Moves `speed` towards `target` by at most `step`.
float approach(float speed, float target, float step) {
    return speed < target ? std::min(speed + step, target) : std::max(speed - step, target);
}

struct Coin {
    Rect rect;
    bool taken = false;
};

} // namespace

class Platformer : public ZarvoGame {
public:
    int init() override {
        if (startWindow("Platformer", WINDOW) != 0)
            return 1;
        // After the window, so that the images are the window's. Each failure prints its line.
        if (!_level.load(gameDataFile("level.tmj")) || !_hero.load(gameDataFile("hero.json")) ||
            !_coinSheet.load(gameDataFile("coin.json")) ||
            !_jumpSound.load(gameDataFile("jump.wav")) ||
            !_coinSound.load(gameDataFile("coin.ogg")) || !_music.load(gameDataFile("music.ogg")))
            return 1;
        if (!readThings())
            return 1;
        _pad.mapKey(PAD_LEFT, ALLEGRO_KEY_LEFT);
        _pad.mapKey(PAD_RIGHT, ALLEGRO_KEY_RIGHT);
        // Both jump keys on one button.
        _pad.mapKey(PAD_A, ALLEGRO_KEY_SPACE);
        _pad.addKey(PAD_A, ALLEGRO_KEY_Z);
        // The first gamepad by position, now or once it is plugged in: its d-pad runs, the buttons
        // at A's and B's places jump.
        _pad.useStandardLayout(0);
        _camera.setBounds(_level.bounds());
        _heroAnimation = _hero.animation("idle");
        _coinAnimation = _coinSheet.animation("spin");
        startAgain();
        _music.setVolume(MUSIC_VOLUME);
        _music.play();
        return 0;
    }

    // Replays `file` (before run).
    bool replay(const std::string& file) {
        _replayed = true;
        return replayFrom(file, GAME);
    }
    bool replayed() const { return _replayed; }
    // Called before run.
    void recording() { _recorded = true; }
    bool recorded() const { return _recorded; }

    int done() override {
        std::printf("platformer: at %s %s, %d of %zu coins, %lld steps\n", exactly(_body.x).c_str(),
                    exactly(_body.y).c_str(), _score, _coins.size(), steps());
        return 0;
    }

    // Everything the steps change, for the sync test: the start, the map and the sheets are
    // read once, in init.
    bool saveState(GameState& state) const override {
        state.write(_body);
        for (float value : {_speedX, _speedY})
            state.write(value);
        state.write(_facingLeft);
        state.write(_stepsOffFloor);
        state.write(_stepsSinceJumpPressed);
        for (const Coin& coin : _coins)
            state.write(coin.taken);
        state.write(_score);
        state.write(_camera);
        state.write(_heroAnimation);
        state.write(_coinAnimation);
        return true;
    }
    void loadState(GameState& state) override {
        state.read(_body);
        for (float* value : {&_speedX, &_speedY})
            state.read(*value);
        state.read(_facingLeft);
        state.read(_stepsOffFloor);
        state.read(_stepsSinceJumpPressed);
        for (Coin& coin : _coins)
            state.read(coin.taken);
        state.read(_score);
        state.read(_camera);
        state.read(_heroAnimation);
        state.read(_coinAnimation);
    }

    void step(double) override {
        const Input& in = input();
        if (in.keyPressed(ALLEGRO_KEY_ESCAPE)) // a tap, however short, is seen
            quit();
        const int run = in.down(_pad, PAD_RIGHT) - in.down(_pad, PAD_LEFT);
        if (run != 0)
            _facingLeft = run < 0;
        _speedX = approach(_speedX, run * RUN_SPEED, RUN_ACCELERATION);
        jump(in.pressed(_pad, PAD_A) || in.pressed(_pad, PAD_B),
             in.down(_pad, PAD_A) || in.down(_pad, PAD_B));
        _speedY = std::min(_speedY + GRAVITY, FALL_SPEED);

        const Touched touched =
            moveThroughTiles(_level, GROUND_LAYER, SOLID, _body, _speedX, _speedY);
        if (touched.wallLeft || touched.wallRight)
            _speedX = 0;
        if (touched.floor || touched.ceiling)
            _speedY = 0;
        _stepsOffFloor = touched.floor ? 0 : _stepsOffFloor + 1;
        if (_body.y > _level.bounds().bottom()) // fell into a pit
            startAgain();
        takeCoins();

        _camera.follow(_body, DEAD_ZONE_WIDTH, DEAD_ZONE_HEIGHT);
        const char* pose = !touched.floor ? "jump" : _speedX != 0 ? "run" : "idle";
        _heroAnimation.play(_hero.tagIndex(pose));
        _heroAnimation.step();
        _coinAnimation.step();
    }

    void draw() override {
        al_clear_to_color(al_map_rgb(110, 180, 240));
        _level.draw(BACK_LAYER, _camera);
        _level.draw(GROUND_LAYER, _camera);
        // The sprites at whole pixels in the buffer, as the camera draws the tiles.
        al_hold_bitmap_drawing(true);
        for (const Coin& coin : _coins)
            if (!coin.taken)
                _coinSheet.draw(_coinAnimation, bufferX(coin.rect.x), bufferY(coin.rect.y));
        _hero.draw(_heroAnimation, bufferX(_body.x) - SPRITE_LEFT, bufferY(_body.y) - SPRITE_TOP,
                   _facingLeft ? ALLEGRO_FLIP_HORIZONTAL : 0);
        al_hold_bitmap_drawing(false);
        const std::string score =
            "COINS " + std::to_string(_score) + "/" + std::to_string(_coins.size());
        drawText(window().font(), al_map_rgb(40, 40, 80), 5, 5, 1, ALLEGRO_ALIGN_LEFT, score);
        drawText(window().font(), al_map_rgb(255, 255, 255), 4, 4, 1, ALLEGRO_ALIGN_LEFT, score);
        if (_score == static_cast<int>(_coins.size()))
            drawText(window().font(), al_map_rgb(255, 230, 80), WINDOW.width / 2, 40, 2,
                     ALLEGRO_ALIGN_CENTRE, "ALL COINS!");
    }

private:
    // The coins and the player's start, from the map's object layer.
    bool readThings() {
        std::optional<Rect> start;
        if (const ObjectLayer* things = _level.objectLayer(THINGS_LAYER))
            for (const MapObject& thing : things->objects) {
                if (thing.type == "coin")
                    _coins.push_back({thing.rect});
                else if (thing.type == "start")
                    start = thing.rect;
            }
        if (!start) {
            std::fprintf(stderr, "platformer: %s: no \"start\" in its %s layer\n",
                         gameDataFile("level.tmj").c_str(), THINGS_LAYER);
            return false;
        }
        _start = *start;
        return true;
    }

    // The player standing on the start point, still.
    void startAgain() {
        _body = {_start.x - BODY_WIDTH / 2, _start.y - BODY_HEIGHT, BODY_WIDTH, BODY_HEIGHT};
        _speedX = _speedY = 0;
        _camera.centreOn(_body.x, _body.y);
    }

    // A press is kept a few steps; it jumps from the floor, or just after leaving it.
    void jump(bool pressed, bool held) {
        _stepsSinceJumpPressed = pressed ? 0 : _stepsSinceJumpPressed + 1;
        if (_stepsSinceJumpPressed <= JUMP_GRACE_STEPS && _stepsOffFloor <= JUMP_GRACE_STEPS) {
            _speedY = -JUMP_SPEED;
            _stepsSinceJumpPressed = _stepsOffFloor = JUMP_GRACE_STEPS + 1;
            _jumpSound.play();
        }
        if (!held && _speedY < -LET_GO_SPEED)
            _speedY = -LET_GO_SPEED;
    }

    void takeCoins() {
        for (Coin& coin : _coins)
            if (!coin.taken && overlaps(_body, coin.rect)) {
                coin.taken = true;
                ++_score;
                _coinSound.play();
                if (!steppingAgain()) // printed once, under the sync test too
                    std::printf("platformer: coin %d of %zu\n", _score, _coins.size());
            }
    }

    int bufferX(float worldX) const {
        return static_cast<int>(std::floor(_camera.toBufferX(worldX)));
    }
    int bufferY(float worldY) const {
        return static_cast<int>(std::floor(_camera.toBufferY(worldY)));
    }

    TileMap _level;
    SpriteSheet _hero;
    SpriteSheet _coinSheet;
    Sound _jumpSound;
    Sound _coinSound;
    Music _music;
    Controller _pad;
    bool _recorded = false;
    bool _replayed = false;

    // What the steps change: the state a replay gives again.
    Rect _start;
    Rect _body;
    float _speedX = 0;
    float _speedY = 0;
    bool _facingLeft = false;
    int _stepsOffFloor = JUMP_GRACE_STEPS + 1;
    int _stepsSinceJumpPressed = JUMP_GRACE_STEPS + 1;
    std::vector<Coin> _coins;
    int _score = 0;
    Camera _camera{WINDOW.width, WINDOW.height};
    Animation _heroAnimation;
    Animation _coinAnimation;
};

int main(int argc, char** argv) {
    Platformer game;
    if (argc == 3 && std::strcmp(argv[1], "--record") == 0) {
        if (!game.recordTo(argv[2], GAME)) {
            std::fprintf(stderr, "platformer: cannot record to %s: %s\n", argv[2],
                         game.sessionError().c_str());
            return 1;
        }
        game.recording();
    } else if (argc == 3 && std::strcmp(argv[1], "--replay") == 0) {
        if (!game.replay(argv[2])) {
            std::fprintf(stderr, "platformer: cannot replay %s: %s\n", argv[2],
                         game.sessionError().c_str());
            return 1;
        }
    } else if (argc == 2 && std::strcmp(argv[1], "--sync-test") == 0) {
        game.syncTest();
    } else if (argc > 1) {
        std::fputs("usage: platformer [--record FILE | --replay FILE | --sync-test]\n", stderr);
        return 2;
    }
    const int status = game.run();
    // A recording not written whole fails; the replay of one cut short has played what it had.
    if ((game.recorded() || game.replayed()) && !game.sessionError().empty()) {
        std::fprintf(stderr, "platformer: %s\n", game.sessionError().c_str());
        if (game.recorded())
            return status == 0 ? 1 : status;
    }
    return status;
}
