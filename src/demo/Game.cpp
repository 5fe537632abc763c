/*
 * Runs a demo in which two players push markers about the screen by gamepad or keyboard while
 * graphs record their positions and direction buttons. init has to succeed first: it loads the
 * settings the window is opened with and fills the player, marker and graph lists that later code
 * indexes by fixed numbers. Each update waits for an event, turns keys and joystick input into pad
 * buttons, moves the markers and adds one sample to each graph. render paints from that state,
 * with the crosshair and cursor on top. Markers queue their shapes in a shared ShapeBatch, and
 * drawMarkers picks the draw order that keeps overlaps right.
 */
#include "Game.h"

#include "Platform.h"
#include <zarvo/Misc.h>

#include <allegro5/allegro_primitives.h>

#include <algorithm>
#include <iostream>

namespace {

const char* const SETTINGS_FILE = "data/config.json";
const char* const CURSOR_FILE = "data/mouse_cursor.png";
// The bindings of the latest assignment pass, restored at start-up.
const char* const BINDINGS_FILE = "data/bindings.json";

// Direction graphs record 80 for a pressed direction and 20 otherwise.
const float PRESSED = pourcent(10, 8);
const float RELEASED = pourcent(10, 2);

// The keys that press the direction buttons of each player's pad.
const struct {
    int key;
    // Index into the player manager. Player 0 also has joystick bindings, so its keys and its
    // stick press the same buttons.
    unsigned int player;
    SNESButton button;
} KEYBOARD_PADS[] = {
    {ALLEGRO_KEY_Z, 0, PAD_UP},      {ALLEGRO_KEY_S, 0, PAD_DOWN},
    {ALLEGRO_KEY_Q, 0, PAD_LEFT},    {ALLEGRO_KEY_D, 0, PAD_RIGHT},
    {ALLEGRO_KEY_UP, 1, PAD_UP},     {ALLEGRO_KEY_DOWN, 1, PAD_DOWN},
    {ALLEGRO_KEY_LEFT, 1, PAD_LEFT}, {ALLEGRO_KEY_RIGHT, 1, PAD_RIGHT},
};

// How each pad direction moves a marker, lights its lamp and feeds the player's graph (player
// i's graph is firstGraph + i).
const struct Direction {
    SNESButton button;
    // Pointers to members let moveMarker handle the four directions in one loop; comparing this
    // one with _x also tells it which screen limit applies.
    float EntityPlayer::*position;
    // The sign also chooses the end of the range moveMarker checks: 0 for a negative step, the
    // screen size for a positive one.
    float step;
    bool EntityPlayer::*lamp;
    // Has to match the order in which init fills _vecGraph: UP starts at 4, so graph 4 is player
    // 0's and graph 5 player 1's.
    int firstGraph;
} DIRECTIONS[] = {
    {PAD_UP, &EntityPlayer::_y, -1, &EntityPlayer::_up, 4},
    {PAD_DOWN, &EntityPlayer::_y, +1, &EntityPlayer::_down, 6},
    {PAD_LEFT, &EntityPlayer::_x, -1, &EntityPlayer::_left, 8},
    {PAD_RIGHT, &EntityPlayer::_x, +1, &EntityPlayer::_right, 10},
};

// The problem is printed on one line; the JSON library quotes what it last read from the file,
// so bytes that could steer the terminal or break the line are shown as '?', and a quote that
// runs on (an unclosed string is quoted to the end of the file) is cut short.
int startUpError(const std::string& problem) {
    // Callers return this result as their own, and a non-zero value stops the start-up.
    return logFailure(1, "- " + oneLine(problem) + " !\n");
}

} // namespace

EntityPlayer::EntityPlayer(int id, std::string name, float x, float y)
    : _id(id), _name(std::move(name)), _x(x), _y(y), _up(false), _down(false), _left(false),
      _right(false) {}

// Puts the lamps out. moveMarker can light a lamp but does not clear one, so this has to run
// before it in each update.
void EntityPlayer::update() {
    _up = _down = _left = _right = false;
}

void EntityPlayer::setPos(float x, float y) {
    _x = x;
    _y = y;
}

// The ellipse's half axes and the lamps' radius; the outline is a pixel thick.
const float MARKER_RX = 48;
const float MARKER_RY = 24;
const float LAMP_RADIUS = 4;

