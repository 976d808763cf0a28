#include "engine/Crc32.h"

#include <libdeflate.h>

namespace kvarnol {

std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    return crc32(0, bytes);
}

std::uint32_t crc32(std::uint32_t previous, std::span<const std::uint8_t> bytes) {
    return libdeflate_crc32(previous, bytes.data(), bytes.size());
}

} // namespace kvarnol
