/*
 * Reads Tiled's JSON maps into properties, tilesets, tile layers and object layers, answers
 * questions about their tiles and draws them. In load a MapReader fills a fresh map: the tilesets
 * first, sorted by first gid, then the layers, whose tiles are checked against them, and the
 * images last. The first Fault drops that map and leaves this one empty with its error set. Cells
 * keep the flip bits above the gid, so a cell is masked with GID_MASK before tilesetOf, which
 * needs the sorted list, finds its tileset for drawing and for properties.
 */
#include <zarvo/Misc.h>
#include <zarvo/TileMap.h>

#include "FileContent.h"
#include "ParseJson.h"
#include "Parts.h"

#include <allegro5/allegro.h>
#include <zlib.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace zarvo {

using nlohmann::json;

namespace {

// What a map may hold: enough for any hand-made level, little enough that no file makes the
// reader allocate much more than this.
const std::size_t MAP_FILE_LIMIT = 16 << 20;
const int MAP_SIDE_LIMIT = 1 << 16;
// One full layer of 4096 x 4096 cells reaches this exactly, so a map that has one can have no
// other tile layer.
const std::int64_t CELL_LIMIT = 1 << 24; // in all the tile layers together
const int LAYER_LIMIT = 1024;
const int TILESET_LIMIT = 256;
const int TILE_SIZE_LIMIT = 4096;
const int TILE_COUNT_LIMIT = 1 << 20;

// A gid's top bits: how the tile is turned. The fourth, a hexagonal map's rotation, never comes
// in an orthogonal map and is dropped with the others.
const std::uint32_t FLIPPED_HORIZONTALLY = 0x80000000;
const std::uint32_t FLIPPED_VERTICALLY = 0x40000000;
const std::uint32_t FLIPPED_DIAGONALLY = 0x20000000;
// The low 28 bits. A cell of 0x80000005 is tile 5 flipped horizontally, and a cell that is 0 under
// this mask is empty.
const std::uint32_t GID_MASK = 0x0fffffff;

// What is wrong with the file, said as its line reads after the file's name.
struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string inQuotes(const std::string& text) {
    return "\"" + oneLine(text) + "\"";
}

// Here `where` is put straight in front of the message, so it must be empty, for the map itself,
// or end in a space, as "layer "ground": " does.
const json& member(const json& object, const char* name, const std::string& where) {
    const auto found = object.find(name);
    if (found == object.end())
        throw Fault(where + "has no \"" + name + "\"");
    return *found;
}

// A number written with a fraction, even 16.0, is not a whole number to the JSON library and is
// refused.
std::int64_t integer(const json& object, const char* name, std::int64_t low, std::int64_t high,
                     const std::string& where) {
    const json& value = member(object, name, where);
    // high is never negative: an unsigned value within it fits the signed type.
    const bool inRange = value.is_number_unsigned()
                             ? value.get<std::uint64_t>() <= std::uint64_t(high) &&
                                   std::int64_t(value.get<std::uint64_t>()) >= low
                             : value.is_number_integer() && value.get<std::int64_t>() >= low &&
                                   value.get<std::int64_t>() <= high;
    if (!inRange)
        throw Fault(where + "\"" + name + "\" is not a whole number from " + std::to_string(low) +
                    " to " + std::to_string(high));
    return value.get<std::int64_t>();
}

// Only a missing member gives `otherwise`, which is not held against the range. A member that is
// there but wrong is still a fault.
int optionalInteger(const json& object, const char* name, int low, int high, int otherwise,
                    const std::string& where) {
    return object.contains(name) ? int(integer(object, name, low, high, where)) : otherwise;
}

float number(const json& object, const char* name, float otherwise, const std::string& where) {
    const auto found = object.find(name);
    if (found == object.end())
        return otherwise;
    // Written as a negated test so that a NaN would fail it too. The bound is that of float: 1e300
    // is a fine double, but converting it to float would be undefined.
    if (!found->is_number() || !(std::abs(found->get<double>()) <= FLT_MAX))
        throw Fault(where + "\"" + name + "\" is not a number");
    return float(found->get<double>());
}

std::string text(const json& object, const char* name, const std::string& otherwise,
                 const std::string& where) {
    const auto found = object.find(name);
    if (found == object.end())
        return otherwise;
    if (!found->is_string())
        throw Fault(where + "\"" + name + "\" is not a string");
    return found->get<std::string>();
}

// The first call is only there to throw when the member is missing, so the empty default of the
// second is never used.
std::string requiredText(const json& object, const char* name, const std::string& where) {
    member(object, name, where);
    return text(object, name, "", where);
}

bool boolean(const json& object, const char* name, bool otherwise, const std::string& where) {
    const auto found = object.find(name);
    if (found == object.end())
        return otherwise;
    if (!found->is_boolean())
        throw Fault(where + "\"" + name + "\" is not true or false");
    return found->get<bool>();
}

const json& array(const json& object, const char* name, const std::string& where) {
    const json& value = member(object, name, where);
    if (!value.is_array())
        throw Fault(where + "\"" + name + "\" is not an array");
    return value;
}

const json& objectAt(const json& value, const std::string& where) {
    if (!value.is_object())
        throw Fault(where + "is not a JSON object");
    return value;
}

// Tiled's colours: "#AARRGGBB", or "#RRGGBB" opaque.
std::optional<ALLEGRO_COLOR> colour(const std::string& written) {
    // Once only hexadecimal digits are left, std::stoul can meet no sign, space or "0x" and takes
    // the whole text. At most eight digits fit 32 bits.
    if ((written.size() != 9 && written.size() != 7) || written[0] != '#' ||
        written.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        return std::nullopt;
    // "#80FF0000" gives 0x80FF0000: alpha 128, red 255, green and blue 0. With seven characters
    // the top byte is empty, and 255 is put in its place.
    const unsigned long value = std::stoul(written.substr(1), nullptr, 16);
    const unsigned char alpha = written.size() == 9 ? value >> 24 & 255 : 255;
    return al_map_rgba(value >> 16 & 255, value >> 8 & 255, value & 255, alpha);
}

// A file property's path: from the folder of the file that names it.
std::string fromFolder(const std::filesystem::path& folder, const std::string& path) {
    // An empty path stays empty and does not become the folder itself. An absolute path replaces
    // the folder, by the rule of the / operator. The normalising works on the text alone: "maps"
    // and "../img/a.png" give "img/a.png".
    return path.empty() ? path : (folder / path).lexically_normal().string();
}

Properties readProperties(const json& owner, const std::filesystem::path& folder,
                          const std::string& where) {
    // "properties" is optional. The path `folder` is that of the file that holds `owner`, which
    // for an external tileset is not the map's.
    Properties read;
    if (!owner.contains("properties"))
        return read;
    for (const json& entry : array(owner, "properties", where)) {
        objectAt(entry, where + "a property ");
        const std::string name = requiredText(entry, "name", where + "a property ");
        const std::string at = where + "property " + inQuotes(name) + ": ";
        const std::string type = text(entry, "type", "string", at);
        // Asked for before the type is looked at, so a property of a type that is left out must
        // still have a value.
        const json& value = member(entry, "value", at);
        const auto wrong = [&] { return Fault(at + "its value is not a " + type); };
        if (type == "bool") {
            if (!value.is_boolean())
                throw wrong();
            read.set(name, value.get<bool>());
        } else if (type == "int" || type == "object") {
            // An object property holds the id of the object it points to, so it is kept as an int
            // and compares with MapObject's id.
            read.set(name, int(integer(entry, "value", std::numeric_limits<int>::min(),
                                       std::numeric_limits<int>::max(), at)));
        } else if (type == "float") {
            // A whole number is taken as well: 3 is stored as the float 3.
            read.set(name, number(entry, "value", 0, at));
        } else if (type == "string" || type == "file" || type == "color") {
            if (!value.is_string())
                throw wrong();
            const std::string written = value.get<std::string>();
            if (type == "string")
                read.set(name, written);
            else if (type == "file")
                read.set(name, fromFolder(folder, written));
            else if (const std::optional<ALLEGRO_COLOR> colourRead = colour(written))
                read.set(name, *colourRead);
            else if (!written.empty()) // an unset colour is written empty
                throw wrong();
        }
        // A class property's members, and the types of later versions, are left out.
    }
    return read;
}

// Standard base64 with its padding, as Tiled writes it.
std::string base64(const std::string& written, const std::string& where) {
    static const std::string digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string decoded;
    decoded.reserve(written.size() / 4 * 3);
    unsigned bits = 0;
    int held = 0;
    std::size_t end = written.find_last_not_of(" \n\r\t");
    // From here on `end` is one past the last character that is not white space. Text of nothing
    // but white space gives an empty range and so no bytes.
    end = end == std::string::npos ? 0 : end + 1;
    std::size_t start = written.find_first_not_of(" \n\r\t");
    start = start == std::string::npos ? end : start;
    std::size_t padding = 0;
    // At most two '=' count as padding. A third stays among the digits and is refused below, as
    // '=' is not one of them.
    while (padding < 2 && end - padding > start && written[end - 1 - padding] == '=')
        ++padding;
    if ((end - start) % 4 != 0)
        throw Fault(where + "its base64 data is cut short");
    for (std::size_t i = start; i < end - padding; ++i) {
        const std::size_t digit = digits.find(written[i]);
        if (digit == std::string::npos)
            throw Fault(where + "its data is not base64");
        // Each digit adds six bits at the bottom, and whenever eight are held the top eight leave
        // as a byte. "AQAAAA==" has six digits, 36 bits: the bytes 1, 0, 0, 0 and four spare bits
        // that are dropped. Bits already written out move off the top of the unsigned, which does
        // no harm.
        bits = bits << 6 | unsigned(digit);
        held += 6;
        if (held >= 8) {
            held -= 8;
            decoded.push_back(char(bits >> held & 255));
        }
    }
    return decoded;
}

// `compressed` inflated (zlib, or gzip when `gzip`) into exactly `size` bytes.
std::string inflated(const std::string& compressed, bool gzip, std::size_t size,
                     const std::string& where) {
    // The output gets its full size ahead and never grows, so a small compressed text cannot
    // inflate into more memory than its layer calls for.
    std::string out(size, '\0');
    z_stream stream{};
    // 15 is zlib's largest window, which reads data made with a smaller one too. Adding 16 makes
    // zlib expect a gzip header instead of its own.
    if (inflateInit2(&stream, gzip ? 15 + 16 : 15) != Z_OK)
        throw Fault(where + "zlib could not start");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    // Both sizes fit zlib's 32-bit count: the text comes from a file of at most 16 MiB, and the
    // output is at most four bytes for each of CELL_LIMIT cells, 64 MiB.
    stream.avail_in = uInt(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(size);
    const int status = inflate(&stream, Z_FINISH);
    // Both parts are needed: the end of the stream says that the data is complete and its checksum
    // right, the full output that there is a tile for every cell.
    const bool whole = status == Z_STREAM_END && stream.avail_out == 0;
    // The output is full and the stream has not ended. With room left the same status means that
    // the input ran out, which is reported as damaged.
    const bool tooLong = status == Z_BUF_ERROR && stream.avail_out == 0;
    // Frees zlib's own memory, so it has to come before the throws below.
    inflateEnd(&stream);
    if (tooLong)
        throw Fault(where + "its data holds more than width*height tiles");
    if (!whole)
        throw Fault(where + (status == Z_STREAM_END ? "its data holds fewer than width*height tiles"
                                                    : "its compressed data is damaged"));
    return out;
}

// The cells of a tile layer of `count` cells, as written: a JSON array, or base64.
std::vector<std::uint32_t> readCells(const json& layer, std::int64_t count,
                                     const std::string& where) {
    // Tiled leaves "encoding" out for a plain array, hence the default.
    const std::string encoding = text(layer, "encoding", "csv", where);
    const json& data = member(layer, "data", where);
    std::vector<std::uint32_t> cells;
    if (encoding == "csv") {
        if (!data.is_array())
            throw Fault(where + "\"data\" is not an array");
        // The rest of the code finds a cell by row * width + column without testing the length, so
        // the count has to match exactly.
        if (std::int64_t(data.size()) != count)
            throw Fault(where + "its data holds " + std::to_string(data.size()) +
                        " tiles, not width*height " + std::to_string(count));
        cells.reserve(data.size());
        for (const json& gid : data) {
            if (!gid.is_number_integer() || gid.get<std::int64_t>() < 0 ||
                gid.get<std::int64_t>() > std::int64_t(UINT32_MAX))
                throw Fault(where + "its data holds " + oneLine(gid.dump()) + ", not a tile");
            cells.push_back(gid.get<std::uint32_t>());
        }
        return cells;
    }
    if (encoding != "base64")
        throw Fault(where + "encoding " + inQuotes(encoding) + " is neither csv nor base64");
    if (!data.is_string())
        throw Fault(where + "\"data\" is not a string");
    const std::string compression = text(layer, "compression", "", where);
    if (compression == "zstd")
        throw Fault(where + "zstd compression is not supported: save it with zlib or gzip");
    if (compression != "" && compression != "zlib" && compression != "gzip")
        throw Fault(where + "compression " + inQuotes(compression) + " is unknown");
    // Each cell takes four bytes, whichever way they are packed.
    const std::size_t size = std::size_t(count) * 4;
    std::string bytes = base64(data.get<std::string>(), where);
    if (!compression.empty())
        bytes = inflated(bytes, compression == "gzip", size, where);
    else if (bytes.size() != size)
        throw Fault(where + "its data holds " + std::to_string(bytes.size() / 4) +
                    " tiles, not width*height " + std::to_string(count));
    cells.resize(std::size_t(count));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Through uint8_t first: where char is signed, a byte of 0xFF would otherwise widen to
        // 0xFFFFFFFF and set the bits of all the bytes above it.
        const auto byte = [&](int k) { return std::uint32_t(std::uint8_t(bytes[i * 4 + k])); };
        // The lowest byte comes first, put together by shifts so that the result is the same on
        // any machine: the bytes 5, 0, 0, 128 give 0x80000005.
        cells[i] = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
    }
    return cells;
}

void releaseBitmap(ALLEGRO_BITMAP* bitmap) {
    // A game may outlive the library (a member of its game object): uninstalling the system
    // has destroyed every bitmap already.
    if (al_is_system_installed())
        al_destroy_bitmap(bitmap);
}

} // namespace

// One tileset of the map. Its tiles have the gids from firstGid to firstGid + tileCount - 1;
// inside it they are numbered from 0, left to right and then down.
struct TileMap::Tileset {
    std::uint32_t firstGid = 0;
    std::string name;
    int tileCount = 0;
    int columns = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    int margin = 0;
    int spacing = 0;
    std::string image;
    // Keyed by the number within the tileset, not by gid, and holding only the tiles that the file
    // lists. The others have no properties.
    std::map<int, Properties> tiles;
    // Null until loadImage, which runs after the whole map has been read.
    std::unique_ptr<ALLEGRO_BITMAP, decltype(&releaseBitmap)> bitmap{nullptr, releaseBitmap};
};

namespace {

// Reads a map's JSON, throwing a Fault at the first thing wrong.
class MapReader {
public:
    explicit MapReader(const std::filesystem::path& file) : _folder(file.parent_path()) {}

