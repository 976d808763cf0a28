/*
 * Marks both load forms once, at construction.
 */
#include "engine/Me7CodeWords.h"

namespace kvarnol::me7 {

// Mask 0xF0FF leaves n free: 0xF4F2 matches as R4.
CodeWords::CodeWords(std::span<const std::uint8_t> image)
    : marks_(markMaskedWords(image, {0xFFFF, 0xFCE6}, {0xF0FF, 0xF0F2})) {}

} // namespace kvarnol::me7
