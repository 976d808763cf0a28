#pragma once

#include "maps/MapDefinition.h"

#include "engine/ByteRange.h"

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
    // The cell whose value changed the most, the first of them in row
    // order; nothing where no cell changed.
    std::optional<CellChange> largest;
    // Every changed cell, row by row, where the comparison keeps them
    // (MapComparison::everyCell); empty otherwise.
    std::vector<CellChange> changes;
    // "x", "y": the axes whose values differ, also where the item's own
    // cells are equal.
    std::vector<std::string> axesChanged;
    // Of the axes that differ, the value that changed the most, the first
    // of them: its axis ("x" or "y"), its place from 1 and its values
    // before and after; nothing where no axis value differs or the axis's
    // values cannot be read.
    struct AxisValueChange {
        std::string axis;
        int index = 0;
        double before = 0;
        double after = 0;
    };
    std::optional<AxisValueChange> largestAxisChange;
    // Why the changes carry stored numbers instead of physical values.
    std::string valuesUnavailable;
    // A changed cell's physical value in the tuned file lies outside the
    // item's range (MapItem::range). The original's may: a tuner fills
    // bytes that held no item before (a patch).
    bool outsideRange = false;
    // A value of the table's axes in the tuned file is lower than the one
    // before it.
    bool axisDecreases = false;
};

// An item that cannot be placed in the files, and why.
struct NotPlaced {
    const MapItem* item = nullptr; // in the definition compared
    std::string reason;
};

struct MapChanges {
    std::vector<ItemChange> items; // in the definition's order
    std::int64_t itemCount = 0;
    // Items that cannot be placed in the shorter file, in the definition's
    // order; they are not compared.
    std::vector<NotPlaced> notPlaced;
    // The differing bytes that no placed item covers (neither its cells nor
    // its own axes' cells), as maximal runs, 1-based. The bytes of the
    // longer file past the shorter one's end count as differing.
    std::vector<ByteRange> uncovered;
    std::int64_t uncoveredBytes = 0;
};

// What a comparison keeps of each changed item beyond its counts and its
// largest change.
struct MapComparison {
    // Every changed cell (ItemChange::changes): as many as the items'
    // cells, millions in a definition of large tables over files that
    // differ throughout. Without it the comparison holds a few numbers per
    // changed item, whatever the items' sizes.
    bool everyCell = false;
};

MapChanges compareMaps(const MapDefinition& definition, std::span<const std::uint8_t> original,
                       std::span<const std::uint8_t> tuned, MapComparison keep = {});

} // namespace kvarnol::maps
