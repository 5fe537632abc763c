// Pong on ZarvoEngine: two paddles, a ball and a score. The left player plays with W and S (or
// the d-pad of the first gamepad), the right player with the arrow keys (or the d-pad of the
// second gamepad); Escape quits. The players' bindings are saved when the game ends and restored
// when it starts, so each pad stays with its player whatever order the pads are plugged in.
#include "Misc.h"
#include "Player.h"
#include "ZarvoEngine.h"

#include <allegro5/allegro_primitives.h>

#include <cmath>

namespace {

const int WIDTH = 320;
const int HEIGHT = 180;
const float PADDLE_WIDTH = 4;
const float PADDLE_HEIGHT = 32;
const float PADDLE_SPEED = 3;
const float BALL_SIZE = 4;
const float BALL_SPEED = 2;
const char* const BINDINGS_FILE = "data/bindings.json";

struct Paddle {
    float x;
    float y; // top edge
    int score;
};

} // namespace

class Pong : public ZarvoEngine {
public:
    int init() override {
        // The window first (it starts Allegro), then the frame timer, then everything that reads
        // input or draws.
        if (_window->init("Pong", WIDTH, HEIGHT, 2, 0, false) != 0)
            return 1;
        setFramerate(60);
        _players.add(new Player("Left"));
        _players.add(new Player("Right"));
        // Two keys, and the player's own gamepad laid out by position, if there is one.
        const int keys[2][2] = {{ALLEGRO_KEY_W, ALLEGRO_KEY_S}, {ALLEGRO_KEY_UP, ALLEGRO_KEY_DOWN}};
        for (int player = 0; player < 2; ++player) {
            Controller* pad = _players.getPlayer(player)->getController();
            pad->addButton(PAD_UP, keys[player][0], 0, 0, 0, 0.0f, -1);
            pad->addButton(PAD_DOWN, keys[player][1], 0, 0, 0, 0.0f, -1);
            pad->useStandardLayout(player);
        }
        _players.loadBindings(BINDINGS_FILE);
        _paddles[0] = {8, (HEIGHT - PADDLE_HEIGHT) / 2, 0};
        _paddles[1] = {WIDTH - 8 - PADDLE_WIDTH, (HEIGHT - PADDLE_HEIGHT) / 2, 0};
        serve(1);
        return 0;
    }

    int done() override {
        _players.saveBindings(BINDINGS_FILE);
        return 0;
    }

    void update() override {
        al_wait_for_event(_eventQueue, &_event); // one update per tick of the frame timer
        if (_input.getKey(ALLEGRO_KEY_ESCAPE))
            _quit = true;
        for (int player = 0; player < 2; ++player)
            movePaddle(_paddles[player], _players.getPlayer(player)->getController());
        moveBall();
    }

    void render() override {
        _window->beginRender();
        al_clear_to_color(al_map_rgb(10, 10, 30));
        for (float y = 0; y < HEIGHT; y += 8)
            al_draw_filled_rectangle(WIDTH / 2 - 1, y, WIDTH / 2 + 1, y + 4,
                                     al_map_rgb(60, 60, 90));
        const ALLEGRO_COLOR colours[2] = {al_map_rgb(0, 200, 255), al_map_rgb(255, 200, 0)};
        for (int player = 0; player < 2; ++player) {
            const Paddle& paddle = _paddles[player];
            al_draw_filled_rectangle(paddle.x, paddle.y, paddle.x + PADDLE_WIDTH,
                                     paddle.y + PADDLE_HEIGHT, colours[player]);
            al_draw_textf(_window->font(), colours[player], WIDTH / 2 + (player ? 20 : -20), 4,
                          ALLEGRO_ALIGN_CENTRE, "%d", paddle.score);
        }
        al_draw_filled_rectangle(_ballX, _ballY, _ballX + BALL_SIZE, _ballY + BALL_SIZE,
                                 al_map_rgb(255, 255, 255));
        _window->endRender();
    }

private:
    static void movePaddle(Paddle& paddle, Controller* pad) {
        if (pad->getButton(PAD_UP))
            paddle.y = std::fmax(paddle.y - PADDLE_SPEED, 0);
        if (pad->getButton(PAD_DOWN))
            paddle.y = std::fmin(paddle.y + PADDLE_SPEED, HEIGHT - PADDLE_HEIGHT);
    }

    void moveBall() {
        _ballX += _ballDX;
        _ballY += _ballDY;
        if (_ballY < 0 || _ballY + BALL_SIZE > HEIGHT)
            _ballDY = -_ballDY;
        for (const Paddle& paddle : _paddles) {
            const bool meets = _ballX < paddle.x + PADDLE_WIDTH && paddle.x < _ballX + BALL_SIZE &&
                               _ballY < paddle.y + PADDLE_HEIGHT && paddle.y < _ballY + BALL_SIZE;
            const bool towards = (_ballDX < 0) == (paddle.x < WIDTH / 2);
            if (meets && towards) {
                _ballDX = -_ballDX;
                // Where the ball meets the paddle steers it: the edges send it off steeply.
                _ballDY = (_ballY + BALL_SIZE / 2 - paddle.y - PADDLE_HEIGHT / 2) / 8;
            }
        }
        if (_ballX + BALL_SIZE < 0) {
            ++_paddles[1].score;
            serve(-1);
        } else if (_ballX > WIDTH) {
            ++_paddles[0].score;
            serve(1);
        }
    }

    // The ball starts from the centre towards the player on the side of `direction`.
    void serve(int direction) {
        _ballX = (WIDTH - BALL_SIZE) / 2;
        _ballY = (HEIGHT - BALL_SIZE) / 2;
        _ballDX = direction * BALL_SPEED;
        _ballDY = random(-1, 3) * 0.5f;
    }

    PlayerManager _players;
    Paddle _paddles[2]{};
    float _ballX = 0;
    float _ballY = 0;
    float _ballDX = 0;
    float _ballDY = 0;
};

int main() {
    Pong pong;
    return pong.run();
}
