#pragma once

#include "MapDefinition.h"

#include <ByteRange.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Which items of a definition an original and a tuned file differ in, and
// how: the question a workshop asks of a tuned file.
namespace kvarnol::maps {

// One cell whose value differs.
struct CellChange {
    int row = 0; // from 1
    int column = 0;
    // The axes' values at the cell in the tuned file, where the axis has
    // values.
    std::optional<double> x;
    std::optional<double> y;
    // Physical values; the stored numbers where the item's equation gives
    // none (ItemChange::valuesUnavailable).
    double before = 0;
    double after = 0;
};

struct ItemChange {
    const MapItem* item = nullptr; // in the definition compared, which outlives this
    ByteRange place;
    int rows = 0;
    int columns = 0;
    int cells = 0;
    int cellsChanged = 0;
    std::vector<CellChange> changes; // row by row
    // "x", "y": the axes whose values differ, also where the item's own
    // cells are equal.
    std::vector<std::string> axesChanged;
    // Why the changes carry stored numbers instead of physical values.
    std::string valuesUnavailable;
};

struct MapChanges {
    std::vector<ItemChange> items; // in the definition's order
    std::int64_t itemCount = 0;
    // Items that cannot be placed in the shorter file; they are not
    // compared.
    std::int64_t notPlaced = 0;
    // The differing bytes that no placed item covers (neither its cells nor
    // its own axes' cells), as maximal runs, 1-based. The bytes of the
    // longer file past the shorter one's end count as differing.
    std::vector<ByteRange> uncovered;
    std::int64_t uncoveredBytes = 0;
};

MapChanges compareMaps(const MapDefinition& definition, std::span<const std::uint8_t> original,
                       std::span<const std::uint8_t> tuned);

} // namespace kvarnol::maps
