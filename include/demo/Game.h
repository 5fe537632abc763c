#ifndef ZARVO_GAME_H
#define ZARVO_GAME_H

#include "DemoSettings.h"
#include "PolledInput.h"
#include "ZarvoEngine.h"
#include <zarvo/Data.h>
#include <zarvo/Player.h>
#include <zarvo/ShapeBatch.h>

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_primitives.h>

#include <cmath>
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// The demo uses the engine's names as they are.
using namespace zarvo;

// A rectangle of the buffer, in pixels (not rounded).
struct Area {
    float left, top, right, bottom;

    bool within(const Area& other) const {
        return left >= other.left && top >= other.top && right <= other.right &&
               bottom <= other.bottom;
    }
    bool overlaps(const Area& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

// A marker that one player moves over the buffer; its four lamps show the directions pressed
// in the current frame.
class EntityPlayer {
public:
    EntityPlayer(int id, std::string name, float x, float y);
    virtual ~EntityPlayer() = default;

    // Clears the direction flags; called once per frame before the pads are read.
    void update();
    void setPos(float x, float y);
    // The translucent ellipse and its outline.
    void addBody(ShapeBatch& shapes) const;
    void addLamps(ShapeBatch& shapes) const;
    // "id : name", centred over the marker.
    std::string label() const;
    void renderName(const ALLEGRO_FONT* font) const;
    // Where its pixels lie, a pixel more around each part: the name's, and the whole marker's.
    Area nameArea(const ALLEGRO_FONT* font) const;
    Area area(const Area& name) const;
    // Whether no lamp touches the name, so that the lamps may be drawn before it.
    bool lampsClearOf(const Area& name) const;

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

// Draws the markers in order, each over the ones before, with the chain that links them under
// them all: pixel for pixel as drawing each one's body, name and lamps in turn, in fewer calls
// (markers that lie apart share them; inside held bitmap drawing, the names of markers apart go
// in one call with the text drawn after them).
void drawMarkers(const std::vector<EntityPlayer>& markers, ShapeBatch& shapes,
                 const ALLEGRO_FONT* font);

// Draws `lines`, a line list, in one call.
void drawLineList(const std::vector<ALLEGRO_VERTEX>& lines);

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
    // The box (its translucent background and its frame), then the curve and the name.
    void render(std::shared_ptr<Window> window);
    void renderBox();
    // The translucent background alone (without the frame).
    void renderBackground();
    // The translucent colour of every graph's background.
    static ALLEGRO_COLOR background() { return al_map_rgba(10, 20, 20, 50); }
    // The curve and the name in `colour`; of the curve only the segments that start left of
    // `right`.
    void renderCurve(std::shared_ptr<Window> window, ALLEGRO_COLOR colour, float right = INFINITY);
    // Appends the curve's segments (of those that start left of `right`) to `lines`, a line list.
    void addCurve(std::vector<ALLEGRO_VERTEX>& lines, ALLEGRO_COLOR colour,
                  float right = INFINITY) const;
    void renderName(const ALLEGRO_FONT* font, ALLEGRO_COLOR colour) const;
    // Where the curve's points lie; empty (right < left) without a curve.
    Area curveArea() const;
    // Where the name's glyphs are drawn (at a fractional place, they cover the pixels whose
    // centres they hold: those of the area rounded outwards).
    Area nameArea(const ALLEGRO_FONT* font) const;
    float newest() const { return _deqValue.empty() ? 0 : _deqValue.front(); }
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

// The scene's graphs drawn as each one's render would draw them, in order, for less work per
// frame, pixel for pixel the same. Graphs at the same place and size share a box and are drawn
// over one another: each translucent background covers the curves and names drawn before it in
// the box. What does not change from frame to frame (what lies below, the backgrounds and the
// frames) is kept as one picture per box, all in one atlas. Each frame the boxes are copied from
// their pictures in one call, and the curves are drawn over the copies as one line list, in the
// colours that the later backgrounds of their box give them (found by blending those backgrounds
// over them once). The names' antialiased edges would differ by the rounding of the blend that
// way (by up to 3): the strip of columns that holds a box's names is drawn as the graphs draw it,
// layer after layer, starting from what lies below with the first background, the same layer of
// every box in the same calls where their strips share columns. The graphs are drawn one by one
// where the pictures cannot stand for them: a box that is not on whole pixels, a translucent curve
// colour, boxes that overlap, or a curve or a name that leaves the inside of its box (its
// background less its frame).
class GraphBoxes {
public:
    GraphBoxes() = default;
    ~GraphBoxes();
    GraphBoxes(const GraphBoxes&) = delete;
    GraphBoxes& operator=(const GraphBoxes&) = delete;

    // What lies below the graphs: the scene's background colour and its grid.
    struct Ground {
        ALLEGRO_COLOR background;
        int gridW;
        int gridH;
        ALLEGRO_COLOR grid;
    };

    // Draws `graphs` into the target bitmap, which holds nothing at their places but `ground`.
    // The pictures are made again when anything they are made of changes: the ground, the graphs'
    // places, sizes or colours, or the target's size.
    void render(std::vector<Graph>& graphs, const std::shared_ptr<Window>& window,
                const Ground& ground);

private:
    struct Box {
        int x = 0, y = 0, width = 0, height = 0; // the background's area
        std::vector<std::size_t> graphs;         // in drawing order
        std::vector<ALLEGRO_COLOR> colours;      // each graph's colour under the later backgrounds
        // The area of the background and the frame with a pixel around it: what lies below with
        // the first background over it, and with all the backgrounds and frames (both in the
        // atlas).
        int pictureX = 0, pictureY = 0, pictureW = 0, pictureH = 0;
        ALLEGRO_BITMAP* start = nullptr;
        ALLEGRO_BITMAP* picture = nullptr;
        // In this frame: where the names lie, and the columns drawn again as the graphs draw
        // them (those of the names, from the background's side).
        Area names{};
        int stripLeft = 0, stripRight = 0;
    };
    // What the pictures were made for.
    struct Made {
        int targetW = 0;
        int targetH = 0;
        // The ground's spacing and colours, then the place, size and colour of each graph.
        std::vector<float> values;

        bool operator!=(const Made& other) const {
            return targetW != other.targetW || targetH != other.targetH || values != other.values;
        }
    };

    // Describes what the pictures are to be made for into `made`, reusing its storage.
    static void describe(Made& made, const std::vector<Graph>& graphs, ALLEGRO_BITMAP* target,
                         const Ground& ground);
    // Groups the graphs into boxes; false where the pictures cannot stand for them.
    bool group(const std::vector<Graph>& graphs, ALLEGRO_BITMAP* target);
    void makePictures(std::vector<Graph>& graphs, ALLEGRO_BITMAP* target);
    // Notes where each box's names lie, and tells whether every curve and name stays inside its
    // box.
    bool inside(const std::vector<Graph>& graphs, const ALLEGRO_FONT* font);
    // Places each box's strip: the columns from the background's side to the right of its names.
    // Where the columns of every box's strip lie inside every box's sides, all the boxes get the
    // same columns, so that their strips are drawn together; tells whether they do.
    bool placeStrips();
    void drawPictures() const;
    void drawStrip(std::vector<Box>::const_iterator first, std::vector<Box>::const_iterator last,
                   const std::vector<Graph>& graphs, const ALLEGRO_FONT* font);
    void clear();

    Made _made;
    Made _now;               // this frame's, kept so that the check each frame allocates nothing
    std::vector<Box> _boxes; // empty when the graphs are drawn one by one
    ALLEGRO_BITMAP* _atlas = nullptr;
    ShapeBatch _shapes;
    // The curves' vertices, kept from frame to frame so that drawing allocates nothing.
    std::vector<ALLEGRO_VERTEX> _curves;
};

// The demo: two players steer two markers, twelve graphs record their positions and presses.
class Game : public ZarvoEngine {
public:
    int init() override;
    int done() override;
    void update() override;
    void render() override;

protected:
    // The frame's work after its tick, apart from counting the frame: the keys and the mouse's
    // buttons acted on, the markers moved and the graphs fed. The picture test runs it frame by
    // frame without the timer.
    void updateScene();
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
    GraphBoxes _graphBoxes;
    ShapeBatch _shapes;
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
