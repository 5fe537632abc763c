#ifndef ZARVO_GAME_H
#define ZARVO_GAME_H

#include "Data.h"
#include "Player.h"
#include "ZarvoEngine.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_primitives.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

// A marker that one player moves over the buffer; its four lamps show the directions pressed
// in the current frame.
class EntityPlayer {
public:
    EntityPlayer(int id, std::string name, float x, float y);
    virtual ~EntityPlayer() = default;

    // Clears the direction flags; called once per frame before the pads are read.
    void update();
    void render(std::shared_ptr<Window> window);
    void setPos(float x, float y);

    int _id;
    std::string _name;
    float _x;
    float _y;
    float _z = 0;
    bool _up;
    bool _down;
    bool _left;
    bool _right;
};

// A scrolling line chart of the latest samples of one quantity: the newest sample enters at
// the left and the curve moves right by `_zoomX` pixels per sample.
class Graph {
public:
    // `name` is not copied: it must outlive the graph.
    Graph(const char* name, float x, float y, float width, float height, float zoomX,
          ALLEGRO_COLOR color);
    virtual ~Graph() = default;

    // Stores `value` as a percentage of the height, dropping the oldest sample once the history
    // spans the width.
    void addValue(float value);
    void render(std::shared_ptr<Window> window);
    void set(float x, float y, float width, float height);
    void update();

    const char* _name;
    float _x;
    float _y;
    float _width;
    float _height;
    float _zoomX;
    ALLEGRO_COLOR _color;

private:
    std::deque<float> _deqValue;
    // The curve's vertices, kept from frame to frame so that drawing allocates nothing.
    std::vector<ALLEGRO_VERTEX> _curve;
};

// The demo: two players steer two markers, twelve graphs record their positions and presses.
class Game : public ZarvoEngine {
public:
    int init() override;
    int done() override;
    void update() override;
    void render() override;

protected:
    // Draws one frame of the assignment prompt for pad button `id` of player number `player`.
    void runAssignButton(int player, int id);

private:
    int loadSettings();
    void moveMarker(unsigned int i);

    Data _data;
    json _config;
    PlayerManager _manPlayer;
    std::vector<EntityPlayer> _vecEntityPlayer;
    std::vector<Graph> _vecGraph;
    ALLEGRO_FONT* _mainFont = nullptr;
    ALLEGRO_BITMAP* _mouseCursor = nullptr;
    bool _isFullScreen = false;
    bool _turbo = false;
    int _screenW = 0;
    int _screenH = 0;
    int _scaleWin = 0;
    int _scaleFull = 0;
    bool _keyFull = false;
    bool _keySwitch = false;
};

#endif
