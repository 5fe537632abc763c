// Pong on ZarvoEngine: two paddles, a ball and a score. The left player plays with W and S (or
// the d-pad of the first gamepad), the right player with the arrow keys (or the d-pad of the
// second gamepad); Escape quits. F1 rebinds the left paddle (up, then down), F2 the right one;
// Escape cancels a rebind. The players' bindings are saved after each rebind and restored when
// the game starts, so each pad stays with its player whatever order the pads are plugged in.
//
// `pong --record FILE` records the session into FILE (FILE.part until pong ends), `pong --replay
// FILE` plays it back (a key stops it); the replay of a session cut short, left in FILE.part,
// plays what it holds, then says so. After "attractSeconds" without input pong plays a recording
// of its own, data/attract.zrec, until a key is pressed. At its end pong prints one line with its
// final state: "pong: score L R, ball at X Y moving DX DY". `pong --sync-test [DEPTH]` plays with
// every step checked to be deterministic (ZarvoGame::syncTest, DEPTH steps back, 4 unless given),
// without the attract mode.
//
// Online, `pong --host PORT` waits for a player who runs `pong --join HOST:PORT`: the host plays
// the left paddle, the joiner the right one, each with either pair of keys or the first gamepad
// of their own machine. Escape on either ends the game on both. --record FILE records both
// players; --replay FILE plays the local player from a recording of that player.
#include <zarvo/Data.h>
#include <zarvo/Misc.h>
#include <zarvo/Player.h>
#include <zarvo/Text.h>
#include <zarvo/ZarvoGame.h>

#include <allegro5/allegro_primitives.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

using namespace zarvo;

namespace {

// The window's settings: "fullscreen", "width" and "height" (the court), "scaleWin", "scaleFull";
// and pong's own: "ballSpeed", in pixels a step, and "attractSeconds", the time without input
// before the attract mode (20 when it is left out, 0 for none). Beside the game's executable, in
// data/, with the attract mode's recording.
const char* const SETTINGS_FILE = "pong.json";
const char* const ATTRACT_FILE = "attract.zrec";
// The name its recordings bear, and its version, which a netplay peer must play too.
const char* const GAME = "pong";
const char* const VERSION = PONG_VERSION;
const float PADDLE_WIDTH = 4;
const float PADDLE_HEIGHT = 32;
const float PADDLE_SPEED = 3;
const float BALL_SIZE = 4;
// In the player's own folder (userFile).
const char* const BINDINGS_FILE = "bindings.json";
// The keys that rebind each player's paddle.
const int REBIND_KEYS[2] = {ALLEGRO_KEY_F1, ALLEGRO_KEY_F2};
const ALLEGRO_COLOR PADDLE_COLOURS[2] = {{0, 200 / 255.0f, 1, 1}, {1, 200 / 255.0f, 0, 1}};

struct Paddle {
    float x;
    float y; // top edge
    int score;
};

// A start-up that cannot go on says why in one line of the game's own, and init returns 1. The
// problem may quote a file's bytes: they are shown as the engine shows them (oneLine).
int startUpError(const std::string& problem) {
    std::fprintf(stderr, "pong: %s\n", oneLine(problem).c_str());
    return 1;
}

// `value` in nine significant digits, which read back as the same float.
std::string exactly(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

} // namespace

class Pong : public ZarvoGame {
public:
    int init() override {
        // The start first; then the window and the frame timer; then everything that draws.
        const std::string problem = readStart();
        if (!problem.empty())
            return startUpError(problem);
        if (startWindow("Pong", _settings) != 0)
            return 1;
        newGame();
        return 0;
    }

