// The demo's frame drawn with SDL2, SDL2_ttf and SDL2_image, the way a programmer who knows them
// would draw it: the scene into a render-target texture of the buffer's size, then that texture
// copied onto the window at the demo's factor with nearest filtering. Text that does not change is
// rendered once into textures; each curve is one SDL_RenderDrawLinesF with all its points; the
// grid is one SDL_RenderFillRectsF of one-pixel rows and columns; ellipses and circles are
// triangles for SDL_RenderGeometry (the lamps of a marker in one call); translucency is the
// renderer's blend mode. The copy replaces the window's pixels (the buffer is opaque), so the
// window is not cleared first. Paced at 60 Hz by sleeping; ends on Escape.
#include "bench_support.h"
#include "peer_scene.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace bench;

SDL_Color sdlColour(Rgba colour) {
    return {colour.r, colour.g, colour.b, colour.a};
}

// The colour stays set on the renderer for the clears, fills and lines that follow, so run() calls
// this before each change of colour. Texture copies ignore it, and Fans carries a colour in each
// vertex.
void setColour(SDL_Renderer* renderer, Rgba colour) {
    SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
}

// A text rendered once.
class Text {
public:
    // If the text can't be rendered the object stays empty, with no texture and a width and height
    // of 0.
    Text(SDL_Renderer* renderer, TTF_Font* font, const std::string& text, Rgba colour) {
        SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), sdlColour(colour));
        if (!surface)
            return;
        _texture.reset(SDL_CreateTextureFromSurface(renderer, surface));
        // The size is read before the surface is freed; the texture keeps its own copy of the
        // pixels.
        _width = surface->w;
        _height = surface->h;
        SDL_FreeSurface(surface);
    }

    // (x, y) is the top left corner in pixels of the current render target; the text is drawn at
    // its rendered size, so it is never resampled here.
    void draw(SDL_Renderer* renderer, float x, float y) const {
        const SDL_FRect place{x, y, static_cast<float>(_width), static_cast<float>(_height)};
        SDL_RenderCopyF(renderer, _texture.get(), nullptr, &place);
    }

    int width() const { return _width; }

private:
    // The owning pointer makes Text movable but not copyable. Assigning a new Text, as run() does
    // for the counter, destroys the old texture.
    std::unique_ptr<SDL_Texture, void (*)(SDL_Texture*)> _texture{nullptr, SDL_DestroyTexture};
    int _width = 0;
    int _height = 0;
};

// Filled ellipses as triangle fans for SDL_RenderGeometry, gathered so that several shapes go in
// one call. `outline` is the shape around (0, 0) as ellipse() gives it.
class Fans {
public:
    // Clearing keeps the vectors' capacity, so one Fans can be refilled each frame without
    // allocating again.
    void clear() {
        _vertices.clear();
        _indices.clear();
    }

    // Adds the centre and then the outline points, and joins the centre to each pair of
    // neighbours. The outline must repeat its first point at the end, since no triangle is added
    // to close the fan. With 5 points (4 segments) in an empty Fans, the vertices are 0 to 5 and
    // the triangles (0,1,2), (0,2,3), (0,3,4), (0,4,5).
    void add(Point centre, const std::vector<Point>& outline, Rgba colour) {
        // Taken before anything is pushed: it is the index of this shape's centre, and the offset
        // that keeps its triangles apart from those of shapes added earlier.
        const int first = static_cast<int>(_vertices.size());
        const SDL_Color c = sdlColour(colour);
        _vertices.push_back({{centre.x, centre.y}, c, {0, 0}});
        for (const Point& p : outline)
            _vertices.push_back({{centre.x + p.x, centre.y + p.y}, c, {0, 0}});
        for (int i = 1; i < static_cast<int>(outline.size()); ++i)
            _indices.insert(_indices.end(), {first, first + i, first + i + 1});
    }

    // With no texture the vertex colours are used alone, blended by the renderer's draw blend
    // mode. The shapes are kept afterwards, so clear() must come before the next group.
    void draw(SDL_Renderer* renderer) const {
        SDL_RenderGeometry(renderer, nullptr, _vertices.data(), static_cast<int>(_vertices.size()),
                           _indices.data(), static_cast<int>(_indices.size()));
    }

private:
    std::vector<SDL_Vertex> _vertices;
    std::vector<int> _indices;
};

// Both grid steps must be non-zero, as they are divisors.
std::vector<SDL_FRect> gridRects(const Settings& settings) {
    std::vector<SDL_FRect> rects;
    // No column is made for the right edge: a width of 100 with a step of 10 gives columns at 0 to
    // 90.
    for (int i = 0; i < settings.width / settings.gridW; ++i)
        rects.push_back(
            {static_cast<float>(i * settings.gridW), 0, 1, static_cast<float>(settings.height)});
    // The bound is inclusive here: a height of 100 with a step of 10 gives rows at 0 to 100, the
    // last just outside the buffer and clipped, while a height of 105 shows it.
    for (int i = 0; i <= settings.height / settings.gridH; ++i)
        rects.push_back(
            {0, static_cast<float>(i * settings.gridH), static_cast<float>(settings.width), 1});
    return rects;
}

