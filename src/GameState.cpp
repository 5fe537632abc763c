/*
 * Sums the state's bytes with zlib's CRC-32: equal bytes give equal sums.
 */
#include <zarvo/GameState.h>

#include <zlib.h>

namespace zarvo {

std::uint32_t GameState::checksum() const {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(_bytes.data()), static_cast<uInt>(_bytes.size())));
}

} // namespace zarvo