    // What pong's steps depend on from the start: the settings, the players and their bindings,
    // as a replay recorded them. Empty when all is read, otherwise the problem, which names the
    // file it is in. It needs no window.
    std::string readStart() {
        const std::string settingsFile = gameDataFile(SETTINGS_FILE);
        std::optional<json> file;
        try {
            file = Data().readJsonFile(settingsFile);
        } catch (const std::exception& error) { // not JSON
            return settingsFile + ": " + error.what();
        }
        if (!file)
            return settingsFile + " is missing or unreadable";
        if (const auto error = sessionValue(
                "settings", *file, [this](const json& settings) { readSettings(settings); }))
            return startValueProblem("settings", *error, settingsFile);
        _players.add(new Player("Left"));
        _players.add(new Player("Right"));
        const int keys[2][2] = {{ALLEGRO_KEY_W, ALLEGRO_KEY_S}, {ALLEGRO_KEY_UP, ALLEGRO_KEY_DOWN}};
        if (localPlayer() >= 0) {
            // Online, this machine's player has both pairs of keys and its first gamepad; the
            // steps read Escape from either player.
            Controller& own = *pad(localPlayer());
            for (const auto& pair : keys) {
                own.addKey(PAD_UP, pair[0]);
                own.addKey(PAD_DOWN, pair[1]);
            }
            own.useStandardLayout(0);
            setUpNetplay({{pad(0), pad(1)}, {ALLEGRO_KEY_ESCAPE}, _inputDelay, _silentSeconds});
            return "";
        }
        // Two keys, and the player's own gamepad laid out by position: now, or when it is
        // plugged in.
        for (int player = 0; player < 2; ++player) {
            pad(player)->mapKey(PAD_UP, keys[player][0]);
            pad(player)->mapKey(PAD_DOWN, keys[player][1]);
            pad(player)->useStandardLayout(player);
        }
        _players.loadBindings(userFile(BINDINGS_FILE));
        if (const auto error =
                sessionValue("bindings", _players.bindings(),
                             [this](const json& bindings) { _players.setBindings(bindings); }))
            return startValueProblem("bindings", *error, userFile(BINDINGS_FILE));
        return "";
    }

    // Replays `file` (before run).
    bool replay(const std::string& file) {
        _replayed = file;
        return replayFrom(file, GAME);
    }
    bool replayed() const { return !_replayed.empty(); }

    int done() override {
        std::printf("pong: score %d %d, ball at %s %s moving %s %s\n", _paddles[0].score,
                    _paddles[1].score, exactly(_ballX).c_str(), exactly(_ballY).c_str(),
                    exactly(_ballDX).c_str(), exactly(_ballDY).c_str());
        return 0;
    }

    // Called before run: the attract mode waits while a session is recorded, the steps are sync
    // tested or the game is played online.
    void recording() { _recorded = true; }
    bool recorded() const { return _recorded; }
    void syncTesting() { _syncTested = true; }

    // Everything the steps change, for the sync test.
    bool saveState(GameState& state) const override {
        for (const Paddle& paddle : _paddles) {
            state.write(paddle.x);
            state.write(paddle.y);
            state.write(paddle.score);
        }
        for (float value : {_ballX, _ballY, _ballDX, _ballDY})
            state.write(value);
        state.write(_idleSteps);
        state.write(_attract);
        return true;
    }
    void loadState(GameState& state) override {
        for (Paddle& paddle : _paddles) {
            state.read(paddle.x);
            state.read(paddle.y);
            state.read(paddle.score);
        }
        for (float* value : {&_ballX, &_ballY, &_ballDX, &_ballDY})
            state.read(*value);
        state.read(_idleSteps);
        state.read(_attract);
    }

    void step(double) override {
        const Input& in = input();
        // The attract mode starts with the next step, as the recording did.
        if (!replaying() && !_recorded && !_syncTested && localPlayer() < 0 && idleTooLong()) {
            startAttract();
            return;
        }
        if (in.keyPressed(ALLEGRO_KEY_ESCAPE)) // a tap, however short, is seen
            quit();
        for (int player = 0; player < 2; ++player)
            if (in.keyPressed(REBIND_KEYS[player]))
                rebind(*pad(player), {PAD_UP, PAD_DOWN});
        // The game waits while a paddle is rebound.
        if (rebinding())
            return;
        for (int player = 0; player < 2; ++player)
            movePaddle(_paddles[player], *pad(player));
        moveBall();
    }

