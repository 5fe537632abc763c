// Feeds arbitrary bytes to the tile map reader as a game loads its level: read from a folder that
// holds the test maps' tilesets and images, so that a map naming them loads whole; then every
// cell asked for its tile and properties, and a box moved through each layer's solid tiles.
#include <zarvo/Collision.h>
#include <zarvo/TileMap.h>

#include <allegro5/allegro_image.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

using namespace zarvo;

namespace {

const std::filesystem::path folder =
    std::filesystem::temp_directory_path() / ("zarvo-map-fuzz-" + std::to_string(getpid()));

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    al_init();
    al_init_image_addon();
    // The failure lines would flood the fuzzer's own report.
    std::cout.setstate(std::ios::failbit);
    std::filesystem::create_directories(folder);
    for (const char* name : {"tiles.png", "tiles.tsj", "spaced.png", "spaced.tsj"})
        std::filesystem::copy_file(std::filesystem::path(MAP_ASSETS) / name, folder / name,
                                   std::filesystem::copy_options::overwrite_existing);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string file = (folder / "map.tmj").string();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes), size);
    TileMap map;
    if (!map.load(file)) {
        if (map.error().empty())
            std::abort();
        return 0;
    }
    for (const TileLayer& layer : map.tileLayers()) {
        for (int row = 0; row < layer.height; ++row)
            for (int column = 0; column < layer.width; ++column) {
                const std::optional<MapTile> tile = map.tileAt(
                    layer, (column + 0.5f) * map.tileWidth(), (row + 0.5f) * map.tileHeight());
                if (tile != std::nullopt && map.tileProperties(tile->gid).property("solid", false))
                    map.tileProperties(tile->gid).property("friction", 0.0f);
            }
        Rect box{0, 0, map.tileWidth() * 1.5f, map.tileHeight() * 0.75f};
        moveThroughTiles(map, layer.name, "solid", box, map.bounds().width, map.bounds().height);
        moveThroughTiles(map, layer.name, "solid", box, -1e30f, -1e30f);
    }
    for (const ObjectLayer& layer : map.objectLayers())
        for (const MapObject& object : layer.objects)
            object.properties.property("target", "");
    return 0;
}
