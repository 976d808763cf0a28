#pragma once

#include "engine/FoundMap.h"

#include <cstdint>
#include <span>

namespace kvarnol {

// The byte order of an image's two-byte values, as its axes tell it: the
// order in which more even offsets hold a two-byte count of 3 to 32
// followed by as many strictly increasing two-byte values. Little-endian
// where neither order has more.
ByteOrder wordOrderOfAxes(std::span<const std::uint8_t> image);

} // namespace kvarnol