// Queued before the lamps so that they lie over the outline; nothing appears until the batch is
// drawn.
void EntityPlayer::addBody(ShapeBatch& shapes) const {
    shapes.filledEllipse(_x, _y, MARKER_RX, MARKER_RY, al_map_rgba(40, 40, 20, 150));
    shapes.ellipse(_x, _y, MARKER_RX, MARKER_RY, al_map_rgb(100, 210, 20), 1);
}

// The lamps sit on the four ends of the ellipse's axes. lampsClearOf repeats these offsets, so a
// lamp moved here has to move there too.
void EntityPlayer::addLamps(ShapeBatch& shapes) const {
    const auto lamp = [](bool lit) { return lit ? al_map_rgb(255, 0, 0) : al_map_rgb(0, 0, 0); };
    shapes.filledCircle(_x, _y - MARKER_RY, LAMP_RADIUS, lamp(_up));
    shapes.filledCircle(_x, _y + MARKER_RY, LAMP_RADIUS, lamp(_down));
    shapes.filledCircle(_x - MARKER_RX, _y, LAMP_RADIUS, lamp(_left));
    shapes.filledCircle(_x + MARKER_RX, _y, LAMP_RADIUS, lamp(_right));
}

std::string EntityPlayer::label() const {
    return std::to_string(_id) + " : " + _name;
}

void EntityPlayer::renderName(const ALLEGRO_FONT* font) const {
    // The 8 pixel lift is repeated in nameArea, which has to describe exactly where this text
    // lands.
    al_draw_text(font, al_map_rgb(200, 150, 80), _x, _y - 8, -1, label().c_str());
}

Area EntityPlayer::nameArea(const ALLEGRO_FONT* font) const {
    // Centred on _x (half its width taken in whole pixels), then put on whole pixels.
    const std::string text = label();
    int x, y, w, h;
    al_get_text_dimensions(font, text.c_str(), &x, &y, &w, &h);
    const float left = _x - al_get_text_width(font, text.c_str()) / 2 + x;
    const float top = _y - 8 + y;
    // One pixel of margin on each side, so that text which merely touches a shape counts as
    // overlapping it.
    return {left - 1, top - 1, left + w + 1, top + h + 1};
}

// Bounds everything the marker draws: the ellipse widened by the lamps and a pixel of margin (48 +
// 4 + 1 = 53 each way across, 24 + 4 + 1 = 29 up and down), joined with the name's area, which may
// be wider.
Area EntityPlayer::area(const Area& name) const {
    const float rx = MARKER_RX + LAMP_RADIUS + 1, ry = MARKER_RY + LAMP_RADIUS + 1;
    return {std::min(_x - rx, name.left), std::min(_y - ry, name.top),
            std::max(_x + rx, name.right), std::max(_y + ry, name.bottom)};
}

// Tests the name against a square around each lamp, 5 pixels each way from its centre. The result
// decides whether the lamps may be drawn before the name without the text covering them.
bool EntityPlayer::lampsClearOf(const Area& name) const {
    const float reach = LAMP_RADIUS + 1;
    for (const auto& [dx, dy] : {std::pair{0.0f, -MARKER_RY}, std::pair{0.0f, MARKER_RY},
                                 std::pair{-MARKER_RX, 0.0f}, std::pair{MARKER_RX, 0.0f}}) {
        const Area lamp{_x + dx - reach, _y + dy - reach, _x + dx + reach, _y + dy + reach};
        if (lamp.overlaps(name))
            return false;
    }
    return true;
}

void drawMarkers(const std::vector<EntityPlayer>& markers, ShapeBatch& shapes,
                 const ALLEGRO_FONT* font) {
    if (markers.empty())
        return;
    // Starting from the first marker makes the loop's first line one of no length; the line after
    // the loop closes the ring from the last marker back to the first.
    float prevX = markers[0]._x;
    float prevY = markers[0]._y;
    for (const EntityPlayer& marker : markers) {
        shapes.line(prevX, prevY, marker._x, marker._y, al_map_rgba(250, 10, 10, 25), 1);
        prevX = marker._x;
        prevY = marker._y;
    }
    shapes.line(prevX, prevY, markers[0]._x, markers[0]._y, al_map_rgba(250, 10, 100, 25), 1);

    // Markers apart, their names clear of their lamps: all the shapes in one call, then all the
    // names. Otherwise each marker's name comes after its shapes, before the next marker.
    std::vector<Area> names, areas;
    for (const EntityPlayer& marker : markers) {
        names.push_back(marker.nameArea(font));
        areas.push_back(marker.area(names.back()));
    }
    // Holds while each name clears its own lamps and no two marker areas overlap; both loops stop
    // at the first failure. It is false right after init, for example, because both markers start
    // on the window's centre.
    bool apart = true;
    for (std::size_t i = 0; i < markers.size() && apart; ++i) {
        apart = markers[i].lampsClearOf(names[i]);
        // Comparing with the earlier markers alone covers each pair once.
        for (std::size_t j = 0; j < i && apart; ++j)
            apart = !areas[i].overlaps(areas[j]);
    }
    for (std::size_t i = 0; i < markers.size(); ++i) {
        markers[i].addBody(shapes);
        const bool lampsBeforeName = markers[i].lampsClearOf(names[i]);
        if (lampsBeforeName)
            markers[i].addLamps(shapes);
        if (!apart) {
            // Flushes the queued shapes first, so that this name lands over its own body and over
            // the markers before it.
            shapes.draw();
            markers[i].renderName(font);
        }
        // The name touches a lamp, so the lamps are queued after the text and stay visible. They
        // come out with the next flush, at the latest the one after the loop.
        if (!lampsBeforeName)
            markers[i].addLamps(shapes);
    }
    shapes.draw();
    if (apart)
        for (const EntityPlayer& marker : markers)
            marker.renderName(font);
}

