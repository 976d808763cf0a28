#include "comparison/FoundMapChanges.h"
#include "comparison/PairComparison.h"

#include "../maps/DefinedTables.h"
#include "RealFirmware.h"
#include "maps/XdfReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using kvarnol::ByteRange;
using kvarnol::FoundChanges;

// An image of filler with one inline table: counts 3 and 4, the row axis
// 10, 20, 30, the column axis 1, 2, 3, 4, then twelve cells.
std::vector<std::uint8_t> imageWithTable() {
    std::vector<std::uint8_t> image(4096, 0xFF);
    const std::vector<std::uint8_t> table = {3,  4,  10, 20, 30, 1,  2,  3,  4,  50, 52,
                                             54, 56, 48, 51, 53, 55, 47, 49, 52, 76};
    std::copy(table.begin(), table.end(), image.begin() + 0x400);
    return image;
}

// The table a tuner changed is found with its cells changed and its
// largest change; the bytes changed beside it are regions, those a few
// bytes apart one region, a table between two keeps them apart.
TEST(FoundMapChanges, TellsTheChangedTableAndTheRegionsOutsideIt) {
    const std::vector<std::uint8_t> original = imageWithTable();
    std::vector<std::uint8_t> tuned = original;
    tuned[0x400 + 9] = 55;  // a cell: 50 → 55
    tuned[0x400 + 20] = 90; // the last cell: 76 → 90
    tuned[0x100] = 0;       // a region of two bytes five apart
    tuned[0x105] = 0;
    tuned[0x3F0] = 0; // before the table
    tuned[0x420] = 0; // after it: apart from the one before
    const FoundChanges changes = kvarnol::compareFoundMaps(original, tuned, {}, {}, nullptr);
    ASSERT_EQ(changes.maps.size(), 1u);
    EXPECT_EQ(changes.maps[0].map.firstCell, 0x409u);
    EXPECT_EQ(changes.maps[0].cellsChanged, 2);
    EXPECT_EQ(changes.maps[0].row, 3);
    EXPECT_EQ(changes.maps[0].column, 4);
    EXPECT_EQ(changes.maps[0].before, 76);
    EXPECT_EQ(changes.maps[0].after, 90);
    const std::vector<ByteRange> regions = {{0x101, 0x106}, {0x3F1, 0x3F1}, {0x421, 0x421}};
    EXPECT_EQ(changes.regions, regions);
}

// Whether a found table is the defined one: of its very shape, or holding
// it row for row where the image's own counts give it more rows than the
// definition does (KFPRG: its counts say 6 × 10, the definition 3 × 10).
bool isTheTable(const kvarnol::FoundMap& map, const definedtables::DefinedTable& table) {
    if (definedtables::coincide(map, table))
        return true;
    return static_cast<std::int64_t>(map.firstCell) == table.firstCell && table.rows > 1 &&
           map.columns == static_cast<std::size_t>(table.columns) &&
           map.cellBytes == table.cellBytes && map.rows > static_cast<std::size_t>(table.rows);
}

// On a real tuned ME7 file, the bytes that changed in the definition's
// tables lie, nine in ten at least, in tables (or their axes) found
// without it, each the definition's table.
TEST(FoundMapChanges, FindTheTablesOfARealTuneWithoutItsDefinition) {
    REAL_FIRMWARE_OR_SKIP(me7, "me7");
    const auto original = realfirmware::readBytes(me7 / "8D0907551M-0002.bin");
    const auto tuned = realfirmware::readBytes(me7 / "8D0907551M-0002-map-5120.bin");
    const auto tables =
        definedtables::tablesOf(kvarnol::maps::readXdfFile((me7 / "8D0907551M.xdf").string()));
    const FoundChanges changes = kvarnol::compareFoundMaps(original, tuned, {}, {}, nullptr);
    std::int64_t inTables = 0;
    std::int64_t inFoundTables = 0;
    for (const auto& table : tables) {
        const auto found =
            std::find_if(changes.maps.begin(), changes.maps.end(),
                         [&](const auto& change) { return isTheTable(change.map, table); });
        for (std::int64_t at = table.firstCell; at < table.endOffset(); ++at) {
            if (original[static_cast<std::size_t>(at)] == tuned[static_cast<std::size_t>(at)])
                continue;
            ++inTables;
            inFoundTables += found != changes.maps.end() ? 1 : 0;
        }
    }
    ASSERT_GT(inTables, 0);
    EXPECT_GE(inFoundTables * 10, inTables * 9) << inFoundTables << " of " << inTables;
}

} // namespace
