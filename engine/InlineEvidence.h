#pragma once

#include "engine/InlineStructure.h"

#include <cstdint>
#include <optional>
#include <span>

namespace kvarnol {

// How strongly the bytes bear out that a structure (InlineStructure.h) is
// what it reads as, in bits, less what it costs to claim one: what its
// counts and axes would be worth as chance, how smooth its cells are and
// how the bytes after it differ from them, against what readings of the
// same bytes that are no tables look like. Nothing for a reading that the
// bytes rule out: a run of rising values cut into a grid, axes or cells that
// carry one run on, an axis of two-byte values that rises byte by byte too
// or runs into erased flash, counts that stand inside a rising run.
//
// Below `hopeless` a structure is given nothing: no table that stands right
// after another can make up for it (InlineSelection.h).
std::optional<double> evidenceOf(const InlineStructure& structure,
                                 std::span<const std::uint8_t> image, double hopeless);

} // namespace kvarnol
