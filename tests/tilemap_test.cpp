// The tile map reader against maps as Tiled writes them (tests/assets/maps/make_maps.py), and
// against damaged ones.
#include <zarvo/TileMap.h>

#include "stdout_capture.h"

#include <allegro5/allegro_image.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using namespace zarvo;
using zarvo::test::StdoutCapture;

namespace {

std::string asset(const std::string& name) {
    return std::string(MAP_ASSETS) + "/" + name;
}

const std::vector<std::uint32_t> GROUND = {1, 2, 3, 4, 0, 2, 0, 3, 4, 3, 2, 1};

class TileMapTest : public ::testing::Test {
protected:
    // The images load as memory bitmaps: no display is needed to read a map.
    static void SetUpTestSuite() {
        al_init();
        al_init_image_addon();
    }

    // `name` loaded, failing the test with the reader's error when it does not load.
    static TileMap loaded(const std::string& name) {
        TileMap map;
        StdoutCapture quiet;
        EXPECT_TRUE(map.load(asset(name))) << map.error();
        return map;
    }
};

// Every way Tiled stores a layer gives the same cells.
class LayerEncodingTest : public TileMapTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LayerEncodingTest, GivesTheCellsAsWritten) {
    const TileMap map = loaded(GetParam());
    ASSERT_EQ(map.tileLayers().size(), 1u);
    EXPECT_EQ(map.tileLayers()[0].cells, GROUND);
    EXPECT_EQ(map.width(), 4);
    EXPECT_EQ(map.height(), 3);
    EXPECT_EQ(map.tileWidth(), 8);
    EXPECT_EQ(map.bounds().right(), 32);
    EXPECT_EQ(map.bounds().bottom(), 24);
    // The tileset's own tile properties, embedded or external alike.
    EXPECT_TRUE(map.tileProperties(2).property("solid", false));
    EXPECT_FALSE(map.tileProperties(3).property("solid", true));
    EXPECT_FALSE(map.tileProperties(1).has("solid"));
}

INSTANTIATE_TEST_SUITE_P(Files, LayerEncodingTest,
                         ::testing::Values("csv.tmj", "base64.tmj", "zlib.tmj", "gzip.tmj",
                                           "external.json"));

TEST_F(TileMapTest, TellsTheTileAtAWorldPoint) {
    const TileMap map = loaded("csv.tmj");
    struct Probe {
        float x, y;
        std::uint32_t gid; // 0: no tile
    };
    for (const Probe& probe :
         {Probe{0, 0, 1}, Probe{7.99f, 7.99f, 1}, Probe{8, 0, 2}, Probe{31.5f, 23.5f, 1},
          Probe{0, 8, 0}, Probe{-0.5f, 0, 0}, Probe{32, 0, 0}, Probe{0, 24, 0}, Probe{12, 12, 2}}) {
        const std::optional<MapTile> tile = map.tileAt("Ground", probe.x, probe.y);
        EXPECT_EQ(tile ? tile->gid : 0, probe.gid) << "at " << probe.x << ", " << probe.y;
    }
    EXPECT_FALSE(map.tileAt("Nowhere", 0, 0));
}

TEST_F(TileMapTest, ReadsTheFlipFlagsOffTheGid) {
    const TileMap map = loaded("flips.tmj");
    for (int cell = 0; cell < 8; ++cell) {
        const std::optional<MapTile> tile = map.tileAt("Ground", cell * 8 + 4.0f, 4);
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->gid, 1u);
        // The cells go through the flags in the order of their values: h, v, d as bits 2, 1, 0.
        EXPECT_EQ(tile->flippedHorizontally, (cell & 4) != 0) << "cell " << cell;
        EXPECT_EQ(tile->flippedVertically, (cell & 2) != 0) << "cell " << cell;
        EXPECT_EQ(tile->flippedDiagonally, (cell & 1) != 0) << "cell " << cell;
    }
}

