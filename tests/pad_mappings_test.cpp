// SDL's game controller database as the engine reads it: good lines and bad ones, the platform's
// and the hints' lines, the pad's GUID, and which line a pad finds (its version, its name's CRC,
// the sources above one another), in-process. The layouts these give real pads are checked in
// controller_test.
#include "PadMappings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zarvo {

bool operator==(const DeviceInput& a, const DeviceInput& b) {
    return a.kind == b.kind && a.number == b.number && a.hatDirection == b.hatDirection &&
           a.axisDirection == b.axisDirection;
}

void PrintTo(const DeviceInput& input, std::ostream* out) {
    *out << "{kind " << input.kind << ", " << input.number << ", hat " << input.hatDirection
         << ", axis " << input.axisDirection << "}";
}

} // namespace zarvo

using namespace zarvo;

namespace {

PadGuid guidOf(const std::string& hex) {
    return readPadMappingLine(hex + ",Pad,")->guid;
}

DeviceInput button(int number) {
    return {DeviceInput::BUTTON, number};
}

DeviceInput hat(int number, int direction) {
    return {DeviceInput::HAT, number, direction};
}

DeviceInput axis(int number, int direction) {
    return {DeviceInput::AXIS, number, 0, direction};
}

const std::string xbox360 = "030000005e0400008e02000014010000";

TEST(PadMappingsTest, ReadsEachPadButtonsInput) {
    const std::optional<PadMappingLine> line = readPadMappingLine(
        xbox360 + ",X360 Controller,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:-a0,dpright:+a0,"
                  "dpup:h0.1,guide:b8,leftshoulder:b4,leftx:a0,lefty:a1,rightshoulder:b5,"
                  "righttrigger:a5,start:b7,x:b2,y:b3,\r");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->guid, guidOf(xbox360));
    EXPECT_EQ(line->crc, 0);
    const PadMapping& mapping = line->mapping;
    EXPECT_EQ(mapping[PAD_B], button(0)); // "a": the bottom face button
    EXPECT_EQ(mapping[PAD_A], button(1));
    EXPECT_EQ(mapping[PAD_Y], button(2)); // "x": the left one
    EXPECT_EQ(mapping[PAD_X], button(3));
    EXPECT_EQ(mapping[PAD_L], button(4));
    EXPECT_EQ(mapping[PAD_R], button(5));
    EXPECT_EQ(mapping[PAD_SELECT], button(6));
    EXPECT_EQ(mapping[PAD_START], button(7));
    EXPECT_EQ(mapping[PAD_UP], hat(0, 1));
    EXPECT_EQ(mapping[PAD_DOWN], hat(0, 4));
    EXPECT_EQ(mapping[PAD_LEFT], axis(0, -1));
    EXPECT_EQ(mapping[PAD_RIGHT], axis(0, 1));
    EXPECT_EQ(mapping[PAD_UNDEFINED], DeviceInput{});
}

// The inputs of a pad button's field: which press it, and which the engine cannot read as one.
TEST(PadMappingsTest, ReadsAxesHalvesAndInversions) {
    const struct {
        const char* value;
        DeviceInput input;
    } cases[] = {{"a2", axis(2, 1)},  {"a2~", axis(2, -1)}, {"-a1", axis(1, -1)},
                 {"+a1", axis(1, 1)}, {"+a1~", {}},         {"h1.8", hat(1, 8)},
                 {"h0.3", {}},        {"b12", button(12)},  {" b 3 ", button(3)}};
    for (const auto& [value, input] : cases) {
        SCOPED_TRACE(value);
        const std::optional<PadMappingLine> line = readPadMappingLine(xbox360 + ",Pad,a:" + value);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->mapping[PAD_B], input);
    }
}

TEST(PadMappingsTest, SkipsMalformedLines) {
    const std::string guid = xbox360;
    for (const std::string& line : std::vector<std::string>{
             "",
             "# a comment",
             "xinput,*,a:b0,b:b1,",
             guid.substr(1) + ",Pad,a:b0,",
             guid.substr(2) + "zz,Pad,a:b0,",
             guid.substr(2) + "+1,Pad,a:b0,",
             guid,
             guid + ",Pad",
             guid + ",Pad,a:b0,b",
             guid + ",Pad,:b0,",
             guid + ",Pad,a:q1,",
             guid + ",Pad,a:b,",
             guid + ",Pad,a:b-1,",
             guid + ",Pad,a:b99999,",
             guid + ",Pad,a:h0,",
             guid + ",Pad,a:+b0,",
             guid + ",Pad,crc:xyz,a:b0,",
             guid + ",Pad,crc:12345,a:b0,",
             guid + ",Pad,a:b0," + std::string(5000, ' '),
         }) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(readPadMappingLine(line));
    }
}