    void rebindEnded(Controller&, bool completed) override {
        if (completed)
            _players.saveBindings(userFile(BINDINGS_FILE));
    }

    // The attract mode plays on until a key stops it; a replay of the player's ends pong.
    void replayEnded(bool stopped) override {
        if (!_attract) {
            quit();
        } else if (stopped) {
            std::puts("pong: attract mode ended");
            _attract = false;
            _idleSteps = 0;
            newGame();
        } else {
            startAttract();
        }
    }

    void draw() override {
        al_clear_to_color(al_map_rgb(10, 10, 30));
        for (float y = 0; y < _settings.height; y += 8)
            al_draw_filled_rectangle(_settings.width / 2 - 1, y, _settings.width / 2 + 1, y + 4,
                                     al_map_rgb(60, 60, 90));
        for (int player = 0; player < 2; ++player) {
            const Paddle& paddle = _paddles[player];
            al_draw_filled_rectangle(paddle.x, paddle.y, paddle.x + PADDLE_WIDTH,
                                     paddle.y + PADDLE_HEIGHT, PADDLE_COLOURS[player]);
            drawText(window().font(), PADDLE_COLOURS[player],
                     _settings.width / 2 + (player ? 20 : -20), 4, 1, ALLEGRO_ALIGN_CENTRE,
                     std::to_string(paddle.score));
        }
        al_draw_filled_rectangle(_ballX, _ballY, _ballX + BALL_SIZE, _ballY + BALL_SIZE,
                                 al_map_rgb(255, 255, 255));
        if (rebinding())
            drawRebindPrompt();
        if (_attract)
            drawText(window().font(), al_map_rgb(255, 255, 255), _settings.width / 2,
                     _settings.height - 12, 1, ALLEGRO_ALIGN_CENTRE, "PRESS A KEY");
    }

private:
    Controller* pad(int player) { return _players.getPlayer(player)->getController(); }

    // Throws what is missing or wrong (not JSON, a key missing, a wrong value).
    void readSettings(const json& settings) {
        _settings = readWindowSettings(settings);
        // Settings of pong's own: their errors name the key.
        _ballSpeed = static_cast<float>(readNumber(settings, "ballSpeed"));
        const double attractSeconds =
            settings.contains("attractSeconds") ? readNumber(settings, "attractSeconds") : 20;
        _attractSteps = static_cast<long long>(attractSeconds * 60);
        // Online: "netplayInputDelay", in steps, and "peerSilentSeconds", the silence after which
        // the peer is lost.
        _inputDelay =
            settings.contains("netplayInputDelay")
                ? readWholeNumber(settings, "netplayInputDelay", 0, NetplaySetup::MOST_INPUT_DELAY)
                : NetplaySetup::DEFAULT_INPUT_DELAY;
        _silentSeconds = settings.contains("peerSilentSeconds")
                             ? readNumber(settings, "peerSilentSeconds")
                             : NetplaySetup{}.silentSeconds;
    }

    // The start value `name` could not be read: the replay's recording, or pong's own `file`,
    // holds it.
    std::string startValueProblem(const std::string& name, const StartValueError& error,
                                  const std::string& file) const {
        if (error.recorded)
            return "cannot replay " + _replayed + ": its \"" + name + "\": " + error.what;
        return file + ": " + error.what;
    }

    // Scores at 0, paddles in the middle, the ball served.
    void newGame() {
        seedRandom(std::time(nullptr));
        _paddles[0] = {8, (_settings.height - PADDLE_HEIGHT) / 2, 0};
        _paddles[1] = {_settings.width - 8 - PADDLE_WIDTH, (_settings.height - PADDLE_HEIGHT) / 2,
                       0};
        serve(1);
    }