    // Used for the map and for each external tileset, so both keep the same limits on size and
    // nesting. Its messages leave out the file's name, which the callers add.
    json parse(const std::filesystem::path& file) {
        std::string why;
        const std::optional<std::string> content = fileContent(file.string(), MAP_FILE_LIMIT, why);
        if (!content)
            throw Fault(why);
        try {
            return parseJson(*content, JSON_DEPTH_LIMIT);
        } catch (const json::parse_error& error) {
            throw Fault("it is not JSON: " + oneLine(error.what()));
        } catch (const std::length_error&) {
            throw Fault("its JSON nests deeper than " + std::to_string(JSON_DEPTH_LIMIT));
        }
    }

    std::unique_ptr<TileMap::Tileset> tileset(const json& entry, int index) {
        std::string where = "tileset " + std::to_string(index) + ": ";
        objectAt(entry, where);
        auto read = std::make_unique<TileMap::Tileset>();
        // Always from the map's own entry, even for an external tileset: the numbering belongs to
        // the map, and two maps may give one tileset different gids.
        read->firstGid = std::uint32_t(integer(entry, "firstgid", 1, GID_MASK, where));
        const json* fields = &entry;
        // Declared outside the block below because `fields` points into it until the end of the
        // method.
        json external;
        std::filesystem::path folder = _folder;
        if (entry.contains("source")) {
            const std::string source = text(entry, "source", "", where);
            if (std::filesystem::path(source).extension() == ".tsx")
                throw Fault(where + inQuotes(source) +
                            " is an XML tileset: export it as JSON (.tsj)");
            const std::filesystem::path path = _folder / source;
            try {
                // A fault in the other file is thrown again with the tileset's number and source
                // in front, as otherwise the message would read as if the map itself were wrong.
                external = parse(path);
            } catch (const Fault& fault) {
                throw Fault(where + inQuotes(source) + ": " + fault.what());
            }
            where = "tileset " + inQuotes(source) + ": ";
            fields = &objectAt(external, where);
            // Paths inside an external tileset start from its own folder: "sets/a.tsj" in "maps"
            // that names "a.png" means "maps/sets/a.png".
            folder = path.parent_path();
        }
        read->name = text(*fields, "name", "", where);
        read->tileWidth = int(integer(*fields, "tilewidth", 1, TILE_SIZE_LIMIT, where));
        read->tileHeight = int(integer(*fields, "tileheight", 1, TILE_SIZE_LIMIT, where));
        read->tileCount = int(integer(*fields, "tilecount", 0, TILE_COUNT_LIMIT, where));
        if (!fields->contains("image")) {
            // In an image collection each tile has its own image, and "columns" is 0. These signs
            // choose the more helpful of the two messages; both cases are refused.
            if (fields->contains("tiles") ||
                optionalInteger(*fields, "columns", 0, TILE_COUNT_LIMIT, 0, where) == 0)
                throw Fault(where + "image collection tilesets are not supported: make one "
                                    "image of the tiles");
            throw Fault(where + "has no \"image\"");
        }
        // At least 1, because drawTile and loadImage divide by it.
        read->columns = int(integer(*fields, "columns", 1, TILE_COUNT_LIMIT, where));
        read->margin = optionalInteger(*fields, "margin", 0, TILE_SIZE_LIMIT, 0, where);
        read->spacing = optionalInteger(*fields, "spacing", 0, TILE_SIZE_LIMIT, 0, where);
        read->image = fromFolder(folder, text(*fields, "image", "", where));
        // The last gid is firstGid + tileCount - 1 and must fit under GID_MASK, or it would run
        // into the flip bits. The sum is made in 64 bits.
        if (read->firstGid + std::int64_t(read->tileCount) > std::int64_t(GID_MASK) + 1)
            throw Fault(where + "its tiles go beyond the largest gid");
        if (fields->contains("tiles"))
            for (const json& tile : array(*fields, "tiles", where)) {
                objectAt(tile, where + "a tile ");
                const int id = int(integer(tile, "id", 0, read->tileCount - 1, where + "a tile "));
                read->tiles[id] =
                    readProperties(tile, folder, where + "tile " + std::to_string(id) + ": ");
            }
        return read;
    }

