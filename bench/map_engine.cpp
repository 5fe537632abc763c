// The tile map scene (map_scene.h) as a game on the engine draws it: a ZarvoGame whose step moves
// its Camera along the scene's path and steps each sprite's Animation, and whose draw is the
// map's TileMap::draw through the camera, then every sprite's SpriteSheet::draw of its animation,
// held as one draw. The engine paces the frames and shows the buffer enlarged. Ends on Escape.
//
//   bench_map_engine FOLDER     (the files make_map_scene.py writes)
#include "map_scene.h"

#include <zarvo/Camera.h>
#include <zarvo/Data.h>
#include <zarvo/SpriteSheet.h>
#include <zarvo/TileMap.h>
#include <zarvo/ZarvoGame.h>

#include <string>
#include <vector>

using namespace zarvo;
using namespace bench::maps;

namespace {

class MapGame : public ZarvoGame {
public:
    explicit MapGame(std::string folder) : _folder(std::move(folder)) {}

    int init() override {
        window().setAudio(false);
        if (startWindow("tile map", {false, BUFFER_W, BUFFER_H, FACTOR, 0}) != 0 ||
            !_map.load(_folder + "/" + MAP_FILE) || !_sheet.load(_folder + "/" + SHEET_FILE))
            return 1;
        _camera = Camera(BUFFER_W, BUFFER_H);
        _camera.setBounds(_map.bounds());
        for (const Sprite& sprite : bench::maps::sprites(int(_sheet.tags().size()))) {
            Animation animation(sprite.tag);
            for (int step = 0; step < sprite.startStep; ++step)
                animation.step();
            _sprites.push_back({sprite, animation});
        }
        return 0;
    }

    void step(double) override {
        if (input().keyPressed(ALLEGRO_KEY_ESCAPE))
            quit();
        const Point at = cameraAt(steps(), int(_map.bounds().width), int(_map.bounds().height));
        _camera.moveTo(float(at.x), float(at.y));
        for (Animated& sprite : _sprites) {
            move(sprite.sprite);
            sprite.animation.step();
        }
    }

    void draw() override {
        _map.draw("ground", _camera);
        al_hold_bitmap_drawing(true);
        for (const Animated& sprite : _sprites)
            _sheet.draw(sprite.animation, sprite.sprite.at.x, sprite.sprite.at.y);
        al_hold_bitmap_drawing(false);
    }

    int done() override { return 0; }

private:
    struct Animated {
        Sprite sprite;
        Animation animation;
    };

    std::string _folder;
    TileMap _map;
    SpriteSheet _sheet;
    Camera _camera;
    std::vector<Animated> _sprites;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    MapGame game(argv[1]);
    return game.run();
}
