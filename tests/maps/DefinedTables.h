#pragma once

#include "engine/FoundMap.h"
#include "maps/MapDefinition.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The tables of a map definition, each once by the offset of its first
// cell, sorted by how their axes stand: the yardstick that the maps found
// without a definition are measured against.
namespace definedtables {

enum class Layout {
    inline2d,   // the counts, both axes and the cells stand together
    inline1d,   // the count, the axis and the cells stand together
    shared2d,   // both axes given, apart from the cells
    shared1d,   // the axis given, apart from the cells
    withoutAxis // a table whose axis the definition does not place
};

struct DefinedTable {
    std::string title;
    std::int64_t firstCell = 0;
    int rows = 1;
    int columns = 1;
    int cellBytes = 1;
    Layout layout = Layout::withoutAxis;

    std::int64_t endOffset() const { return firstCell + std::int64_t{rows} * columns * cellBytes; }
};

// The definition's tables of at least two cells, the first of those that
// share a first cell.
std::vector<DefinedTable> tablesOf(const kvarnol::maps::MapDefinition& definition);

// Whether a found map is the defined table: the same first cell, rows,
// columns and cell size (a table of one dimension may be defined as a row
// or as a column).
bool coincide(const kvarnol::FoundMap& found, const DefinedTable& table);

struct Score {
    int defined = 0;          // defined tables of the layout measured
    int foundExactly = 0;     // of those, found with their exact shape
    int foundOverlapping = 0; // found maps that overlap any defined table
    int overlappingExact = 0; // of those, coinciding with one
};

Score score(const std::vector<kvarnol::FoundMap>& found, const std::vector<DefinedTable>& tables,
            const std::vector<Layout>& measured);

} // namespace definedtables
