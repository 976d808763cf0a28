// kvarnol-id --compare --maps: which items of a map definition two files
// differ in.

#include "RealFirmware.h"
#include "TempFolder.h"
#include "ToolFixtures.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A 2x2 table at 0-3 with its x axis at 4-5, a constant at 6, and a flag
// at 7.
const std::string definition = R"(<XDFFORMAT version="1.60">
<XDFHEADER><deftitle>t</deftitle><CATEGORY index="0x0" name="Fuel" /></XDFHEADER>
<XDFTABLE uniqueid="0x1"><title>Injection</title><CATEGORYMEM index="0" category="1" />
<XDFAXIS id="x"><EMBEDDEDDATA mmedaddress="4" /><indexcount>2</indexcount>
<embedinfo type="1" /><MATH equation="X*100" /></XDFAXIS>
<XDFAXIS id="z"><EMBEDDEDDATA mmedaddress="0" mmedrowcount="2" mmedcolcount="2" />
<units>ms</units><decimalpl>1</decimalpl><MATH equation="X/2" /></XDFAXIS></XDFTABLE>
<XDFCONSTANT><title>Limit</title><EMBEDDEDDATA mmedaddress="6" /><units>km/h</units>
<MATH equation="X" /></XDFCONSTANT>
<XDFFLAG><title>Switch</title><EMBEDDEDDATA mmedaddress="7" /><mask>0x1</mask></XDFFLAG>
</XDFFORMAT>
)";

// One definition and a pair of ten-byte files that differ in three bytes: offset 3 in the table,
// offset 6 in the constant and offset 9, which no item names. The flag's byte at 7 is the same in
// both, so a comparison finds 2 of 3 items changed. The expected texts below depend on these exact
// bytes.
struct MapsFixture {
    // Must stay the first member: members are initialised in the order of their declaration, and
    // the three below call folder.write.
    TempFolder folder;
    std::string xdf = folder.write("def.xdf", definition);
    // The length is passed because the data holds zero bytes; without it the string would end at
    // the first one, after seven bytes.
    std::string original =
        folder.write("original.bin", std::string("\x02\x04\x06\x08\x01\x02\x50\x00"
                                                 "\x00\x00",
                                                 10));
    std::string tuned = folder.write("tuned.bin", std::string("\x02\x04\x06\x0A\x01\x02\x1E\x00"
                                                              "\x00\x07",
                                                              10));
};

// Covers the text report, first as a summary and then with the changed cells listed.
TEST(KvarnolIdMaps, ListsTheChangedItemsAndTheBytesNoItemCovers) {
    const MapsFixture files;
    const ProgramRun run =
        runKvarnolId({"--compare", "--maps", files.xdf, files.original, files.tuned});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // The values are the stored bytes put through each item's equation: 0x08 and 0x0A halved give
    // 4.0 and 5.0 ms, with the one decimal the table asks for, while 0x50 and 0x1E are taken as
    // they are, 80 and 30 km/h. The byte at offset 9 belongs to no item and so has to turn up in
    // the closing list, whose offsets count from 0 and include both ends.
    EXPECT_NE(run.out.find("Changed maps (" + files.xdf +
                           "): 2 of 3\n"
                           "  Injection  table  1 of 4 cells  4.0 → 5.0 ms\n"
                           "  Limit  constant  1 of 1 cell  80 → 30 km/h\n"
                           "Differing bytes that no map covers: 1 in 1 range\n"
                           "  0x000009–0x000009  1 byte\n"),
              std::string::npos)
        << run.out;

    // In the text report it is --ranges that adds a line for the changed cell below its table.
    const ProgramRun everyCell =
        runKvarnolId({"--compare", "--ranges", "--maps", files.xdf, files.original, files.tuned});
    // Rows and columns count from 1, and cells are stored row by row, so offset 3 of the 2x2 table
    // is row 2, column 2. Its x value comes from the second axis byte, at offset 5: 2 * 100 = 200.
    EXPECT_NE(everyCell.out.find("  Injection  table  1 of 4 cells  4.0 → 5.0 ms\n"
                                 "    row 2, column 2 (x 200): 4.0 → 5.0 ms\n"),
              std::string::npos)
        << everyCell.out;
}

// Files of up to 1 MiB are compared item by item in the bytes their one
// reading held; larger ones are read again for it, to the same result.
TEST(KvarnolIdMaps, ComparesTheItemsOfFilesLargerThanThoseHeld) {
    const MapsFixture files;
    // With the eight leading bytes this makes the files longer than 1 MiB, which is what takes
    // them past the size that is held.
    const std::string tail(1024 * 1024, '\0');
    const std::string original = files.folder.write(
        "large-original.bin", std::string("\x02\x04\x06\x08\x01\x02\x50\x00", 8) + tail);
    // The tuned file is one byte longer than the original. That byte lies at 8 + 0x100000 =
    // 0x100008, where the original has already ended, so the test also shows that a byte only one
    // file has counts as differing.
    const std::string tuned = files.folder.write(
        "large-tuned.bin", std::string("\x02\x04\x06\x0A\x01\x02\x1E\x00", 8) + tail + "\x07");
    const ProgramRun run = runKvarnolId({"--compare", "--maps", files.xdf, original, tuned});
    EXPECT_NE(run.out.find("): 2 of 3\n"
                           "  Injection  table  1 of 4 cells  4.0 → 5.0 ms\n"
                           "  Limit  constant  1 of 1 cell  80 → 30 km/h\n"
                           "Differing bytes that no map covers: 1 in 1 range\n"
                           "  0x100008–0x100008  1 byte\n"),
              std::string::npos)
        << run.out << run.err;
}

