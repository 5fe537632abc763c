// The tile map scene (map_scene.h) drawn with SFML, the way a programmer who knows it would: the
// tiles in view one sf::VertexArray of quads with the tileset's texture, the sprites another with
// the sheet's, each one draw, into a RenderTexture of the buffer's size, then drawn onto the
// window as a sprite scaled by the factor with sf::BlendNone (the buffer is opaque: the window is
// not cleared first). Input from the window's events. Paced at 60 Hz by sleeping; ends on Escape.
//
//   bench_map_sfml FOLDER     (the files make_map_scene.py writes)
#include "bench_support.h"
#include "map_scene.h"
#include "sfml_window.h"

#include <SFML/Graphics.hpp>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

using namespace bench;
using namespace bench::maps;

// The quad of a w x h picture at (x, y) from (u, v) of its texture, into `quads` at `at`.
void setQuad(sf::VertexArray& quads, std::size_t at, float x, float y, float u, float v, float w,
             float h) {
    quads[at] = sf::Vertex({x, y}, {u, v});
    quads[at + 1] = sf::Vertex({x + w, y}, {u + w, v});
    quads[at + 2] = sf::Vertex({x + w, y + h}, {u + w, v + h});
    quads[at + 3] = sf::Vertex({x, y + h}, {u, v + h});
}

int run(const std::string& folder) {
    const Map map = readMap(folder + "/" + MAP_FILE);
    const Sheet sheet = readSheet(folder + "/" + SHEET_FILE);
    const sf::VideoMode monitor = sf::VideoMode::getDesktopMode();
    sf::RenderWindow window(sf::VideoMode(BUFFER_W * FACTOR, BUFFER_H * FACTOR), "SFML tile map",
                            sf::Style::Titlebar | sf::Style::Close);
    window.setPosition({static_cast<int>(monitor.width - window.getSize().x) / 2,
                        static_cast<int>(monitor.height - window.getSize().y) / 2});
    namePid(window.getSystemHandle());
    window.setKeyRepeatEnabled(false);
    sf::RenderTexture buffer;
    sf::Texture tiles, sprites;
    if (!buffer.create(BUFFER_W, BUFFER_H) || !tiles.loadFromFile(folder + "/" + TILES_IMAGE) ||
        !sprites.loadFromFile(folder + "/" + SHEET_IMAGE)) {
        std::fprintf(stderr, "map_sfml: no buffer, tileset or sheet\n");
        return 1;
    }
    sf::Sprite shown(buffer.getTexture());
    shown.setScale(FACTOR, FACTOR);

    std::vector<Sprite> scene = bench::maps::sprites(int(sheet.tags.size()));
    const int worldW = map.width * TILE, worldH = map.height * TILE;
    sf::VertexArray tileQuads(sf::Quads), spriteQuads(sf::Quads, 4 * scene.size());
    Pace pace;
    for (long long step = 0;; ++step) {
        pace.waitForTick();
        bool escape = false;
        for (sf::Event event; window.pollEvent(event);)
            escape = escape || (event.type == sf::Event::KeyPressed &&
                                event.key.code == sf::Keyboard::Escape);
        if (escape)
            break;
        const Point camera = cameraAt(step, worldW, worldH);
        for (Sprite& sprite : scene)
            move(sprite);

        const int firstColumn = camera.x / TILE, firstRow = camera.y / TILE;
        const int lastColumn = std::min((camera.x + BUFFER_W - 1) / TILE, map.width - 1);
        const int lastRow = std::min((camera.y + BUFFER_H - 1) / TILE, map.height - 1);
        tileQuads.resize(4 * std::size_t(lastColumn - firstColumn + 1) * (lastRow - firstRow + 1));
        std::size_t at = 0;
        for (int row = firstRow; row <= lastRow; ++row)
            for (int column = firstColumn; column <= lastColumn; ++column, at += 4) {
                const int tile = int(map.gids[std::size_t(row) * map.width + column]) - 1;
                setQuad(tileQuads, at, float(column * TILE - camera.x),
                        float(row * TILE - camera.y), float(tile % TILESET_COLUMNS * TILE),
                        float(tile / TILESET_COLUMNS * TILE), TILE, TILE);
            }
        for (std::size_t i = 0; i < scene.size(); ++i) {
            const Sprite& sprite = scene[i];
            const Sheet::Frame& frame =
                sheet.frames[sheet.frameAt(sprite.tag, sprite.startStep + step + 1)];
            setQuad(spriteQuads, 4 * i, float(sprite.at.x), float(sprite.at.y), float(frame.x),
                    float(frame.y), float(frame.w), float(frame.h));
        }
        buffer.draw(tileQuads, &tiles);
        buffer.draw(spriteQuads, &sprites);
        buffer.display();

        window.draw(shown, sf::BlendNone);
        window.display();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    try {
        return run(argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "map_sfml: %s\n", error.what());
        return 1;
    }
}
