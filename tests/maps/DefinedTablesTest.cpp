/*
 * Checks the list of defined tables and the scoring that other tests measure found maps with. One
 * test counts the layouts that tablesOf gives for a real definition, which pins the comparison of
 * axis ends and offsets. The other feeds score with tables and maps made by hand, so that each of
 * its four counts can be followed on paper.
 */
#include "DefinedTables.h"

#include "RealFirmware.h"
#include "maps/XdfReader.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using definedtables::Layout;

int countOf(const std::vector<definedtables::DefinedTable>& tables, Layout layout) {
    return static_cast<int>(std::count_if(
        tables.begin(), tables.end(), [&](const auto& table) { return table.layout == layout; }));
}

// The yardstick itself: the tables of the ME7 definition, sorted by where
// their axes stand, as the definition's addresses tell.
TEST(DefinedTables, SortsTheTablesOfTheMe7DefinitionByWhereTheirAxesStand) {
    REAL_FIRMWARE_OR_SKIP(xdf, "me7/8D0907551M.xdf");
    const auto tables = definedtables::tablesOf(kvarnol::maps::readXdfFile(xdf.string()));
    EXPECT_EQ(countOf(tables, Layout::inline2d), 34);
    EXPECT_EQ(countOf(tables, Layout::inline1d), 25);
    EXPECT_EQ(countOf(tables, Layout::shared2d), 51);
}

kvarnol::FoundMap tableAt(std::size_t firstCell, std::size_t rows, std::size_t columns,
                          int cellBytes = 1) {
    kvarnol::FoundMap map;
    map.firstCell = firstCell;
    map.rows = rows;
    map.columns = columns;
    map.cellBytes = cellBytes;
    return map;
}

TEST(DefinedTables, ScoresAFoundMapOnlyWhereItCoincidesWithATable) {
    const std::vector<definedtables::DefinedTable> tables = {
        {"KF", 0x100, 4, 3, 1, Layout::inline2d},
        {"KL", 0x200, 1, 5, 2, Layout::inline1d},
    };
    const auto exact = tableAt(0x100, 4, 3);
    // One byte off, this map covers 0x101 to 0x10C and KF 0x100 to 0x10B: it overlaps but does not
    // coincide, which is why three maps overlap and only two are exact. The map at 0x300 touches
    // neither table and enters no count.
    const auto shifted = tableAt(0x101, 4, 3);
    const auto line = tableAt(0x200, 1, 5, 2);
    const auto apart = tableAt(0x300, 2, 2);
    const auto score = definedtables::score({exact, shifted, line, apart}, tables,
                                            {Layout::inline2d, Layout::inline1d});
    EXPECT_EQ(score.defined, 2);
    EXPECT_EQ(score.foundExactly, 2);
    EXPECT_EQ(score.foundOverlapping, 3);
    EXPECT_EQ(score.overlappingExact, 2);
}

} // namespace