TEST_F(TileMapTest, NumbersSeveralTilesetsFromTheirFirstGid) {
    const TileMap map = loaded("two_tilesets.tmj");
    EXPECT_EQ(map.tileAt("Ground", 8, 0)->gid, 5u);
    EXPECT_EQ(map.tileAt("Ground", 24, 8)->gid, 4u);
    // gid 2 is the first tileset's solid tile; 6 is the second's second tile, with none.
    EXPECT_TRUE(map.tileProperties(2).property("solid", false));
    EXPECT_FALSE(map.tileProperties(6).has("solid"));
    EXPECT_FALSE(map.tileProperties(7).has("solid"));
}

TEST_F(TileMapTest, FlattensGroupsAndSkipsImageLayers) {
    const TileMap map = loaded("level.tmj");
    ASSERT_EQ(map.tileLayers().size(), 2u);
    EXPECT_EQ(map.tileLayers()[0].name, "Ground");
    EXPECT_TRUE(map.tileLayers()[0].visible);
    EXPECT_EQ(map.tileLayers()[0].properties.property("parallax", 0.0f), 0.5f);
    // Inside a hidden group: hidden itself.
    EXPECT_EQ(map.tileLayers()[1].name, "Deep");
    EXPECT_FALSE(map.tileLayers()[1].visible);
    EXPECT_EQ(map.tileLayer("Deep"), &map.tileLayers()[1]);
    EXPECT_EQ(map.tileLayer("Sky"), nullptr);
    EXPECT_EQ(map.objectLayers().size(), 1u);
}

TEST_F(TileMapTest, ReadsEveryKindOfProperty) {
    const TileMap map = loaded("level.tmj");
    const Properties& level = map.properties();
    EXPECT_EQ(level.property("music", ""), asset("music/theme.ogg"));
    EXPECT_EQ(level.property("gravity", 0.0f), 9.5f);
    EXPECT_EQ(level.property("title", "none"), "One");
    EXPECT_FALSE(level.property("night", true));
    EXPECT_EQ(level.property("lives", 0), 3);
    EXPECT_EQ(level.property("lives", 0.0f), 3.0f); // an int asked as a float
    unsigned char r, g, b, a;
    al_unmap_rgba(level.property("background", al_map_rgb(0, 0, 0)), &r, &g, &b, &a);
    EXPECT_EQ(std::vector<int>({r, g, b, a}), std::vector<int>({0x10, 0x20, 0x30, 0xff}));
    // Another type than asked, or none: what the game gave.
    EXPECT_EQ(level.property("title", 7), 7);
    EXPECT_EQ(level.property("gravity", 1), 1);
    EXPECT_TRUE(level.property("missing", true));
    EXPECT_EQ(map.objectLayer("Things")->properties.property("enemies", 0), 2);
    EXPECT_EQ(map.tileProperties(3).property("friction", 0.0f), 0.5f);
}

// Objects, with their kind as Tiled 1.10 writes it ("type") and as 1.9 did ("class").
class ObjectsTest : public TileMapTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ObjectsTest, ReadsRectanglesPointsAndTheirProperties) {
    const TileMap map = loaded(GetParam());
    const ObjectLayer* things = map.objectLayer("Things");
    ASSERT_NE(things, nullptr);
    // The polyline is left out.
    ASSERT_EQ(things->objects.size(), 4u);
    const MapObject& door = things->objects[0];
    EXPECT_EQ(door.id, 1);
    EXPECT_EQ(door.name, "door");
    EXPECT_EQ(door.type, "exit");
    EXPECT_FALSE(door.point);
    EXPECT_EQ(door.rect.x, 8);
    EXPECT_EQ(door.rect.y, 16);
    EXPECT_EQ(door.rect.width, 8);
    EXPECT_EQ(door.rect.height, 8.5f);
    const Properties& properties = door.properties;
    // A file from the map's folder.
    EXPECT_EQ(
        properties.property("target", ""),
        (std::filesystem::path(MAP_ASSETS) / "../next/level2.tmj").lexically_normal().string());
    EXPECT_TRUE(properties.property("locked", false));
    EXPECT_EQ(properties.property("keys", 0), 3);
    EXPECT_EQ(properties.property("label", ""), "Exit");
    EXPECT_EQ(properties.property("partner", 0), 2);
    unsigned char r, g, b, a;
    al_unmap_rgba(properties.property("tint", al_map_rgb(0, 0, 0)), &r, &g, &b, &a);
    EXPECT_EQ(std::vector<int>({r, g, b, a}), std::vector<int>({0xff, 0, 0, 0x80}));
    al_unmap_rgba(properties.property("opaque", al_map_rgb(0, 0, 0)), &r, &g, &b, &a);
    EXPECT_EQ(std::vector<int>({r, g, b, a}), std::vector<int>({0, 0xff, 0, 0xff}));
    // An unset colour, and a class property's members, are not there.
    EXPECT_FALSE(properties.has("unset"));
    EXPECT_FALSE(properties.has("stats"));

