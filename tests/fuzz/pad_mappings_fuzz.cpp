// Feeds arbitrary bytes to the reader of SDL's game controller database as the player's file is
// read: every line taken must then be found by its own GUID and CRC, with the mapping of the last
// line taken for them.
#include "PadMappings.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string_view>
#include <utility>

using namespace zarvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    PadMappings mappings;
    const int taken = mappings.add(text, PadMappingSource::PLAYER);
    std::map<std::pair<PadGuid, std::uint16_t>, PadMapping> last;
    int read = 0;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (const std::optional<PadMappingLine> line =
                readPadMappingLine(text.substr(start, end - start))) {
            ++read;
            last[{line->guid, line->crc}] = line->mapping;
        }
        start = end + 1;
    }
    if (read != taken)
        std::abort();
    for (const auto& [key, mapping] : last) {
        PadGuid guid = key.first;
        guid[2] = key.second & 0xff;
        guid[3] = key.second >> 8;
        const std::optional<PadMapping> found = mappings.find(guid);
        if (!found)
            std::abort();
        for (int id = 0; id < MAX_BUTTONS; ++id)
            if ((*found)[id].kind != mapping[id].kind ||
                (*found)[id].number != mapping[id].number ||
                (*found)[id].hatDirection != mapping[id].hatDirection ||
                (*found)[id].axisDirection != mapping[id].axisDirection)
                std::abort();
    }
    return 0;
}