    // Whether the players have given no input for "attractSeconds" (0: never): no key and no pad
    // button down.
    bool idleTooLong() {
        const Input& in = input();
        bool active = in.anyKeyDown();
        for (int player = 0; player < 2 && !active; ++player)
            for (int id = FIRST_PAD_BUTTON; id < MAX_BUTTONS && !active; ++id)
                active = in.down(*pad(player), id);
        _idleSteps = active ? 0 : _idleSteps + 1;
        return _attractSteps > 0 && _idleSteps >= _attractSteps;
    }

    // Plays data/attract.zrec from a new game; without it, pong goes on waiting.
    void startAttract() {
        _idleSteps = 0;
        if (!startReplay(gameDataFile(ATTRACT_FILE), GAME)) {
            std::fprintf(stderr, "pong: no attract mode: %s: %s\n",
                         gameDataFile(ATTRACT_FILE).c_str(), sessionError().c_str());
            _attractSteps = 0;
            return;
        }
        std::puts("pong: attract mode");
        _attract = true;
        newGame();
    }

    void movePaddle(Paddle& paddle, Controller& pad) {
        const Input& in = input();
        if (in.down(pad, PAD_UP))
            paddle.y = std::fmax(paddle.y - PADDLE_SPEED, 0);
        if (in.down(pad, PAD_DOWN))
            paddle.y = std::fmin(paddle.y + PADDLE_SPEED, _settings.height - PADDLE_HEIGHT);
    }

    // "LEFT: PRESS UP" over the court, in the player's colour; nothing while the input just
    // given is still held.
    void drawRebindPrompt() {
        const int player = rebindPad() == pad(0) ? 0 : 1;
        const int button = rebindButton();
        if (button == PAD_UNDEFINED)
            return;
        al_draw_filled_rectangle(0, _settings.height / 2 - 12, _settings.width,
                                 _settings.height / 2 + 12, al_map_rgb(0, 0, 0));
        drawText(window().font(), PADDLE_COLOURS[player], _settings.width / 2,
                 _settings.height / 2 - 4, 1, ALLEGRO_ALIGN_CENTRE,
                 std::string(player == 0 ? "LEFT" : "RIGHT") + ": PRESS " +
                     (button == PAD_UP ? "UP" : "DOWN") + " (ESCAPE: CANCEL)");
    }

    void moveBall() {
        _ballX += _ballDX;
        _ballY += _ballDY;
        if (_ballY < 0 || _ballY + BALL_SIZE > _settings.height)
            _ballDY = -_ballDY;
        for (const Paddle& paddle : _paddles) {
            const bool meets = _ballX < paddle.x + PADDLE_WIDTH && paddle.x < _ballX + BALL_SIZE &&
                               _ballY < paddle.y + PADDLE_HEIGHT && paddle.y < _ballY + BALL_SIZE;
            const bool towards = (_ballDX < 0) == (paddle.x < _settings.width / 2);
            if (meets && towards) {
                _ballDX = -_ballDX;
                // Where the ball meets the paddle steers it: the edges send it off steeply.
                _ballDY = (_ballY + BALL_SIZE / 2 - paddle.y - PADDLE_HEIGHT / 2) / 8;
            }
        }
        if (_ballX + BALL_SIZE < 0) {
            ++_paddles[1].score;
            serve(-1);
        } else if (_ballX > _settings.width) {
            ++_paddles[0].score;
            serve(1);
        }
    }

    // The ball starts from the centre towards the player on the side of `direction`.
    void serve(int direction) {
        _ballX = (_settings.width - BALL_SIZE) / 2;
        _ballY = (_settings.height - BALL_SIZE) / 2;
        _ballDX = direction * _ballSpeed;
        _ballDY = random(-1, 3) * 0.5f;
    }