struct Keys {
    SDL_Scancode codes[DIRECTIONS];
};

// Needs SDL, SDL_ttf and SDL_image initialised by main(). Returns 1 if a resource can't be made, 0
// after Escape.
int run(const Settings& settings) {
    SDL_DisplayMode monitor{};
    SDL_GetDesktopDisplayMode(0, &monitor);
    // One whole factor serves both ways: it sizes the window from the buffer, and divides mouse
    // positions back into buffer pixels.
    const int scale = windowScale(settings, monitor.w, monitor.h);
    SDL_Window* window =
        SDL_CreateWindow("SDL2 peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         settings.width * scale, settings.height * scale, 0);
    SDL_Renderer* renderer =
        window
            ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE)
            : nullptr;
    // SDL reads this hint when a texture is created, so it must be set before the buffer is made.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_Texture* buffer =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                     settings.width, settings.height)
                 : nullptr;
    TTF_Font* font = TTF_OpenFont(FONT_FILE, FONT_PIXELS);
    SDL_Texture* cursor = renderer ? IMG_LoadTexture(renderer, CURSOR_FILE) : nullptr;
    // A missing window or renderer shows up here as a null buffer, so one test covers the whole
    // chain. SDL_ttf and SDL_image report through SDL's error string too.
    if (!buffer || !font || !cursor) {
        std::fprintf(stderr, "sdl_peer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetTextureBlendMode(buffer, SDL_BLENDMODE_NONE);
    SDL_ShowCursor(SDL_DISABLE);
    // Applies to fills, lines and untextured geometry. SDL_RenderClear ignores it, so the
    // background overwrites the last frame.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    int cursorW = 0, cursorH = 0;
    SDL_QueryTexture(cursor, nullptr, nullptr, &cursorW, &cursorH);

    Scene scene(settings.width, settings.height);
    // Entry i belongs to scene.graphs[i], and likewise names to scene.markers; the drawing loops
    // rely on the shared order.
    std::vector<Text> labels;
    for (const Graph& graph : scene.graphs)
        labels.emplace_back(renderer, font, graph.name, graph.colour);
    std::vector<Text> names;
    for (const Marker& marker : scene.markers)
        names.emplace_back(renderer, font, marker.name, MARKER_NAME);
    const std::vector<SDL_FRect> grid = gridRects(settings);
    // Keyboard state is indexed by physical key, so the letters are looked up in the current
    // layout, once at the start. Both rows use the same order of directions.
    const Keys keys[2] = {
        {{SDL_GetScancodeFromKey(SDLK_z), SDL_GetScancodeFromKey(SDLK_s),
          SDL_GetScancodeFromKey(SDLK_q), SDL_GetScancodeFromKey(SDLK_d)}},
        {{SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT}}};
    const std::vector<Point> markerShape = ellipse(MARKER_RX, MARKER_RY, MARKER_SEGMENTS);
    const std::vector<Point> lampShape = ellipse(LAMP_RADIUS, LAMP_RADIUS, LAMP_SEGMENTS);
    std::vector<SDL_FPoint> points;
    Fans fans;

    FrameCounter counter;
    int counterShown = counter.fps();
    Text counterText(renderer, font, "FPS: " + std::to_string(counterShown), COUNTER);
    Pace pace;
    for (;;) {
        pace.waitForTick();
        // The events are discarded, but polling is what refreshes the keyboard and mouse state
        // read below.
        for (SDL_Event event; SDL_PollEvent(&event);) {
        }
        const Uint8* down = SDL_GetKeyboardState(nullptr);
        if (down[SDL_SCANCODE_ESCAPE])
            break;
        std::array<Held, 2> held{};
        for (int player = 0; player < 2; ++player)
            for (int direction = 0; direction < DIRECTIONS; ++direction)
                held[player][direction] = down[keys[player].codes[direction]];
        scene.update(held);
        counter.count();
        if (counter.fps() != counterShown) {
            counterShown = counter.fps();
            counterText = Text(renderer, font, "FPS: " + std::to_string(counterShown), COUNTER);
        }
        int mouseX = 0, mouseY = 0;
        SDL_GetMouseState(&mouseX, &mouseY);
        // Integer division maps a block of window pixels to one buffer pixel: at a scale of 3,
        // mouse positions 99 to 101 all give 33. The clamp keeps the crosshair inside the buffer.
        const float x = std::clamp(mouseX / scale, 0, settings.width - 1);
        const float y = std::clamp(mouseY / scale, 0, settings.height - 1);

        // Coordinates are buffer pixels from here until the target is reset; later draws cover
        // earlier ones.
        SDL_SetRenderTarget(renderer, buffer);
        setColour(renderer, BACKGROUND);
        SDL_RenderClear(renderer);
        setColour(renderer, GRID);
        SDL_RenderFillRectsF(renderer, grid.data(), static_cast<int>(grid.size()));
        for (std::size_t i = 0; i < scene.graphs.size(); ++i) {
            Graph& graph = scene.graphs[i];
            const SDL_FRect box{graph.x, graph.y, Graph::WIDTH, Graph::HEIGHT};
            setColour(renderer, GRAPH_BACKGROUND);
            SDL_RenderFillRectF(renderer, &box);
            // The frame's top and bottom lines fall on rows y - 2 and y + HEIGHT + 1, leaving one
            // row free between them and the box. Its right side is the column just past the box.
            const SDL_FRect frame{graph.x, graph.y - 2, Graph::WIDTH + 1, Graph::HEIGHT + 4};
            setColour(renderer, GRAPH_FRAME);
            SDL_RenderDrawRectF(renderer, &frame);
            points.clear();
            for (const Point& p : graph.curve())
                points.push_back({p.x, p.y});
            setColour(renderer, graph.colour);
            SDL_RenderDrawLinesF(renderer, points.data(), static_cast<int>(points.size()));
            // The label follows the curve's newest value: the larger the value, the higher the
            // label.
            labels[i].draw(renderer, graph.x + 2, graph.bottom() - graph.newest());
        }
        const Marker& first = scene.markers[0];
        const Marker& second = scene.markers[1];
        setColour(renderer, CHAIN);
        SDL_RenderDrawLineF(renderer, first.x, first.y, second.x, second.y);
        // The same segment is drawn back in the other direction, so this colour lies on top
        // wherever both lines cover a pixel.
        setColour(renderer, CHAIN_BACK);
        SDL_RenderDrawLineF(renderer, second.x, second.y, first.x, first.y);
        for (std::size_t i = 0; i < scene.markers.size(); ++i) {
            const Marker& marker = scene.markers[i];
            fans.clear();
            fans.add({marker.x, marker.y}, markerShape, MARKER_FILL);
            fans.draw(renderer);
            points.clear();
            for (const Point& p : markerShape)
                points.push_back({marker.x + p.x, marker.y + p.y});
            setColour(renderer, MARKER_OUTLINE);
            SDL_RenderDrawLinesF(renderer, points.data(), static_cast<int>(points.size()));
            // Dividing by 2.0f keeps the half pixel when centring: a width of 25 shifts the name
            // by 12.5.
            names[i].draw(renderer, marker.x - names[i].width() / 2.0f, marker.y - 8);
            // Without this the marker's fill would be drawn again, over its name.
            fans.clear();
            for (int direction = 0; direction < DIRECTIONS; ++direction)
                fans.add(marker.lamp(direction), lampShape,
                         marker.lamps[direction] ? LAMP_LIT : LAMP_DARK);
            fans.draw(renderer);
        }
        counterText.draw(renderer, settings.width - 64.0f, 2);
        setColour(renderer, CROSSHAIR);
        // The half pixel puts the line through the centre of its pixel row.
        SDL_RenderDrawLineF(renderer, 0, y + 0.5f, settings.width, y + 0.5f);
        SDL_RenderDrawLineF(renderer, x + 0.5f, 0, x + 0.5f, settings.height);
        const SDL_FRect cursorPlace{x, y, static_cast<float>(cursorW), static_cast<float>(cursorH)};
        SDL_RenderCopyF(renderer, cursor, nullptr, &cursorPlace);

        // The buffer can't be the target while it is being copied, so drawing returns to the
        // window first. The null rectangles stretch the whole buffer over the whole window.
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_RenderCopy(renderer, buffer, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    // The font goes while SDL_ttf is still running, the two textures before their renderer, and
    // the renderer before its window.
    TTF_CloseFont(font);
    SDL_DestroyTexture(cursor);
    SDL_DestroyTexture(buffer);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return 0;
}

} // namespace

int main(int, char**) {
    const std::optional<Settings> settings = loadSettings("sdl_peer");
    if (!settings)
        return 1;
    // SDL would turn SIGTERM into a quit event, which this program ignores as the demo ignores
    // its window's close button: a signal ends it as it ends the demo.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // IMG_Init returns the formats it could load, so 0 means PNG is unavailable.
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0 || !IMG_Init(IMG_INIT_PNG)) {
        std::fprintf(stderr, "sdl_peer: %s\n", SDL_GetError());
        return 1;
    }
    const int status = run(*settings);
    IMG_Quit();
    TTF_Quit();
    SDL_Quit();
    return status;
}