// Draws each pair of vertices as one line, so the list must hold an even number. An empty list, as
// from a graph with fewer than two samples, draws nothing.
void drawLineList(const std::vector<ALLEGRO_VERTEX>& lines) {
    if (!lines.empty())
        al_draw_prim(lines.data(), nullptr, nullptr, 0, static_cast<int>(lines.size()),
                     ALLEGRO_PRIM_LINE_LIST);
}

Graph::Graph(const char* name, float x, float y, float width, float height, float zoomX,
             ALLEGRO_COLOR color)
    : _name(name), _x(x), _y(y), _width(width), _height(height), _zoomX(zoomX), _color(color) {}

void Graph::addValue(float value) {
    // Drops the oldest sample once the curve fills the width: at width 480 and zoom 2, the 240th
    // sample reaches 480, so from then on each new one replaces the oldest.
    if (_deqValue.size() * _zoomX >= _width)
        _deqValue.pop_back();
    // The newest sample goes to the front, at the graph's left edge. It is scaled by the height
    // here, so addCurve can subtract it straight from the bottom edge.
    _deqValue.push_front(pourcent(_height, value));
}

// Samples already stored keep the scale of the height they were added with.
void Graph::set(float x, float y, float width, float height) {
    _x = x;
    _y = y;
    _width = width;
    _height = height;
}

void Graph::update() {}

void Graph::render(std::shared_ptr<Window> window) {
    renderBox();
    renderCurve(window, _color);
}

void Graph::renderBox() {
    renderBackground();
    // For a 480 by 100 graph at (10, 10) the frame runs from (10.5, 8.5) to (490.5, 111.5), beyond
    // the background. GraphBoxes::group sizes its pictures by these offsets, so the two have to
    // change together.
    al_draw_rectangle(_x + 0.5f, _y + 0.5f - 2, _x + 0.5f + _width, _y + 0.5f + _height + 1,
                      al_map_rgba(10, 10, 0, 250), 0);
}

void Graph::renderBackground() {
    al_draw_filled_rectangle(_x, _y, _x + _width, _y + _height, background());
}

void Graph::renderCurve(std::shared_ptr<Window> window, ALLEGRO_COLOR colour, float right) {
    // Clearing keeps the vector's memory for the next frame.
    _curve.clear();
    addCurve(_curve, colour, right);
    drawLineList(_curve);
    renderName(window->font(), colour);
}

void Graph::addCurve(std::vector<ALLEGRO_VERTEX>& lines, ALLEGRO_COLOR colour, float right) const {
    // The curve is drawn as a line list: the hairline segments of one al_draw_line each (which is
    // a two-vertex line list), in the same order, for a fraction of the cost. A flat stretch is
    // one segment: each piece lights its pixels up to where the next one starts, so the long
    // segment lights the same ones, and most samples of a graph at rest or of a button repeat
    // the one before.
    const std::size_t first = lines.size();
    const float bottom = _y + _height;
    float lastValue = 0;
    int time = 0;
    for (float value : _deqValue) {
        // Samples run from left to right, so nothing after this one can start left of the limit.
        if (_x + time * _zoomX >= right)
            break;
        if (time > 0) {
            // The first sample gives no segment; it is the starting height of the second one's.
            // With zoom 1 and heights 20, 20, 20, 80, the first flat piece runs from _x + 1 to _x
            // + 2, the next stretches it to _x + 3, and the rise to 80 becomes a second segment
            // ending at _x + 4.
            const float fromY = bottom - lastValue;
            const float toX = _x + (time + 1) * _zoomX;
            const float toY = bottom - value;
            const std::size_t size = lines.size();
            // Counting from `first` keeps the merge within this curve, since the list may already
            // hold another graph's lines at the same height.
            const bool flatBefore =
                size >= first + 2 && lines[size - 2].y == fromY && lines[size - 1].y == fromY;
            if (toY == fromY && flatBefore) {
                lines.back().x = toX;
            } else {
                lines.push_back({_x + time * _zoomX, fromY, 0, 0, 0, colour});
                lines.push_back({toX, toY, 0, 0, 0, colour});
            }
        }
        ++time;
        lastValue = value;
    }
}

