#pragma once

#include "engine/FoundMap.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kvarnol {

// The calibration tables of a Bosch Motronic ME7 image whose axes stand
// apart from their cells, found with no map definition through the code
// that reads them. The program looks a value up in two steps: a call of an
// axis lookup names an axis (its count, then its strictly increasing
// values) and stores where the input falls on it; a call of a table lookup
// names the table's cells and is handed the stored places of its axes.
// Such a table is found where both steps are read off the code: its rows
// follow the row axis, its columns the column axis, and a table looked up
// on one axis is a row of cells (FoundBy::codeReference). The routines
// are told apart by how they are called, and where an offset the code
// names lies in the image by where such offsets name axes; docs/
// ME7-MAPS.md tells the forms of code read. Sorted by the first cell, one
// map to a first cell; an image that is no ME7 image has none.
std::vector<FoundMap> findCodeReferencedTables(std::span<const std::uint8_t> image);

} // namespace kvarnol