    // The layers of `list`, with those of its groups in their place.
    void layers(const json& list, bool visible, TileMap& map, std::vector<TileLayer>& tileLayers,
                std::vector<ObjectLayer>& objectLayers) {
        for (const json& entry : list) {
            // Counts over all groups together, and counts the groups and image layers too, since
            // the counter belongs to the reader and not to the call.
            if (++_layers > LAYER_LIMIT)
                throw Fault("it has more than " + std::to_string(LAYER_LIMIT) + " layers");
            std::string where = "a layer ";
            objectAt(entry, where);
            const std::string name = text(entry, "name", "", where);
            where = "layer " + inQuotes(name) + ": ";
            const std::string type = requiredText(entry, "type", where);
            // A layer is visible only if every group around it is, since a group hands its own
            // result down. Hidden layers are still read, and tileAt answers for them.
            const bool shown = visible && boolean(entry, "visible", true, where);
            const int id =
                optionalInteger(entry, "id", 0, std::numeric_limits<int>::max(), 0, where);
            if (type == "tilelayer") {
                TileLayer layer{name, id, shown, readProperties(entry, _folder, where), 0, 0, {}};
                layer.width = int(integer(entry, "width", 1, MAP_SIDE_LIMIT, where));
                layer.height = int(integer(entry, "height", 1, MAP_SIDE_LIMIT, where));
                // So that one pair of map bounds serves all its layers. The map's width and height
                // must have been read before this call.
                if (layer.width != map.width() || layer.height != map.height())
                    throw Fault(where + "it is not the size of the map");
                const std::int64_t count = std::int64_t(layer.width) * layer.height;
                // Added up in 64 bits and tested before any cell is read, so that a layer with a
                // huge size is refused before memory is set aside for it.
                if ((_cells += count) > CELL_LIMIT)
                    throw Fault("its layers hold more than " + std::to_string(CELL_LIMIT) +
                                " tiles");
                layer.cells = readCells(entry, count, where);
                tileLayers.push_back(std::move(layer));
            } else if (type == "objectgroup") {
                ObjectLayer layer{name, id, shown, readProperties(entry, _folder, where), {}};
                for (const json& object : array(entry, "objects", where))
                    if (std::optional<MapObject> read = mapObject(object, where))
                        layer.objects.push_back(std::move(*read));
                objectLayers.push_back(std::move(layer));
            } else if (type == "group") {
                // Its layers join the same two lists, at the place where the group stands. The
                // depth of this recursion is bounded by the limit that parse sets on nesting.
                layers(array(entry, "layers", where), shown, map, tileLayers, objectLayers);
            } else if (type != "imagelayer") {
                throw Fault(where + "its type " + inQuotes(type) + " is unknown");
            }
        }
    }

private:
    // A rectangle, an ellipse (its bounds), a point or a tile object (its rectangle); nothing
    // for a polygon, a polyline or a text.
    std::optional<MapObject> mapObject(const json& entry, const std::string& layer) {
        const std::string where = layer + "an object ";
        objectAt(entry, where);
        if (entry.contains("polygon") || entry.contains("polyline") || entry.contains("text"))
            return std::nullopt;
        MapObject read;
        read.id = optionalInteger(entry, "id", 0, std::numeric_limits<int>::max(), 0, where);
        read.name = text(entry, "name", "", where);
        // The kind of an object stands under "type" or, in some versions of Tiled, under "class".
        // "type" wins when both are there, even if it is empty.
        read.type = text(entry, "type", text(entry, "class", "", where), where);
        read.point = boolean(entry, "point", false, where);
        // A point gets no size, whatever its entry says.
        read.rect = {number(entry, "x", 0, where), number(entry, "y", 0, where),
                     read.point ? 0 : number(entry, "width", 0, where),
                     read.point ? 0 : number(entry, "height", 0, where)};
        // A tile object's y is its bottom edge, unlike a rectangle's: y 64 with height 32 becomes
        // a rectangle whose top is at 32.
        if (entry.contains("gid")) // a tile object stands on its point
            read.rect.y -= read.rect.height;
        read.properties = readProperties(entry, _folder, where);
        return read;
    }

