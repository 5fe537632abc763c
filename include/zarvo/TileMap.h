#ifndef ZARVO_TILE_MAP_H
#define ZARVO_TILE_MAP_H

#include <zarvo/Camera.h>
#include <zarvo/Collision.h>

#include <allegro5/allegro.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zarvo {

// Custom properties, as Tiled's editor gives them to a map, a layer, a tile or an object, each
// read back by name with the value to use when it is missing or of another type. A float
// property may be asked as an int's float too; a file property is a string, its path resolved
// from the map's folder.
class Properties {
public:
    bool has(const std::string& name) const { return _values.count(name) != 0; }
    bool property(const std::string& name, bool otherwise) const;
    int property(const std::string& name, int otherwise) const;
    float property(const std::string& name, float otherwise) const;
    std::string property(const std::string& name, const std::string& otherwise) const;
    std::string property(const std::string& name, const char* otherwise) const {
        return property(name, std::string(otherwise));
    }
    ALLEGRO_COLOR property(const std::string& name, ALLEGRO_COLOR otherwise) const;

    // Filled by the map's reader.
    using Value = std::variant<bool, int, float, std::string, ALLEGRO_COLOR>;
    void set(const std::string& name, Value value) { _values[name] = std::move(value); }

private:
    const Value* find(const std::string& name) const;

    std::map<std::string, Value> _values;
};

// One cell of a tile layer: which tile of the map (its global id, as Tiled numbers them across
// the tilesets) and how Tiled's editor turned it.
struct MapTile {
    std::uint32_t gid = 0;
    bool flippedHorizontally = false;
    bool flippedVertically = false;
    // Mirrored across its top-left to bottom-right diagonal, before the two flips.
    bool flippedDiagonally = false;
};

struct TileLayer {
    std::string name;
    int id = 0;
    bool visible = true;
    Properties properties;
    int width = 0;
    int height = 0;
    // Row by row from the top left: the gid with Tiled's flip flags in its top bits, 0 empty.
    std::vector<std::uint32_t> cells;
};

struct MapObject {
    int id = 0;
    std::string name;
    // Tiled's "type" ("class" in maps written by Tiled 1.9).
    std::string type;
    // Where it is in world pixels; a point has no size.
    Rect rect;
    bool point = false;
    Properties properties;
};

struct ObjectLayer {
    std::string name;
    int id = 0;
    bool visible = true;
    Properties properties;
    std::vector<MapObject> objects;
};

// A map made with the Tiled editor, read from its JSON (.tmj or .json, with its tilesets in it or
// in .tsj files beside): an orthogonal map of fixed size, its tile and object layers (the layers
// of groups taken in their order, as if the groups were not there), its tilesets with their
// images, and the custom properties of each. Movable, not copyable: it owns the tilesets' images.
class TileMap {
public:
    TileMap();
    ~TileMap();
    TileMap(TileMap&&) noexcept;
    TileMap& operator=(TileMap&&) noexcept;

    // Reads `file`, replacing what was loaded. On failure the map is empty and error() says why
    // (also printed as one line): "<file>: <what is wrong>". Tileset images are loaded with
    // al_load_bitmap: once the window has started, so that they are video bitmaps.
    bool load(const std::string& file);
    const std::string& error() const { return _error; }

    // In tiles, and the size of a tile in pixels.
    int width() const { return _width; }
    int height() const { return _height; }
    int tileWidth() const { return _tileWidth; }
    int tileHeight() const { return _tileHeight; }
    // The whole map in world pixels, from (0, 0): for Camera::setBounds.
    Rect bounds() const { return {0, 0, float(_width * _tileWidth), float(_height * _tileHeight)}; }
    const Properties& properties() const { return _properties; }

    const std::vector<TileLayer>& tileLayers() const { return _tileLayers; }
    const std::vector<ObjectLayer>& objectLayers() const { return _objectLayers; }
    // By name (the first of that name), or nullptr.
    const TileLayer* tileLayer(const std::string& name) const;
    const ObjectLayer* objectLayer(const std::string& name) const;

    // The tile of `layer` at world point (x, y) in pixels; nothing where the cell is empty, the
    // point is outside the map or there is no such layer.
    std::optional<MapTile> tileAt(const std::string& layer, float x, float y) const;
    std::optional<MapTile> tileAt(const TileLayer& layer, float x, float y) const;
    // The custom properties of a tile (its tileset's "tiles"); empty ones for a tile without.
    const Properties& tileProperties(std::uint32_t gid) const;

    // Draws the tiles of `layer` that `camera` sees into the current target at whole buffer
    // pixels, each tileset's tiles as one held draw of its image. Draws nothing for a layer that
    // is not there or hidden.
    void draw(const std::string& layer, const Camera& camera) const;
    void draw(const TileLayer& layer, const Camera& camera) const;

    struct Tileset;

private:
    // The tileset `gid` (without its flags) belongs to, or nullptr.
    const Tileset* tilesetOf(std::uint32_t gid) const;
    bool fail(const std::string& file, const std::string& what);

    std::string _error;
    int _width = 0;
    int _height = 0;
    int _tileWidth = 0;
    int _tileHeight = 0;
    Properties _properties;
    std::vector<TileLayer> _tileLayers;
    std::vector<ObjectLayer> _objectLayers;
    // By firstgid, each with its image.
    std::vector<std::unique_ptr<Tileset>> _tilesets;
};

} // namespace zarvo

#endif
