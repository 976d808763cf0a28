// kvarnol-id --find-maps, and --compare without a definition: the tables
// found by their structure alone.

#include "RealFirmware.h"
#include "TempFolder.h"
#include "ToolFixtures.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Filler with one inline table at 0x400: counts 3 and 4, the row axis 10,
// 20, 30, the column axis 1 to 4, then twelve cells from 0x409.
std::string imageWithTable(char lastCell = 76) {
    // The table takes 21 bytes: two counts at 0x400, three row values at 0x402, four column values
    // at 0x405 and twelve cells from 0x409 to 0x414. The replaced range is as long as the table,
    // so the image stays at 4096 bytes. lastCell is the cell in row 3, column 4.
    std::string image(4096, '\xFF');
    const std::string table = {3,  4,  10, 20, 30, 1,  2,  3,  4,  50,      52,
                               54, 56, 48, 51, 53, 55, 47, 49, 52, lastCell};
    image.replace(0x400, table.size(), table);
    return image;
}

TEST(KvarnolIdFoundMaps, ListsEachTableWithItsShapeAndAxes) {
    TempFolder folder;
    const std::string image = folder.write("unit.bin", imageWithTable());
    const ProgramRun run = runKvarnolId({"--find-maps", image});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // Text gives positions from zero, and names the column axis before the row axis.
    EXPECT_EQ(run.out,
              image + ": 1 map found\n  0x000409  3 × 4  8 bit  axes 0x000405, 0x000402\n");

    const auto json = jsonLines(runKvarnolId({"--find-maps", "--json", image}).out);
    ASSERT_EQ(json.size(), 1u);
    const auto& map = json[0]["found_maps"].at(0);
    // JSON counts positions from 1, hence the added one throughout. The last position is included:
    // twelve one-byte cells from 0x409 end at 0x414. The x axis is the one along the columns, the
    // y axis the one along the rows.
    EXPECT_EQ(map["first"], 0x409 + 1);
    EXPECT_EQ(map["last"], 0x414 + 1);
    EXPECT_EQ(map["rows"], 3);
    EXPECT_EQ(map["cols"], 4);
    EXPECT_EQ(map["cell_bits"], 8);
    EXPECT_EQ(map["x_axis"], 0x405 + 1);
    EXPECT_EQ(map["y_axis"], 0x402 + 1);
}

TEST(KvarnolIdFoundMaps, TellsAFileWithoutTablesAndOneThatCannotBeRead) {
    TempFolder folder;
    // Filler alone must not pass for a table. Finding none is status 1, while a file that cannot
    // be read is status 2.
    const std::string empty = folder.write("empty.bin", std::string(512, '\xFF'));
    const ProgramRun none = runKvarnolId({"--find-maps", empty});
    EXPECT_EQ(none.exitStatus, 1);
    EXPECT_EQ(none.out, empty + ": 0 maps found\n");

    // With --json the failure is an object on standard output, so a reader of the lines gets an
    // answer for this file too.
    const ProgramRun missing = runKvarnolId({"--find-maps", "--json", folder.path("missing.bin")});
    EXPECT_EQ(missing.exitStatus, 2);
    EXPECT_EQ(jsonLines(missing.out).at(0)["error"], "File not found");
    EXPECT_EQ(runKvarnolId({"--find-maps", "--csv", empty}).exitStatus, 2); // a usage error
}

// Without a definition --compare names the found table whose cells changed
// and the bytes changed outside it.
TEST(KvarnolIdFoundMaps, CompareNamesTheChangedTableAndTheRegionsOutsideIt) {
    TempFolder folder;
    // Two separate changes: the last cell goes from 76 to 90, and one filler byte far in front of
    // the table goes from 0xFF to 0.
    std::string tuned = imageWithTable(90);
    tuned[0x100] = 0;
    const std::string originalPath = folder.write("original.bin", imageWithTable());
    const std::string tunedPath = folder.write("tuned.bin", tuned);
    const ProgramRun run = runKvarnolId({"--compare", originalPath, tunedPath});
    // The changed cell is counted under its table and not again among the regions, so just the
    // byte at 0x100 is left there. The search is for a part of the output, since other lines of
    // the comparison come before it.
    EXPECT_NE(run.out.find("Changed maps found without a definition: 1\n"
                           "  0x000409  3 × 4  8 bit  axes 0x000405, 0x000402  1 of 12 cells "
                           "changed, the most at row 3, column 4: 76 → 90\n"
                           "Changed regions outside them: 1\n"
                           "  0x000100–0x000100  1 byte\n"),
              std::string::npos)
        << run.out;

    const auto json = jsonLines(runKvarnolId({"--compare", "--json", originalPath, tunedPath}).out);
    ASSERT_EQ(json.size(), 1u);
    const auto& changed = json[0]["found_maps_changed"].at(0);
    EXPECT_EQ(changed["first"], 0x409 + 1);
    EXPECT_EQ(changed["cells_changed"], 1);
    // Both images hold the same axis bytes; only a cell of the table differs.
    EXPECT_EQ(changed["axis"], false);
    EXPECT_EQ(changed["largest"]["after"], 90);
    EXPECT_EQ(json[0]["changed_regions"].at(0)["first"], 0x100 + 1);
}

} // namespace