// Lines for Linux and for every platform; the hints as the engine holds them: button labels off
// (by position), any other at the default the line gives it.
TEST(PadMappingsTest, TakesTheLinesForLinuxWhoseHintsHold) {
    const struct {
        const char* field;
        bool taken;
    } cases[] = {{"platform:Linux", true},
                 {"platform:linux", true},
                 {"platform:Windows", false},
                 {"platform:Mac OS X", false},
                 {"hint:SDL_GAMECONTROLLER_USE_BUTTON_LABELS:=1", false},
                 {"hint:!SDL_GAMECONTROLLER_USE_BUTTON_LABELS:=1", true},
                 {"hint:SDL_OTHER_HINT:=1", true},
                 {"hint:!SDL_OTHER_HINT:=1", false},
                 {"hint:SDL_OTHER_HINT", false},
                 {"misc1:b15", true}};
    for (const auto& [field, taken] : cases) {
        SCOPED_TRACE(field);
        EXPECT_EQ(readPadMappingLine(xbox360 + ",Pad,a:b0," + field + ",").has_value(), taken);
    }
}

// SDL_CreateJoystickGUID's layout, with the CRC-16 whose check value for "123456789" is 0xbb3d.
TEST(PadMappingsTest, MakesSdlsGuidOfAPad) {
    EXPECT_EQ(nameCrc("123456789"), 0xbb3d);
    const PadGuid xbox = padGuid(0x03, 0x045e, 0x028e, 0x0114, "123456789");
    PadGuid expected = guidOf(xbox360);
    expected[2] = 0x3d;
    expected[3] = 0xbb;
    EXPECT_EQ(xbox, expected);
    // Without vendor or product, the name's first 11 characters.
    PadGuid named = guidOf("05000000" + std::string("4c69632050726f20436f6e00"));
    const std::uint16_t crc = nameCrc("Lic Pro Controller");
    named[2] = crc & 0xff;
    named[3] = crc >> 8;
    EXPECT_EQ(padGuid(0x05, 0, 0, 0x8001, "Lic Pro Controller"), named);
}

// The version decides between a DualShock 4's lines in SDL's own database; an unknown version
// takes its pad's first line, an unknown pad none.
TEST(PadMappingsTest, FindsTheLineOfThePadsVersion) {
    PadMappings database;
    database.add(sdlPadMappings, PadMappingSource::DATABASE);
    const std::string name = "Sony Interactive Entertainment Wireless Controller";
    const auto bottomButton = [&](std::uint16_t product, std::uint16_t version) {
        const std::optional<PadMapping> mapping =
            database.find(padGuid(0x03, 0x054c, product, version, name));
        return mapping ? (*mapping)[PAD_B] : DeviceInput{};
    };
    EXPECT_EQ(bottomButton(0x09cc, 0x0100), button(1));
    EXPECT_EQ(bottomButton(0x09cc, 0x8111), button(0));
    EXPECT_EQ(bottomButton(0x09cc, 0x9999), button(1)); // 030000004c050000cc09000000010000
    EXPECT_EQ(bottomButton(0x0bad, 0x8111), DeviceInput{});
}

TEST(PadMappingsTest, TellsPadsOfOneGuidApartByTheirNamesCrc) {
    const std::uint16_t crc = nameCrc("Arcade Stick");
    PadGuid withCrc = guidOf(xbox360);
    withCrc[2] = crc & 0xff;
    withCrc[3] = crc >> 8;
    std::string crcHex(4, '0');
    std::snprintf(crcHex.data(), crcHex.size() + 1, "%04x", crc);
    PadMappings mappings;
    mappings.add(xbox360 + ",Any,a:b0,\n" + xbox360 + ",Stick,crc:" + crcHex + ",a:b1,",
                 PadMappingSource::GAME);
    const auto bottomButton = [&](const std::string& name, std::uint16_t version) {
        return (*mappings.find(padGuid(0x03, 0x045e, 0x028e, version, name)))[PAD_B];
    };
    EXPECT_EQ(bottomButton("Arcade Stick", 0x0114), button(1));
    EXPECT_EQ(bottomButton("Xbox pad", 0x0114), button(0));
    // Without the version, the name's line first too.
    EXPECT_EQ(bottomButton("Arcade Stick", 0x0001), button(1));
    EXPECT_EQ(bottomButton("Xbox pad", 0x0001), button(0));
    // A CRC in the line's GUID is its name's CRC, as a crc field is.
    PadMappings inGuid;
    inGuid.add("0300" + crcHex.substr(2) + crcHex.substr(0, 2) + xbox360.substr(8) + ",Stick,a:b3,",
               PadMappingSource::GAME);
    EXPECT_EQ((*inGuid.find(withCrc))[PAD_B], button(3));
    EXPECT_FALSE(inGuid.find(padGuid(0x03, 0x045e, 0x028e, 0x0114, "Xbox pad")));
}

// The player's lines above the game's above SDL's, whatever order they come in.
TEST(PadMappingsTest, TheHigherSourceKeepsItsLine) {
    PadMappings mappings;
    const auto line = [](int bottom) {
        return xbox360 + ",Pad,a:b" + std::to_string(bottom) + ",";
    };
    const auto bottomButton = [&] { return (*mappings.find(guidOf(xbox360)))[PAD_B]; };
    mappings.add(line(1), PadMappingSource::GAME);
    mappings.add(line(2), PadMappingSource::DATABASE);
    EXPECT_EQ(bottomButton(), button(1));
    mappings.add(line(3), PadMappingSource::PLAYER);
    mappings.add(line(4), PadMappingSource::GAME);
    EXPECT_EQ(bottomButton(), button(3));
    mappings.add(line(5), PadMappingSource::PLAYER);
    EXPECT_EQ(bottomButton(), button(5));
}

} // namespace
