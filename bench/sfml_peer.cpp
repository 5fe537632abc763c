// The demo's frame drawn with SFML 2.5, the way a programmer who knows it would draw it: the scene
// into a RenderTexture of the buffer's size, then that texture drawn onto the window as a sprite
// scaled by the demo's factor, unsmoothed (nearest). The drawables that do not change (texts,
// rectangles, the grid as one vertex array of lines) are made once; each curve is one LineStrip
// vertex array with all its points; ellipses and circles are sf::Shape (the marker's fill and
// outline in one shape); translucency is SFML's alpha blending. The sprite replaces the window's
// pixels (sf::BlendNone: the buffer is opaque), so the window is not cleared first. Input comes
// from the window's events. Paced at 60 Hz by sleeping; ends on Escape.
#include "bench_support.h"
#include "peer_scene.h"
#include "sfml_window.h"

#include <SFML/Graphics.hpp>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace bench;

sf::Color sfColour(Rgba colour) {
    return {colour.r, colour.g, colour.b, colour.a};
}

// An ellipse as SFML's own shapes are made: a fixed outline of points around the origin.
class EllipseShape : public sf::Shape {
public:
    EllipseShape(float rx, float ry, int segments) : _points(ellipse(rx, ry, segments)) {
        _points.pop_back(); // sf::Shape closes the outline itself
        update();
    }

    std::size_t getPointCount() const override { return _points.size(); }
    sf::Vector2f getPoint(std::size_t index) const override {
        return {_points[index].x, _points[index].y};
    }

private:
    std::vector<Point> _points;
};

