#pragma once

#include "maps/MapDefinition.h"

#include "engine/ByteRange.h"

#include <cstdint>
#include <optional>
#include <string>

// Where cells lie in a file of a given size, from what the definition says
// of them alone: reading a definition and placing its items needs nothing
// of the scaling equations (MapValues.h).
namespace kvarnol::maps {

// Where an item's cells lie in a file: their bytes, from the first cell's
// first byte to the last cell's last, 1-based like every position in a
// report; or why they cannot lie there.
struct Placement {
    std::optional<ByteRange> range;
    std::string notPlacedReason;

    bool placed() const { return range.has_value(); }
};

Placement placeCells(const CellStorage& cells, std::int64_t fileSize);

inline Placement placeItem(const MapItem& item, std::int64_t fileSize) {
    return placeCells(item.cells, fileSize);
}

// The bytes of one cell.
inline int cellBytes(const CellStorage& cells) {
    return cells.elementBits / 8;
}

// The offset of a cell's first byte from the first cell's.
std::int64_t cellDistance(const CellStorage& cells, int row, int column);

} // namespace kvarnol::maps
