#include "Crc32.h"

#include <libdeflate.h>

namespace kvarnol {

std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    return libdeflate_crc32(0, bytes.data(), bytes.size());
}

} // namespace kvarnol
