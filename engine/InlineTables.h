#pragma once

#include "engine/FoundMap.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kvarnol {

// The calibration tables of an image that carry their axes inline, found
// with no map definition, as Bosch's ME7 units keep them: a count per axis,
// the axes' strictly increasing values (the row axis first), then the cells
// row after row; a table of one dimension has one count and one axis. Counts
// of one byte or two, axes and cells of one byte or two, two-byte values in
// either byte order, each two-byte field at an even offset.
//
// Every offset is read every way it can be (InlineStructures.h), each
// reading weighed by how strongly the bytes bear it out (InlineEvidence.h),
// and of the readings that overlap, those chosen that add up to the most,
// the tables and bare axes of a calibration area standing packed one after
// another (InlineSelection.h). Bare axes, the shared axes of tables that
// stand apart, are read only to be told from tables and are not returned.
//
// The image is gone through once (a big-endian one twice: the first time
// tells its order), in stretches of overlapping readings, each weighed and
// chosen among before the next begins: what is held besides the tables
// found is one window's marks and one stretch's readings.
//
// Sorted by firstCell, none overlapping another; foundBy inlineAxes.
std::vector<FoundMap> findInlineTables(std::span<const std::uint8_t> image);

// The most values an axis found so has, and the most bytes such a table
// spans from its first count to its last cell: two counts of two bytes, a
// filler byte, two axes and the cells, of two bytes each.
inline constexpr std::size_t mostInlineAxisValues = 32;
inline constexpr std::size_t largestInlineTableBytes =
    2 * 2 + 1 + 2 * mostInlineAxisValues * 2 + mostInlineAxisValues * mostInlineAxisValues * 2;

} // namespace kvarnol