void Graph::renderName(const ALLEGRO_FONT* font, ALLEGRO_COLOR colour) const {
    // Written at the height of the newest sample, so the name rides up and down with the curve;
    // nameArea uses the same position.
    al_draw_text(font, colour, _x + 2, _y + _height - newest(), 0, _name);
}

// The box around the segments addCurve produces: they start one step right of _x, and the highest
// sample gives the top because y grows downwards. With fewer than two samples there is no segment,
// and right < left marks the area as empty, which GraphBoxes::inside tests for.
Area Graph::curveArea() const {
    if (_deqValue.size() < 2)
        return {1, 0, 0, 0};
    const auto [lowest, highest] = std::minmax_element(_deqValue.begin(), _deqValue.end());
    const float bottom = _y + _height;
    return {_x + _zoomX, bottom - *highest, _x + _deqValue.size() * _zoomX, bottom - *lowest};
}

Area Graph::nameArea(const ALLEGRO_FONT* font) const {
    int x, y, w, h;
    al_get_text_dimensions(font, _name, &x, &y, &w, &h);
    const float left = _x + 2 + x;
    const float top = _y + _height - newest() + y;
    return {left, top, left + w, top + h};
}

int Game::loadSettings() {
    const std::string badSettings = std::string("Bad settings in ") + SETTINGS_FILE + " : ";
    try {
        std::optional<json> config = _data.readJsonFile(SETTINGS_FILE);
        if (!config)
            return startUpError(badSettings + "the file is missing or cannot be read");
        // Kept after start-up because render reads the grid size from it each frame.
        _config = std::move(*config);
        // Members are set after the whole file has been read, so a setting that throws leaves them
        // as they were.
        const Settings settings = readSettings(_config);
        _isFullScreen = settings.fullScreen;
        _screenW = settings.width;
        _screenH = settings.height;
        _scaleWin = settings.scaleWin;
        _scaleFull = settings.scaleFull;
    } catch (const std::exception& error) {
        return startUpError(badSettings + error.what());
    }
    return 0;
}

