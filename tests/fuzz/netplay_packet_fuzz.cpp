// Feeds arbitrary bytes to the reader of netplay's datagrams, as a peer's packet arrives: each
// one it takes must be written again to the very same bytes, so that it took nothing it would not
// send itself.
#include "NetplayPacket.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace zarvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::optional<Packet> packet = readPacket(bytes, size);
    if (!packet)
        return 0;
    const std::vector<std::uint8_t> written = writePacket(*packet);
    if (!std::equal(written.begin(), written.end(), bytes, bytes + size))
        std::abort();
    return 0;
}