    std::filesystem::path _folder;
    // These two add up over the whole map, so each map needs a reader of its own.
    int _layers = 0;
    std::int64_t _cells = 0;
};

// Returned by reference when a tile has no properties, so that tileProperties always has something
// to refer to.
const Properties NO_PROPERTIES;

// Draws the tile of `cell` from its tileset's image with its top left corner at (x, y).
void drawTile(const TileMap::Tileset& tileset, std::uint32_t cell, float x, float y) {
    // `cell` must belong to this tileset, as draw makes sure with tilesetOf; otherwise the number
    // would point outside the image.
    const int tile = int((cell & GID_MASK) - tileset.firstGid);
    const float width = float(tileset.tileWidth);
    const float height = float(tileset.tileHeight);
    // With margin 1, spacing 2, tiles of 16 x 16 and 10 columns, tile 23 is in column 3 of row 2:
    // x is 1 + 3 * 18 = 55, y is 1 + 2 * 18 = 37.
    const float sourceX =
        float(tileset.margin + tile % tileset.columns * (tileset.tileWidth + tileset.spacing));
    const float sourceY =
        float(tileset.margin + tile / tileset.columns * (tileset.tileHeight + tileset.spacing));
    const bool horizontally = (cell & FLIPPED_HORIZONTALLY) != 0;
    const bool vertically = (cell & FLIPPED_VERTICALLY) != 0;
    if ((cell & FLIPPED_DIAGONALLY) == 0) {
        al_draw_bitmap_region(tileset.bitmap.get(), sourceX, sourceY, width, height, x, y,
                              (horizontally ? ALLEGRO_FLIP_HORIZONTAL : 0) |
                                  (vertically ? ALLEGRO_FLIP_VERTICAL : 0));
        return;
    }
    // Mirrored across the diagonal is a quarter turn clockwise of the tile turned upside down;
    // a flip after the mirroring is the other flip before the turn.
    al_draw_tinted_scaled_rotated_bitmap_region(
        tileset.bitmap.get(), sourceX, sourceY, width, height, al_map_rgb(255, 255, 255), width / 2,
        height / 2, x + width / 2, y + height / 2, 1, 1, ALLEGRO_PI / 2,
        (vertically ? ALLEGRO_FLIP_HORIZONTAL : 0) | (horizontally ? 0 : ALLEGRO_FLIP_VERTICAL));
}

// Checks the image against the tile count, so that drawing never asks for a region beyond its
// edge.
void loadImage(TileMap::Tileset& tileset) {
    const std::string where =
        "tileset " + inQuotes(tileset.name) + ": its image " + inQuotes(tileset.image);
    std::error_code failed;
    // al_load_bitmap would wait on a FIFO, or read a device.
    if (!std::filesystem::is_regular_file(tileset.image, failed))
        throw Fault(where + " is not a file");
    if (const char* why = whyNoImageFiles())
        throw Fault(where + " cannot be read: " + why);
    tileset.bitmap.reset(al_load_bitmap(tileset.image.c_str()));
    if (!tileset.bitmap)
        throw Fault(where + " could not be loaded");
    // The pixels that `count` tiles in a line need: with margin 1 and spacing 2, three tiles of 16
    // need 1 + 48 + 4 = 53. No margin is asked for after the last tile. The count is 64 bits wide
    // because a million tiles of 4096 pixels pass the range of an int.
    const auto span = [&](std::int64_t count, int size) {
        return count == 0 ? 0 : tileset.margin + count * size + (count - 1) * tileset.spacing;
    };
    // Rounded up, so that a last row that is not full counts: 10 tiles in 4 columns make 3 rows.
    const std::int64_t rows = (tileset.tileCount + tileset.columns - 1) / tileset.columns;
    if (span(std::min(tileset.tileCount, tileset.columns), tileset.tileWidth) >
            al_get_bitmap_width(tileset.bitmap.get()) ||
        span(rows, tileset.tileHeight) > al_get_bitmap_height(tileset.bitmap.get()))
        throw Fault(where + " is smaller than its tiles");
}

} // namespace

namespace {

// Empty both when there is no such property and when it has another type, so each property method
// gives its default in either case.
template <typename T> std::optional<T> valueOf(const Properties::Value* value) {
    if (value && std::holds_alternative<T>(*value))
        return std::get<T>(*value);
    return std::nullopt;
}

} // namespace

// The pointer leads into this object's own map and must not outlive it.
const Properties::Value* Properties::find(const std::string& name) const {
    const auto found = _values.find(name);
    return found == _values.end() ? nullptr : &found->second;
}

bool Properties::property(const std::string& name, bool otherwise) const {
    return valueOf<bool>(find(name)).value_or(otherwise);
}

// A float is not cut down to an int: asked this way, a property of 2.5 gives the default.
int Properties::property(const std::string& name, int otherwise) const {
    return valueOf<int>(find(name)).value_or(otherwise);
}

// An int will do for a float, so that a property typed as int in the editor, such as a speed of 3,
// is not passed over.
float Properties::property(const std::string& name, float otherwise) const {
    if (const std::optional<int> whole = valueOf<int>(find(name)))
        return float(*whole);
    return valueOf<float>(find(name)).value_or(otherwise);
}

std::string Properties::property(const std::string& name, const std::string& otherwise) const {
    return valueOf<std::string>(find(name)).value_or(otherwise);
}

ALLEGRO_COLOR Properties::property(const std::string& name, ALLEGRO_COLOR otherwise) const {
    return valueOf<ALLEGRO_COLOR>(find(name)).value_or(otherwise);
}

// Defaulted here, below the definition of Tileset, so that the code that destroys tilesets sees
// the complete type.
TileMap::TileMap() = default;
TileMap::~TileMap() = default;
TileMap::TileMap(TileMap&&) noexcept = default;
TileMap& TileMap::operator=(TileMap&&) noexcept = default;

// Empties the map before it stores the error, since the assignment replaces the old error as well.
// Always returns false, for load to hand on.
bool TileMap::fail(const std::string& file, const std::string& what) {
    *this = TileMap();
    _error = oneLine(file + ": " + what);
    logFailure(0, _error + "\n");
    return false;
}

bool TileMap::load(const std::string& file) {
    *this = TileMap();
    // Filled apart from this map and moved over at the very end. When a fault is thrown it goes
    // out of scope and releases the images loaded so far.
    TileMap read;
    try {
        MapReader reader(file);
        const json map = reader.parse(file);
        objectAt(map, "it ");
        const std::string orientation = text(map, "orientation", "orthogonal", "");
        if (orientation != "orthogonal")
            throw Fault("only orthogonal maps are read, not " + inQuotes(orientation));
        if (boolean(map, "infinite", false, ""))
            throw Fault("infinite maps are not supported: give the map a fixed size");
        read._width = int(integer(map, "width", 1, MAP_SIDE_LIMIT, ""));
        read._height = int(integer(map, "height", 1, MAP_SIDE_LIMIT, ""));
        read._tileWidth = int(integer(map, "tilewidth", 1, TILE_SIZE_LIMIT, ""));
        read._tileHeight = int(integer(map, "tileheight", 1, TILE_SIZE_LIMIT, ""));
        read._properties = readProperties(map, std::filesystem::path(file).parent_path(), "");
        const json& tilesets = array(map, "tilesets", "");
        if (tilesets.size() > TILESET_LIMIT)
            throw Fault("it has more than " + std::to_string(TILESET_LIMIT) + " tilesets");
        for (const json& tileset : tilesets)
            read._tilesets.push_back(reader.tileset(tileset, int(read._tilesets.size())));
        // tilesetOf searches by halves and so needs this order; the file need not keep it.
        std::sort(read._tilesets.begin(), read._tilesets.end(),
                  [](const auto& a, const auto& b) { return a->firstGid < b->firstGid; });
        // Once sorted, it is enough to compare neighbours. A first gid of 1 with 100 tiles takes 1
        // to 100, so the next may start at 101 or later; gaps are allowed.
        for (std::size_t i = 1; i < read._tilesets.size(); ++i)
            if (read._tilesets[i - 1]->firstGid + std::uint32_t(read._tilesets[i - 1]->tileCount) >
                read._tilesets[i]->firstGid)
                throw Fault("tilesets " + inQuotes(read._tilesets[i - 1]->name) + " and " +
                            inQuotes(read._tilesets[i]->name) + " share gids");
        // Must follow the size, which each layer is held against. The starting `true` is the
        // visibility that the top layers inherit.
        reader.layers(array(map, "layers", ""), true, read, read._tileLayers, read._objectLayers);
        // Proves that each cell of this map that is not empty has a tileset, so a bad tile number
        // is a fault at loading and not a hole in the picture.
        for (const TileLayer& layer : read._tileLayers)
            for (const std::uint32_t cell : layer.cells)
                if ((cell & GID_MASK) != 0 && !read.tilesetOf(cell & GID_MASK))
                    throw Fault("layer " + inQuotes(layer.name) + ": tile " +
                                std::to_string(cell & GID_MASK) + " is beyond every tileset");
        // Last, as the slowest step, so that a map with a fault in its JSON is refused before any
        // image is read.
        for (const auto& tileset : read._tilesets)
            loadImage(*tileset);
    } catch (const Fault& fault) {
        return fail(file, fault.what());
    } catch (const json::exception& error) {
        // parse turns syntax errors and too deep nesting into faults; what else the JSON library
        // throws ends here and also becomes a failed load.
        return fail(file, error.what());
    }
    *this = std::move(read);
    return true;
}

// Wants a gid without its flip bits. The tileset is the last one that starts at or before it: with
// tilesets at 1 and 101, gid 100 belongs to the first and 101 to the second.
const TileMap::Tileset* TileMap::tilesetOf(std::uint32_t gid) const {
    const auto after = std::upper_bound(
        _tilesets.begin(), _tilesets.end(), gid,
        [](std::uint32_t id, const auto& tileset) { return id < tileset->firstGid; });
    // Also the way out for gid 0, the empty cell, since every first gid is at least 1.
    if (after == _tilesets.begin())
        return nullptr;
    const Tileset& tileset = **std::prev(after);
    // The gid may fall in a gap after the tileset's last tile: a tileset at 1 with 100 tiles
    // refuses 101, as 101 - 1 is not below 100.
    return gid - tileset.firstGid < std::uint32_t(tileset.tileCount) ? &tileset : nullptr;
}

// Gives the first layer of that name in the file's order, those inside groups included. The
// pointer is good until the map is loaded again.
const TileLayer* TileMap::tileLayer(const std::string& name) const {
    const auto found = std::find_if(_tileLayers.begin(), _tileLayers.end(),
                                    [&](const TileLayer& layer) { return layer.name == name; });
    return found == _tileLayers.end() ? nullptr : &*found;
}

const ObjectLayer* TileMap::objectLayer(const std::string& name) const {
    const auto found = std::find_if(_objectLayers.begin(), _objectLayers.end(),
                                    [&](const ObjectLayer& layer) { return layer.name == name; });
    return found == _objectLayers.end() ? nullptr : &*found;
}

std::optional<MapTile> TileMap::tileAt(const std::string& layer, float x, float y) const {
    const TileLayer* found = tileLayer(layer);
    return found ? tileAt(*found, x, y) : std::nullopt;
}

std::optional<MapTile> TileMap::tileAt(const TileLayer& layer, float x, float y) const {
    // Needed before the division, which rounds towards zero: an x of -5 with tiles 16 wide would
    // otherwise land in column 0.
    if (!bounds().contains(x, y))
        return std::nullopt;
    const int column = int(x) / _tileWidth;
    const int row = int(y) / _tileHeight;
    // The layer's own size: it may be another map's.
    if (column >= layer.width || row >= layer.height)
        return std::nullopt;
    const std::uint32_t cell = layer.cells[std::size_t(row) * layer.width + column];
    if ((cell & GID_MASK) == 0)
        return std::nullopt;
    return MapTile{cell & GID_MASK, (cell & FLIPPED_HORIZONTALLY) != 0,
                   (cell & FLIPPED_VERTICALLY) != 0, (cell & FLIPPED_DIAGONALLY) != 0};
}

// Takes a gid with or without its flip bits. The reference leads into the map, so it must not be
// kept past the next load.
const Properties& TileMap::tileProperties(std::uint32_t gid) const {
    const Tileset* tileset = tilesetOf(gid & GID_MASK);
    if (!tileset)
        return NO_PROPERTIES;
    const auto found = tileset->tiles.find(int((gid & GID_MASK) - tileset->firstGid));
    return found == tileset->tiles.end() ? NO_PROPERTIES : found->second;
}

void TileMap::draw(const std::string& layer, const Camera& camera) const {
    if (const TileLayer* found = tileLayer(layer))
        draw(*found, camera);
}

void TileMap::draw(const TileLayer& layer, const Camera& camera) const {
    if (!layer.visible || layer.cells.empty())
        return;
    // A tile larger than the grid stands on its cell's bottom left corner, and reaches into the
    // cells above and to the right: the cells below and to the left of the view may show.
    int widest = 0, highest = 0;
    // The largest tile of any tileset sets how far the ranges below reach, as it is not yet known
    // which tiles the cells hold.
    for (const auto& tileset : _tilesets) {
        widest = std::max(widest, tileset->tileWidth);
        highest = std::max(highest, tileset->tileHeight);
    }
    const Rect view = camera.view();
    // With the view at x 100, cells 16 wide and tiles up to 32 wide, this is 6 - 31 / 16 = 5: the
    // tile of column 5 reaches into the view. The ranges are cut to the layer, so a camera outside
    // it draws nothing.
    const int firstColumn =
        std::max(int(std::floor(view.x / _tileWidth)) - (widest - 1) / _tileWidth, 0);
    const int lastColumn = std::min(int(std::ceil(view.right() / _tileWidth)), layer.width) - 1;
    const int firstRow = std::max(int(std::floor(view.y / _tileHeight)), 0);
    // The extra rows lie below the view, where a tall tile's foot may be hidden and its top not.
    // With the bottom at 240, cells 16 high and tiles up to 32, this is 15 + 1 - 1 = 15, one row
    // past the last one in view.
    const int lastRow =
        std::min(int(std::ceil(view.bottom() / _tileHeight)) + (highest - 1) / _tileHeight,
                 layer.height) -
        1;
    // The caller may be holding the drawing already, and the loop turns it off, so its state is
    // kept and put back at the end.
    const bool held = al_is_bitmap_drawing_held();
    // One pass for each tileset, because Allegro can batch held drawing only while the bitmap
    // stays the same. Where large tiles overlap, those of a tileset with higher gids come out on
    // top.
    for (const auto& tileset : _tilesets) {
        al_hold_bitmap_drawing(true);
        for (int row = firstRow; row <= lastRow; ++row)
            for (int column = firstColumn; column <= lastColumn; ++column) {
                const std::uint32_t cell = layer.cells[std::size_t(row) * layer.width + column];
                // An empty cell gives a null tileset and so matches none of them.
                if (tilesetOf(cell & GID_MASK) == tileset.get())
                    drawTile(*tileset, cell, float(column * _tileWidth - view.x),
                             float((row + 1) * _tileHeight - tileset->tileHeight - view.y));
            }
        al_hold_bitmap_drawing(false);
    }
    al_hold_bitmap_drawing(held);
}

} // namespace zarvo
