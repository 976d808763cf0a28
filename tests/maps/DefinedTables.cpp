/*
 * Turns a map definition into a plain list of tables, each labelled by how its axes stand to its
 * cells, and counts how far a list of found maps agrees with that list. tablesOf filters the items
 * and has layoutOf compare where each axis ends with the offset of what follows it. score then
 * walks the two lists both ways, once from the tables and once from the found maps, with coincide
 * as the test of equality in both. No state is kept between calls.
 */
#include "DefinedTables.h"

#include <algorithm>
#include <set>

namespace definedtables {

namespace {

using kvarnol::maps::Axis;
using kvarnol::maps::AxisSource;
using kvarnol::maps::ItemKind;
using kvarnol::maps::MapItem;

bool isPlaced(const Axis& axis) {
    return axis.source == AxisSource::Embedded && axis.cells.offset.has_value();
}

std::int64_t axisEnd(const Axis& axis, int count) {
    return *axis.cells.offset + std::int64_t{count} * (axis.cells.elementBits / 8);
}

Layout layoutOf(const MapItem& item, std::int64_t firstCell) {
    const int rows = item.cells.rows;
    const int columns = item.cells.columns;
    const Axis& x = item.x();
    const Axis& y = item.y();
    if (rows > 1 && columns > 1) {
        if (!isPlaced(x) || !isPlaced(y))
            return Layout::withoutAxis;
        // The axes may stand in either order, but no gap is allowed: with 8-bit values, x at 0x10
        // with 3 columns ends at 0x13, y from there with 4 rows ends at 0x17, and only cells at
        // 0x17 make the table inline.
        const bool xThenY = axisEnd(x, columns) == *y.cells.offset && axisEnd(y, rows) == firstCell;
        const bool yThenX = axisEnd(y, rows) == *x.cells.offset && axisEnd(x, columns) == firstCell;
        return xThenY || yThenX ? Layout::inline2d : Layout::shared2d;
    }
    const Axis& axis = columns > 1 ? x : y;
    if (!isPlaced(axis))
        return Layout::withoutAxis;
    // One of the two counts is 1 here, so the larger is the axis' length, for a row as for a
    // column.
    return axisEnd(axis, std::max(rows, columns)) == firstCell ? Layout::inline1d
                                                               : Layout::shared1d;
}

} // namespace

std::vector<DefinedTable> tablesOf(const kvarnol::maps::MapDefinition& definition) {
    std::vector<DefinedTable> tables;
    std::set<std::int64_t> firstCells;
    for (const MapItem& item : definition.items) {
        if (item.kind != ItemKind::Table || !item.cells.offset || item.cells.cellCount() < 2)
            continue;
        const std::int64_t firstCell = *item.cells.offset;
        // The offset is entered only after the checks above, so a skipped item does not keep a
        // later table at the same offset out.
        if (!firstCells.insert(firstCell).second)
            continue;
        tables.push_back({item.title, firstCell, item.cells.rows, item.cells.columns,
                          item.cells.elementBits / 8, layoutOf(item, firstCell)});
    }
    return tables;
}

bool coincide(const kvarnol::FoundMap& found, const DefinedTable& table) {
    if (static_cast<std::int64_t>(found.firstCell) != table.firstCell ||
        found.cellBytes != table.cellBytes)
        return false;
    // A found line has one row, however the definition turns it: a table of 5 rows and 1 column
    // matches a found map of 1 row and 5 columns.
    if (table.rows == 1 || table.columns == 1)
        return found.rows == 1 &&
               found.columns == static_cast<std::size_t>(std::max(table.rows, table.columns));
    return found.rows == static_cast<std::size_t>(table.rows) &&
           found.columns == static_cast<std::size_t>(table.columns);
}

Score score(const std::vector<kvarnol::FoundMap>& found, const std::vector<DefinedTable>& tables,
            const std::vector<Layout>& measured) {
    Score result;
    for (const DefinedTable& table : tables) {
        // The layouts narrow only this first pair of counts; the loop over the found maps below
        // looks at the tables of every layout.
        if (std::find(measured.begin(), measured.end(), table.layout) == measured.end())
            continue;
        ++result.defined;
        const bool isFound = std::any_of(found.begin(), found.end(),
                                         [&](const auto& map) { return coincide(map, table); });
        result.foundExactly += isFound ? 1 : 0;
    }
    for (const kvarnol::FoundMap& map : found) {
        const auto begin = static_cast<std::int64_t>(map.firstCell);
        // lastByte() is the last byte itself, so one more gives an exclusive end that compares
        // with endOffset(); maps that merely touch do not overlap.
        const auto end = static_cast<std::int64_t>(map.lastByte()) + 1;
        bool overlaps = false;
        bool exact = false;
        for (const DefinedTable& table : tables) {
            if (table.firstCell < end && begin < table.endOffset()) {
                overlaps = true;
                exact = exact || coincide(map, table);
            }
        }
        result.foundOverlapping += overlaps ? 1 : 0;
        result.overlappingExact += exact ? 1 : 0;
    }
    return result;
}

} // namespace definedtables