// What one graph draws: the box and its frame and the label are made once; the curve is filled
// anew each frame.
struct GraphDrawing {
    GraphDrawing(const Graph& graph, const sf::Font& font)
        : box({Graph::WIDTH, Graph::HEIGHT}), frame(sf::LineStrip, 5), curve(sf::LineStrip),
          label(graph.name, font, FONT_PIXELS) {
        box.setPosition(graph.x, graph.y);
        box.setFillColor(sfColour(GRAPH_BACKGROUND));
        const float left = graph.x + 0.5f, top = graph.y + 0.5f - 2;
        const float right = left + Graph::WIDTH, bottom = graph.y + 0.5f + Graph::HEIGHT + 1;
        const sf::Vector2f corners[] = {
            {left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
        for (int i = 0; i < 5; ++i)
            frame[i] = sf::Vertex(corners[i], sfColour(GRAPH_FRAME));
        label.setFillColor(sfColour(graph.colour));
    }

    sf::RectangleShape box;
    sf::VertexArray frame;
    sf::VertexArray curve;
    sf::Text label;
};

sf::VertexArray gridLines(const Settings& settings) {
    sf::VertexArray lines(sf::Lines);
    const sf::Color colour = sfColour(GRID);
    const float w = settings.width, h = settings.height;
    for (int i = 0; i < settings.width / settings.gridW; ++i) {
        const float x = i * settings.gridW + 0.5f;
        lines.append({{x, 0.5f}, colour});
        lines.append({{x, h + 0.5f}, colour});
    }
    for (int i = 0; i <= settings.height / settings.gridH; ++i) {
        const float y = i * settings.gridH + 0.5f;
        lines.append({{0.5f, y}, colour});
        lines.append({{w + 0.5f, y}, colour});
    }
    return lines;
}

void drawLine(sf::RenderTarget& target, float x1, float y1, float x2, float y2, Rgba colour) {
    const sf::Vertex line[] = {{{x1, y1}, sfColour(colour)}, {{x2, y2}, sfColour(colour)}};
    target.draw(line, 2, sf::Lines);
}

const sf::Keyboard::Key KEYS[2][DIRECTIONS] = {
    {sf::Keyboard::Z, sf::Keyboard::S, sf::Keyboard::Q, sf::Keyboard::D},
    {sf::Keyboard::Up, sf::Keyboard::Down, sf::Keyboard::Left, sf::Keyboard::Right}};

int run(const Settings& settings) {
    const sf::VideoMode monitor = sf::VideoMode::getDesktopMode();
    const int scale = windowScale(settings, monitor.width, monitor.height);
    sf::RenderWindow window(sf::VideoMode(settings.width * scale, settings.height * scale),
                            "SFML peer", sf::Style::Titlebar | sf::Style::Close);
    window.setPosition({static_cast<int>(monitor.width - window.getSize().x) / 2,
                        static_cast<int>(monitor.height - window.getSize().y) / 2});
    namePid(window.getSystemHandle());
    window.setKeyRepeatEnabled(false);
    window.setMouseCursorVisible(false);
    sf::RenderTexture buffer;
    sf::Font font;
    sf::Texture cursorImage;
    if (!buffer.create(settings.width, settings.height) || !font.loadFromFile(FONT_FILE) ||
        !cursorImage.loadFromFile(CURSOR_FILE)) {
        std::fprintf(stderr, "sfml_peer: no buffer, font or cursor image\n");
        return 1;
    }
    sf::Sprite shown(buffer.getTexture());
    shown.setScale(scale, scale);
    sf::Sprite cursor(cursorImage);

    Scene scene(settings.width, settings.height);
    std::vector<GraphDrawing> graphs;
    for (const Graph& graph : scene.graphs)
        graphs.emplace_back(graph, font);
    const sf::VertexArray grid = gridLines(settings);
    EllipseShape markerShape(MARKER_RX, MARKER_RY, MARKER_SEGMENTS);
    markerShape.setFillColor(sfColour(MARKER_FILL));
    markerShape.setOutlineColor(sfColour(MARKER_OUTLINE));
    markerShape.setOutlineThickness(1);
    sf::CircleShape lamp(LAMP_RADIUS, LAMP_SEGMENTS);
    lamp.setOrigin(LAMP_RADIUS, LAMP_RADIUS);
    std::vector<sf::Text> names;
    for (const Marker& marker : scene.markers) {
        names.emplace_back(marker.name, font, FONT_PIXELS);
        names.back().setFillColor(sfColour(MARKER_NAME));
        names.back().setOrigin(names.back().getLocalBounds().width / 2, 0);
    }
    FrameCounter counter;
    sf::Text counterText("FPS: " + std::to_string(counter.fps()), font, FONT_PIXELS);
    counterText.setFillColor(sfColour(COUNTER));
    counterText.setPosition(settings.width - 64.0f, 2);
    int counterShown = counter.fps();

    bool keys[sf::Keyboard::KeyCount] = {};
    sf::Vector2i mouse;
    Pace pace;
    for (;;) {
        pace.waitForTick();
        for (sf::Event event; window.pollEvent(event);) {
            if (event.type == sf::Event::KeyPressed || event.type == sf::Event::KeyReleased) {
                if (event.key.code >= 0 && event.key.code < sf::Keyboard::KeyCount)
                    keys[event.key.code] = event.type == sf::Event::KeyPressed;
            } else if (event.type == sf::Event::MouseMoved) {
                mouse = {event.mouseMove.x, event.mouseMove.y};
            }
        }
        if (keys[sf::Keyboard::Escape])
            break;
        std::array<Held, 2> held{};
        for (int player = 0; player < 2; ++player)
            for (int direction = 0; direction < DIRECTIONS; ++direction)
                held[player][direction] = keys[KEYS[player][direction]];
        scene.update(held);
        counter.count();
        if (counter.fps() != counterShown) {
            counterShown = counter.fps();
            counterText.setString("FPS: " + std::to_string(counterShown));
        }
        const float x = std::clamp(mouse.x / scale, 0, settings.width - 1);
        const float y = std::clamp(mouse.y / scale, 0, settings.height - 1);

        buffer.clear(sfColour(BACKGROUND));
        buffer.draw(grid);
        for (std::size_t i = 0; i < graphs.size(); ++i) {
            Graph& graph = scene.graphs[i];
            GraphDrawing& drawing = graphs[i];
            buffer.draw(drawing.box);
            buffer.draw(drawing.frame);
            const std::vector<Point>& curve = graph.curve();
            drawing.curve.resize(curve.size());
            for (std::size_t p = 0; p < curve.size(); ++p)
                drawing.curve[p] = sf::Vertex({curve[p].x, curve[p].y}, sfColour(graph.colour));
            buffer.draw(drawing.curve);
            drawing.label.setPosition(graph.x + 2, graph.bottom() - graph.newest());
            buffer.draw(drawing.label);
        }
        const Marker& first = scene.markers[0];
        const Marker& second = scene.markers[1];
        drawLine(buffer, first.x, first.y, second.x, second.y, CHAIN);
        drawLine(buffer, second.x, second.y, first.x, first.y, CHAIN_BACK);
        for (std::size_t i = 0; i < scene.markers.size(); ++i) {
            const Marker& marker = scene.markers[i];
            markerShape.setPosition(marker.x, marker.y);
            buffer.draw(markerShape);
            names[i].setPosition(marker.x, marker.y - 8);
            buffer.draw(names[i]);
            for (int direction = 0; direction < DIRECTIONS; ++direction) {
                const Point at = marker.lamp(direction);
                lamp.setPosition(at.x, at.y);
                lamp.setFillColor(sfColour(marker.lamps[direction] ? LAMP_LIT : LAMP_DARK));
                buffer.draw(lamp);
            }
        }
        buffer.draw(counterText);
        drawLine(buffer, 0, y + 0.5f, settings.width, y + 0.5f, CROSSHAIR);
        drawLine(buffer, x + 0.5f, 0, x + 0.5f, settings.height, CROSSHAIR);
        cursor.setPosition(x, y);
        buffer.draw(cursor);
        buffer.display();

        window.draw(shown, sf::BlendNone);
        window.display();
    }
    return 0;
}

} // namespace

int main() {
    const std::optional<Settings> settings = loadSettings("sfml_peer");
    return settings ? run(*settings) : 1;
}