    Settings _settings{};
    float _ballSpeed = 0;
    long long _attractSteps = 0;
    int _inputDelay = 0;
    double _silentSeconds = 0;
    long long _idleSteps = 0;
    bool _attract = false;
    bool _recorded = false;
    bool _syncTested = false;
    std::string _replayed;
    PlayerManager _players;
    Paddle _paddles[2]{};
    float _ballX = 0;
    float _ballY = 0;
    float _ballDX = 0;
    float _ballDY = 0;
};

namespace {

// What the command line asks for; an empty file when none.
struct Options {
    std::string record;
    std::string replay;
    bool syncTest = false;
    int syncDepth = 4;
    std::string host;
    std::string join;
};

std::optional<Options> readOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        std::string* value = option == "--record"   ? &options.record
                             : option == "--replay" ? &options.replay
                             : option == "--host"   ? &options.host
                             : option == "--join"   ? &options.join
                                                    : nullptr;
        if (option == "--sync-test") {
            options.syncTest = true;
            if (i + 1 < argc && std::isdigit(static_cast<unsigned char>(argv[i + 1][0])))
                options.syncDepth = std::atoi(argv[++i]);
        } else if (value && i + 1 < argc && value->empty() && argv[i + 1][0])
            *value = argv[++i];
        else
            return std::nullopt;
    }
    const bool online = !options.host.empty() || !options.join.empty();
    const int sessions = !options.record.empty() + !options.replay.empty() + options.syncTest;
    if (sessions > 1 || (!options.host.empty() && !options.join.empty()) ||
        (online && options.syncTest))
        return std::nullopt;
    return options;
}

// A port of 1 to 65535 in `text`, or 0.
int portIn(const std::string& text) {
    char* end = nullptr;
    const long port = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == 0 && port > 0 && port <= 65535 ? static_cast<int>(port) : 0;
}

// Hosts or joins as `options` say; false, having said why, when that failed.
bool goOnline(Pong& pong, const Options& options) {
    if (!options.host.empty()) {
        if (pong.hostNetplay(portIn(options.host), GAME, VERSION))
            return true;
        std::fprintf(stderr, "pong: cannot host on port %s: %s\n", options.host.c_str(),
                     pong.sessionError().c_str());
        return false;
    }
    const std::size_t colon = options.join.rfind(':');
    const int port = colon == std::string::npos ? 0 : portIn(options.join.substr(colon + 1));
    if (port && pong.joinNetplay(options.join.substr(0, colon), port, GAME, VERSION))
        return true;
    std::fprintf(stderr, "pong: cannot join %s: %s\n", options.join.c_str(),
                 port ? pong.sessionError().c_str() : "it is no HOST:PORT");
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = readOptions(argc, argv);
    if (!options) {
        std::fputs("usage: pong [--record FILE | --replay FILE | --sync-test [DEPTH]]"
                   " [--host PORT | --join HOST:PORT]\n",
                   stderr);
        return 2;
    }
    Pong pong;
    // The files first, so that one that cannot be used is said before a peer is waited for.
    if (!options->record.empty()) {
        if (!pong.recordTo(options->record, GAME)) {
            std::fprintf(stderr, "pong: cannot record to %s: %s\n", options->record.c_str(),
                         pong.sessionError().c_str());
            return 1;
        }
        pong.recording();
    } else if (!options->replay.empty()) {
        if (!pong.replay(options->replay)) {
            std::fprintf(stderr, "pong: cannot replay %s: %s\n", options->replay.c_str(),
                         pong.sessionError().c_str());
            return 1;
        }
    } else if (options->syncTest) {
        if (!pong.syncTest(options->syncDepth)) {
            std::fprintf(stderr, "pong: %s\n", pong.sessionError().c_str());
            return 2;
        }
        pong.syncTesting();
    }
    if ((!options->host.empty() || !options->join.empty()) && !goOnline(pong, *options))
        return 1;
    const int status = pong.run();
    // A recording not written whole fails; the replay of one cut short has played what it had.
    if ((pong.recorded() || pong.replayed()) && !pong.sessionError().empty()) {
        std::fprintf(stderr, "pong: %s\n", pong.sessionError().c_str());
        if (pong.recorded())
            return status == 0 ? 1 : status;
    }
    return status;
}