int Game::init() {
    platform::keepFreedMemory();
    // Comes before the window, which is opened with the size, scales and mode read here.
    if (loadSettings() != 0)
        return 1;
    _keyFull = false;
    if (_window->init("--- ZarvoEngine v1.2 ---", _screenW, _screenH, _scaleWin, _scaleFull,
                      _isFullScreen) != 0)
        return 1;
    al_hide_mouse_cursor(_window->display());
    // Loaded once the display exists, so that the bitmap belongs to it. render draws this image in
    // place of the hidden system cursor.
    _mouseCursor = al_load_bitmap(CURSOR_FILE);
    if (!_mouseCursor)
        return startUpError(std::string("Unable to load the cursor image ") + CURSOR_FILE);
    setFramerate(60);

    _manPlayer.add(new Player("Zarvo"));
    _manPlayer.add(new Player("Orkanvale"));
    std::cout << "Num of Joystick : " << al_get_num_joysticks() << "\n";
    showController(*_manPlayer.getPlayer(0)->getController());

    const float cX = _window->centerX();
    const float cY = _window->centerY();
    _vecEntityPlayer.emplace_back(0, "GamePad", cX, cY);
    _vecEntityPlayer.emplace_back(1, "Keyboard", cX, cY);

    // Player 0 steers with the d-pad, stick 2 of joystick 0: axis 1 vertical, axis 0 horizontal.
    Controller* pad = _manPlayer.getPlayer(0)->getController();
    // The default bindings are in place before the saved ones are loaded.
    pad->addButton(PAD_UP, 0, 0, 2, 1, -1.0f, -1);
    pad->addButton(PAD_DOWN, 0, 0, 2, 1, +1.0f, -1);
    pad->addButton(PAD_LEFT, 0, 0, 2, 0, -1.0f, -1);
    pad->addButton(PAD_RIGHT, 0, 0, 2, 0, +1.0f, -1);
    _manPlayer.loadBindings(BINDINGS_FILE);

    _turbo = false;
    _redraw = false;
    _prevTime = _restTime = _currentTime = 0.0f;

    const ALLEGRO_COLOR colKey = al_map_rgb(250, 250, 0);
    const ALLEGRO_COLOR colJoy = al_map_rgb(0, 250, 250);
    // The order is fixed: updateScene feeds graphs 0 to 3 by index, and DIRECTIONS counts on a
    // gamepad and keyboard pair for each direction from 4 on. Graphs with the same rectangle share
    // one box on screen, where later ones are drawn over earlier ones.
    _vecGraph.emplace_back("GamePad X", 10, 250, 480, 100, 2, colJoy);
    _vecGraph.emplace_back("GamePad Y", 10, 250, 480, 100, 2, colJoy);
    _vecGraph.emplace_back("Keyboard X", 10, 250, 480, 100, 2, colKey);
    _vecGraph.emplace_back("Keyboard Y", 10, 250, 480, 100, 2, colKey);
    _vecGraph.emplace_back("G UP", 10, 10, 480, 100, 1, colJoy);
    _vecGraph.emplace_back("K UP", 10, 130, 480, 100, 1, colKey);
    _vecGraph.emplace_back("G DOWN", 10, 10, 480, 100, 1, colJoy);
    _vecGraph.emplace_back("K DOWN", 10, 130, 480, 100, 1, colKey);
    _vecGraph.emplace_back("G LEFT", 10, 10, 480, 100, 1, colJoy);
    _vecGraph.emplace_back("K LEFT", 10, 130, 480, 100, 1, colKey);
    _vecGraph.emplace_back("G RIGHT", 10, 10, 480, 100, 1, colJoy);
    _vecGraph.emplace_back("K RIGHT", 10, 130, 480, 100, 1, colKey);

    return log(0, "- init Game OK !\n");
}

int Game::done() {
    _vecEntityPlayer.clear();
    _vecGraph.clear();
    al_destroy_bitmap(_mouseCursor);
    return log(0, "- done Game OK !\n");
}

void Game::update() {
    al_get_mouse_state(&_mouseState);
    _window->pollMouse(&_mouseState);
    // Blocks until an event arrives, so the scene advances once per event.
    al_wait_for_event(_eventQueue, &_event);
    updateScene();
    pollFramerate();
}

void Game::updateScene() {
    if (getKey(ALLEGRO_KEY_ESCAPE))
        _quit = true;
    // Space and Tab act once per press, however long they are held.
    const auto onPress = [this](int key, bool& held) {
        // If a key is held for three updates, `pressed` is true, false, false; letting go clears
        // `held` and arms it again.
        const bool down = getKey(key);
        const bool pressed = down && !held;
        held = down;
        return pressed;
    };
    if (onPress(ALLEGRO_KEY_SPACE, _keyFull))
        _window->toggleFullScreen(-1);
    if (onPress(ALLEGRO_KEY_TAB, _keySwitch))
        _window->switchMonitor(-1);
    // Relies on the keypad digits having consecutive key codes. With several held, the highest
    // digit is applied last.
    for (int scale = 0; scale <= 4; ++scale)
        if (getKey(ALLEGRO_KEY_PAD_0 + scale))
            _window->setScale(scale);

    if (_mouseState.buttons & 2) {
        log(0, "*-------------------------*\n");
        log(0, "*--- ASSIGN CONTROLLER ---*\n");
        log(0, "*-------------------------*\n");
        // Goes through the four directions for each player in turn. The callback copies i and
        // button, so it names the right prompt on screen.
        for (unsigned int i = 0; i < _vecEntityPlayer.size(); ++i)
            for (int button : {PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT})
                assignButton(_manPlayer, i, button,
                             [this, i, button](int, int) { runAssignButton(i, button); });
        _manPlayer.saveBindings(BINDINGS_FILE);
    }
    if (_mouseState.buttons & 1)
        showController(*_manPlayer.getPlayer(0)->getController());

    // Has to come before moveMarker, which reads the pads in this same update. A key that is up
    // sets nothing here.
    for (const auto& pad : KEYBOARD_PADS)
        if (getKey(pad.key))
            setButton(*_manPlayer.getPlayer(pad.player)->getController(), pad.button, true);

    for (EntityPlayer& marker : _vecEntityPlayer)
        marker.update();
    for (unsigned int i = 0; i < _vecEntityPlayer.size(); ++i)
        moveMarker(i);

    // Sampled after the moves, so the graphs show this update's positions as a share of the screen
    // size.
    _vecGraph[0].addValue(pourcent(_screenH, _vecEntityPlayer[0]._y));
    _vecGraph[1].addValue(pourcent(_screenW, _vecEntityPlayer[0]._x));
    _vecGraph[2].addValue(pourcent(_screenH, _vecEntityPlayer[1]._y));
    _vecGraph[3].addValue(pourcent(_screenW, _vecEntityPlayer[1]._x));
}

