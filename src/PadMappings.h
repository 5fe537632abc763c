#ifndef ZARVO_PADMAPPINGS_H
#define ZARVO_PADMAPPINGS_H

// Pads laid out by SDL's game controller database: its lines read, kept by the pad's GUID, and
// the mapping of a pad found. The database names each pad's inputs in SDL's own numbering of the
// device; the platform's code turns that into the library's (src/platform/evdev.cpp).

#include <zarvo/Controller.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

// A pad as SDL's database names it: bus, name CRC, vendor, product and version, 16 bits each,
// little-endian, with a 16-bit gap after vendor, product and version (SDL_CreateJoystickGUID in
// SDL 2.26); a pad without vendor or product has its name in bytes 4 to 15 instead.
using PadGuid = std::array<std::uint8_t, 16>;

// The GUID SDL makes for a pad of these ids and this name, the CRC of the name included.
PadGuid padGuid(std::uint16_t bus, std::uint16_t vendor, std::uint16_t product,
                std::uint16_t version, const std::string& name);
// SDL's CRC-16 of a pad's name (SDL_crc16: the reflected polynomial 0xA001, from 0).
std::uint16_t nameCrc(const std::string& name);

// One input in SDL's numbering of a device: a button, one direction of a hat (1 up, 2 right,
// 4 down, 8 left) or one half of an axis.
struct DeviceInput {
    enum Kind { NONE, BUTTON, HAT, AXIS };
    Kind kind = NONE;
    int number = 0;
    int hatDirection = 0;
    int axisDirection = 0; // -1 or +1: the half of the axis that presses
};

// The input of each pad button, by slot: the database's "a" (the bottom face button) is PAD_B,
// "b" PAD_A, "x" PAD_Y, "y" PAD_X, the shoulders PAD_L and PAD_R, "back" PAD_SELECT, "start"
// and the d-pad's four directions.
using PadMapping = std::array<DeviceInput, MAX_BUTTONS>;

// One line of the database.
struct PadMappingLine {
    PadGuid guid;       // its bytes 2 and 3 (the name's CRC) zero
    std::uint16_t crc;  // the name's CRC the line is for ("crc:" or the GUID's), 0: any name
    PadMapping mapping; // a button left without an input the line does not give
};

// A line of the database's format ("GUID,name,a:b0,b:b1,...,dpup:h0.1,..."), or nothing when
// the line is for another platform than "Linux" (its "platform:" field), depends on a hint that
// does not hold, or is malformed: no GUID of 32 hex digits, no name, a field that is no
// "name:value", a value of a pad button's field that is no input, or longer than a line may be.
// Fields the engine does not use (the sticks, the triggers, "guide") are skipped. Of SDL's
// hints, the engine holds SDL_GAMECONTROLLER_USE_BUTTON_LABELS false, as it lays pads out by
// position; every other hint has the value the line gives it by default.
std::optional<PadMappingLine> readPadMappingLine(std::string_view line);

// The lines known, each source above the one before it.
enum class PadMappingSource { DATABASE, GAME, PLAYER };

class PadMappings {
public:
    // Takes the lines of `text` that readPadMappingLine reads; a line for the GUID and CRC of one
    // already known replaces it, unless that came from a source above. Returns how many were
    // taken.
    int add(std::string_view text, PadMappingSource source);
    // The mapping of the pad with this GUID (its CRC included), as SDL 2.26 finds it: the GUID
    // itself, then, for a pad with a vendor and a product, without its version; at each step
    // the line for the pad's CRC first, then a line for any name.
    std::optional<PadMapping> find(const PadGuid& guid) const;

private:
    struct Known {
        PadMappingLine line;
        PadMappingSource source;
    };
    std::vector<Known> _known;
};

// The lines of SDL's database for Linux (src/platform/SdlPadMappings.cpp, in the Linux build).
extern const char* const sdlPadMappings;
// The player's own lines, in the user's folder (userFile).
const char* const PLAYER_PAD_MAPPINGS = "gamecontrollerdb.txt";

// The process's mappings, with the lines the game has added (addPadMappings).
PadMappings& padMappings();

} // namespace zarvo

#endif
