#pragma once

#include "maps/CellPlacement.h"
#include "maps/MapDefinition.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Where a definition's items lie in one file and what values they hold.
namespace kvarnol::maps {

// The stored number of the cell whose bytes start at `bytes`.
double storedNumberAt(const CellStorage& cells, const std::uint8_t* bytes);

// A flag's value in the cell at `bytes`: 1 where any of the bits of `mask`
// is set, whatever number the cell's bytes make.
double flagValueAt(const CellStorage& cells, const std::uint8_t* bytes, std::uint32_t mask);

// The stored numbers of cells placed in `file` (placeCells), row by row.
std::vector<double> readStoredNumbers(const CellStorage& cells, std::span<const std::uint8_t> file);

// The values of one item in one file.
struct ItemValues {
    int rows = 0;
    int columns = 0;
    // The stored numbers, row by row; empty when the item is not placed.
    std::vector<double> stored;
    // The physical values, row by row; for a flag 1 where its bits are set
    // and 0 where not. Empty when not placed or the equation gives none.
    std::vector<double> values;
    // Why `values` is empty.
    std::string unavailableReason;
    // The axes' values where the axis has any (its own cells or another
    // table's), empty otherwise.
    std::vector<double> x;
    std::vector<double> y;

    double value(int row, int column) const { return values[row * columns + column]; }
};

class Scalings;

// The equations' scalings are taken from `scalings`, which builds each
// equation's once for all the items read with it, and linked axes' tables
// from `tables`.
ItemValues readItemValues(const TablesById& tables, const MapItem& item,
                          std::span<const std::uint8_t> file, Scalings& scalings);
ItemValues readItemValues(const MapDefinition& definition, const MapItem& item,
                          std::span<const std::uint8_t> file);

// The values of a table's axis in `file`, or none where it has no data or
// its data cannot be read.
std::vector<double> readAxisValues(const TablesById& tables, const Axis& axis,
                                   std::span<const std::uint8_t> file, Scalings& scalings);

} // namespace kvarnol::maps