// Moves marker i one pixel per direction pressed on player i's pad, inside the buffer (both
// ends included), and records each direction in the player's direction graphs.
void Game::moveMarker(unsigned int i) {
    const float speed = 1.0f;
    Controller* pad = _manPlayer.getPlayer(i)->getController();
    EntityPlayer& marker = _vecEntityPlayer[i];
    pollJoystick(*pad);
    for (const Direction& direction : DIRECTIONS) {
        const bool pressed = getButton(*pad, direction.button);
        if (pressed) {
            float& position = marker.*direction.position;
            const int limit =
                direction.position == &EntityPlayer::_x ? _window->screenW() : _window->screenH();
            // At the edge the marker stays put, but its lamp still lights and the graph still
            // records the press.
            if (direction.step < 0 ? position > 0 : position < limit)
                position += direction.step * speed;
            marker.*direction.lamp = true;
        }
        // Adds a sample whether pressed or not, which keeps the direction graphs in step. Player
        // 1's DOWN goes to 6 + 1 = 7; with two graphs per direction, i has to be 0 or 1.
        _vecGraph[direction.firstGraph + i].addValue(pressed ? PRESSED : RELEASED);
    }
}

void Game::render() {
    _window->beginRender();
    // Handed to GraphBoxes as well, because its kept pictures include what lies beneath the
    // graphs: a change of colour or grid size makes it build them again. The clear and the grid
    // must therefore be drawn before it runs.
    const GraphBoxes::Ground ground{al_map_rgb(25, 70, 80), _config.at("gridW").get<int>(),
                                    _config.at("gridH").get<int>(), al_map_rgba(30, 40, 50, 50)};
    al_clear_to_color(ground.background);
    _window->drawGrid(ground.gridW, ground.gridH, ground.grid);
    _graphBoxes.render(_vecGraph, _window, ground);

    // What goes over the graphs, its text and bitmaps held: each run of them between shapes is
    // one call.
    al_hold_bitmap_drawing(true);
    drawMarkers(_vecEntityPlayer, _shapes, _window->font());
    al_draw_textf(_window->font(), al_map_rgb(205, 200, 200), _screenW - 64, 2, 0, "FPS: %i",
                  getFramerate());
    const ALLEGRO_COLOR crosshair = al_map_rgba(55, 125, 100, 25);
    const float mouseX = _window->xMouse();
    const float mouseY = _window->yMouse();
    // The half pixel puts the line on the centre of the mouse's pixel row, and below on that of
    // its column.
    _shapes.line(0, mouseY + 0.5f, _screenW, mouseY + 0.5f, crosshair, 0);
    _shapes.line(mouseX + 0.5f, 0, mouseX + 0.5f, _screenH, crosshair, 0);
    // Flushed before the cursor is drawn, so that the crosshair stays beneath it.
    _shapes.draw();
    al_draw_bitmap(_mouseCursor, mouseX, mouseY, 0);
    al_hold_bitmap_drawing(false);
    _window->endRender();
}

// Shows the prompt for one button during an assignment pass. It draws a complete frame of its own,
// as the pass runs inside updateScene, outside render. `id` indexes SNESButtonDico, so it must be
// a valid button.
void Game::runAssignButton(int player, int id) {
    _window->beginRender();
    al_clear_to_color(al_map_rgb(0, 20, 40));
    const ALLEGRO_COLOR color = al_map_rgb(200, 100, 80);
    al_draw_textf(_window->font(), color, _window->centerX(), _window->centerY() - 20, -1,
                  "PLAYER : %s", _manPlayer.getPlayer(player)->getName().c_str());
    al_draw_textf(_window->font(), color, _window->centerX(), _window->centerY(), -1,
                  "ASSIGN BUTTON : %s", SNESButtonDico[id]);
    _window->endRender();
}