// Each changed cell is written only with --cells: without it the
// comparison keeps no more than the counts and the largest change.
TEST(KvarnolIdMaps, GivesTheChangesInJsonAndEveryCellWithCells) {
    const MapsFixture files;
    const auto json = jsonLines(
        runKvarnolId({"--compare", "--json", "--maps", files.xdf, files.original, files.tuned})
            .out);
    ASSERT_EQ(json.size(), 1u);
    const auto& maps = json[0]["maps"];
    EXPECT_EQ(maps["definition"], files.xdf);
    EXPECT_EQ(maps["definition_fits"], true);
    EXPECT_EQ(maps["misfits"], nlohmann::json::array());
    EXPECT_EQ(maps["not_placed"], 0);
    EXPECT_EQ(maps["not_placed_items"], nlohmann::json::array());
    ASSERT_EQ(maps["items"].size(), 2u);
    // Guards the default output: the item is listed, but its cells are left out until --cells asks
    // for them.
    EXPECT_FALSE(maps["items"][0].contains("changes"));
    // Offsets in the JSON count from 1, unlike those in the text report: the byte shown there as
    // 0x000009 is 10 here. A null "what" means the tool has no explanation for the range.
    EXPECT_EQ(maps["unnamed"][0]["first"], 10);
    EXPECT_EQ(maps["unnamed"][0]["what"], nullptr);

    const auto withCells = jsonLines(runKvarnolId({"--compare", "--json", "--maps", files.xdf,
                                                   "--cells", files.original, files.tuned})
                                         .out);
    ASSERT_EQ(withCells.size(), 1u);
    const auto& table = withCells[0]["maps"]["items"][0];
    EXPECT_EQ(table["title"], "Injection");
    // The table refers to its category by 1 while the header declares it with index 0x0, so the
    // reference counts from 1 and has to be lowered by one to find "Fuel".
    EXPECT_EQ(table["category"], "Fuel");
    EXPECT_EQ(table["kind"], "table");
    // These are the bounds of the whole table, offsets 0 to 3 counted from 1, and not of the
    // change, which touches its last byte alone.
    EXPECT_EQ(table["first"], 1);
    EXPECT_EQ(table["last"], 4);
    EXPECT_EQ(table["cells_changed"], 1);
    ASSERT_EQ(table["changes"].size(), 1u);
    EXPECT_EQ(table["changes"][0]["row"], 2);
    EXPECT_EQ(table["changes"][0]["x"], 200.0);
    // The definition gives the table no y axis, so there is no value to report for the row.
    EXPECT_EQ(table["changes"][0]["y"], nullptr);
    EXPECT_EQ(table["changes"][0]["before"], 4.0);
    EXPECT_EQ(table["changes"][0]["after"], 5.0);
}

TEST(KvarnolIdMaps, ListsEachItemNotPlacedWithItsReason) {
    const MapsFixture files;
    // Of these three items only Limit can be read: Far lies at offset 32 of a ten-byte file, and
    // the address of Sign does not parse.
    const std::string xdf = files.folder.write(
        "unplaced.xdf", R"(<XDFFORMAT version="1.60"><XDFHEADER><deftitle>t</deftitle></XDFHEADER>
<XDFCONSTANT><title>Limit</title><EMBEDDEDDATA mmedaddress="6" /></XDFCONSTANT>
<XDFCONSTANT><title>Far</title><EMBEDDEDDATA mmedaddress="0x20" /></XDFCONSTANT>
<XDFCONSTANT><title>Sign</title><EMBEDDEDDATA mmedaddress="--16" /></XDFCONSTANT>
</XDFFORMAT>
)");
    const ProgramRun run = runKvarnolId({"--compare", "--maps", xdf, files.original, files.tuned});
    // Items that could not be placed still count in the total, hence 1 of 3. Limit has neither a
    // unit nor an equation here, so the raw byte values are printed bare.
    EXPECT_NE(run.out.find("): 1 of 3\n"
                           "  Limit  constant  1 of 1 cell  80 → 30\n"
                           "Items not placed in these files: 2\n"
                           "  Far  bytes 0x20 to 0x20 lie past the file's end (10 bytes)\n"
                           "  Sign  address \"--16\" is not a number\n"
                           "Differing bytes that no map covers:"),
              std::string::npos)
        << run.out << run.err;

    const auto json = jsonLines(
        runKvarnolId({"--compare", "--json", "--maps", xdf, files.original, files.tuned}).out);
    ASSERT_EQ(json.size(), 1u);
    EXPECT_EQ(json[0]["maps"]["not_placed"], 2);
    // Items keep the order of the definition, so Sign comes second, after Far.
    EXPECT_EQ(json[0]["maps"]["not_placed_items"][1],
              (nlohmann::ordered_json{{"title", "Sign"},
                                      {"reason", "address \"--16\" is not a number"}}));
}