    const MapObject& spawn = things->objects[1];
    EXPECT_TRUE(spawn.point);
    EXPECT_EQ(spawn.rect.x, 12.5f);
    EXPECT_EQ(spawn.rect.y, 20.25f);
    // An ellipse as its bounds; a tile object stands on its point.
    EXPECT_EQ(things->objects[2].rect.width, 10);
    EXPECT_EQ(things->objects[3].name, "coin");
    EXPECT_EQ(things->objects[3].rect.y, 8);
}

INSTANTIATE_TEST_SUITE_P(Versions, ObjectsTest, ::testing::Values("level.tmj", "class_1_9.tmj"));

struct BadFile {
    const char* file;
    const char* fault;
};

class BadMapTest : public TileMapTest, public ::testing::WithParamInterface<BadFile> {};

// Refused with one line naming the file and the fault, and left empty, even after a good load.
TEST_P(BadMapTest, IsRefusedWithItsFault) {
    TileMap map = loaded("csv.tmj");
    StdoutCapture printed;
    const std::string file = asset(GetParam().file);
    EXPECT_FALSE(map.load(file));
    EXPECT_EQ(map.error().rfind(file + ": ", 0), 0u) << map.error();
    EXPECT_NE(map.error().find(GetParam().fault), std::string::npos) << map.error();
    EXPECT_EQ(printed.take(), map.error() + "\n");
    EXPECT_EQ(map.width(), 0);
    EXPECT_TRUE(map.tileLayers().empty());
    EXPECT_FALSE(map.tileAt("Ground", 0, 0));
    EXPECT_FALSE(map.tileProperties(2).has("solid"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadMapTest,
    ::testing::Values(BadFile{"bad/none.tmj", "No such file"}, BadFile{"bad", "not a regular file"},
                      BadFile{"bad/malformed.tmj", "it is not JSON"},
                      BadFile{"bad/wrong_type.tmj", "\"width\" is not a whole number"},
                      BadFile{"bad/zstd.tmj", "zstd compression is not supported"},
                      BadFile{"bad/infinite.tmj", "infinite maps are not supported"},
                      BadFile{"bad/collection.tmj", "image collection tilesets are not supported"},
                      BadFile{"bad/missing_image.tmj", "missing.png\" is not a file"},
                      BadFile{"bad/small_image.tmj", "is smaller than its tiles"},
                      BadFile{"bad/beyond.tmj", "tile 9 is beyond every tileset"},
                      BadFile{"bad/short_data.tmj", "holds 11 tiles, not width*height 12"},
                      BadFile{"bad/short_zlib.tmj", "fewer than width*height tiles"},
                      BadFile{"bad/huge.tmj", "more than 16777216 tiles"},
                      BadFile{"bad/layer_size.tmj", "not the size of the map"},
                      BadFile{"bad/xml_tileset.tmj", "is an XML tileset"},
                      BadFile{"bad/missing_tileset.tmj", "\"gone.tsj\": No such file"},
                      BadFile{"bad/overlapping.tmj", "share gids"},
                      BadFile{"bad/negative_gid.tmj", "holds -1, not a tile"},
                      BadFile{"bad/bad_property.tmj", "property \"lives\": \"value\" is not"}),
    [](const ::testing::TestParamInfo<BadFile>& info) {
        std::string name = std::filesystem::path(info.param.file).stem().string();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

} // namespace