TEST(KvarnolIdMaps, EndsWithTheLineAndColumnOfADefinitionThatIsNoXml) {
    const MapsFixture files;
    const std::string broken =
        files.folder.write("broken.xdf", "<XDFFORMAT>\n <a>\n</XDFFORMAT>\n");
    const ProgramRun run =
        runKvarnolId({"--compare", "--maps", broken, files.original, files.tuned});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, broken + ": line 3, column 3: Start-end tags mismatch\n");
    // A definition that cannot be read must stop the run before any part of the comparison is
    // printed.
    EXPECT_TRUE(run.out.empty());
}

TEST(KvarnolIdMapsOnRealFiles, NamesTheGearboxConstantsTheTunerChanged) {
    REAL_FIRMWARE_OR_SKIP(gearbox, "gearbox");
    const ProgramRun run =
        runKvarnolId({"--compare", "--maps", (gearbox / "GS20.xdf").string(),
                      (gearbox / "GS20-base.bin").string(), (gearbox / "GS20-mod2.bin").string()});
    EXPECT_NE(run.out.find("Changed maps (" + (gearbox / "GS20.xdf").string() +
                           "): 2 of 828\n"
                           "  KOMBI: Show gear in \"S\"  constant  1 of 1 cell  0.0 → 1.0\n"
                           "  TCC: Condition1 Vehicle Speed threshold  constant  1 of 1 cell  "
                           "80.0 → 30.0 kmh\n"),
              std::string::npos)
        << run.out;
}

// The original of a real ME7.1 software against its tuned file with the
// 16-bit ignition axis: every differing byte that no item of the definition
// covers is a corrected checksum value, and is said to be one.
TEST(KvarnolIdMapsOnRealFiles, TheBytesNoMapCoversOfACorrectedMe7FileAreItsChecksums) {
    REAL_FIRMWARE_OR_SKIP(me7, "me7");
    const ProgramRun run =
        runKvarnolId({"--json", "--compare", "--maps", (me7 / "8D0907551M.xdf").string(),
                      (me7 / "8D0907551M-0002.bin").string(),
                      (me7 / "8D0907551M-0002-16bit-kfzw.bin").string()});
    const auto json = jsonLines(run.out);
    ASSERT_EQ(json.size(), 1u) << run.err;
    const auto& unnamed = json[0]["maps"]["unnamed"];
    // An empty list would let the loop below pass without checking a single range.
    ASSERT_FALSE(unnamed.empty());
    std::int64_t bytes = 0;
    for (const auto& range : unnamed) {
        EXPECT_EQ(range["what"], "checksum") << range.dump();
        // Both ends belong to the range, hence the + 1: a range whose first and last are equal
        // holds one byte.
        bytes += range["last"].get<std::int64_t>() - range["first"].get<std::int64_t>() + 1;
    }
    EXPECT_EQ(bytes, 22);
}

// The gearbox's definition over an ME7 pair: its changes ("0 of 828")
// would read as an answer; that it does not belong is said first.
TEST(KvarnolIdMapsOnRealFiles, ADefinitionOfAnotherUnitIsSaidNotToBelong) {
    // Takes the top folder because the test combines a definition from one set of files with
    // binaries from another.
    REAL_FIRMWARE_OR_SKIP(folder, ".");
    const std::vector<std::string> arguments = {
        "--compare", "--maps", (folder / "gearbox/GS20.xdf").string(),
        (folder / "me7/8D0907551M-0002.bin").string(),
        (folder / "me7/8D0907551M-0002-map-5120.bin").string()};
    const ProgramRun run = runKvarnolId(arguments);
    // The expected text runs on into "Changed maps (", which pins the warning directly before the
    // list it qualifies.
    EXPECT_NE(run.out.find("Warning: the definition does not seem to belong to these files: its "
                           "region is 65536 bytes, the files 1048576; 398 of 398 differing bytes "
                           "lie in none of its items.\nChanged maps ("),
              std::string::npos)
        << run.out;

    std::vector<std::string> json = arguments;
    json.insert(json.begin(), "--json");
    // Copied rather than bound by reference, since the parsed lines are a temporary that ends with
    // this statement.
    const auto maps = jsonLines(runKvarnolId(json).out).at(0)["maps"];
    EXPECT_EQ(maps["definition_fits"], false);
    ASSERT_EQ(maps["misfits"].size(), 2u);
    EXPECT_EQ(maps["misfits"][0]["kind"], "region-size");
    EXPECT_EQ(maps["misfits"][1]["kind"], "bytes-outside-items");
    EXPECT_EQ(maps["misfits"][1]["reason"], "398 of 398 differing bytes lie in none of its items");
}

} // namespace
