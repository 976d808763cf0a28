/*
 * Checks how two images of the same layout are compared through a map definition: which items
 * changed, with which values, and which differing bytes belong to no item. The first tests read
 * small definitions from text and change single bytes, so that each expected value can be worked
 * out by hand; the later ones compare real files. Offsets into the byte vectors count from 0,
 * while the rows, columns and byte ranges in the results count from 1. The results point to items
 * of the definition, so each test keeps it in a variable for as long as it reads them.
 */
#include "maps/MapChanges.h"
#include "RealFirmware.h"
#include "XdfFixtures.h"
#include "engine/Me7Checksums.h"
#include "maps/XdfReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace kvarnol;
using namespace kvarnol::maps;

namespace {

// Keeps the order of the changes and any repeated title, so a comparison with a list checks the
// order of the items too.
std::vector<std::string> changedTitles(const MapChanges& changes) {
    std::vector<std::string> titles;
    for (const ItemChange& change : changes.items)
        titles.push_back(change.item->title);
    return titles;
}

// At offsets: a 2x2 table at 4-7 with its x axis at 0-1 and labels along
// y; a table at 2-3 that shares that x axis; one whose x axis is the first
// table's values; a 16-bit constant at 8-9; a flag at 10; a constant past
// the end.
const std::string smallDefinition = xdf::definition(
    "<XDFTABLE uniqueid=\"0x20\"><title>Boost</title>" +
    xdf::axis("x", "<EMBEDDEDDATA mmedaddress=\"0\" /><indexcount>2</indexcount>"
                   "<embedinfo type=\"1\" /><MATH equation=\"X*10\" />") +
    xdf::axis("y", "<LABEL index=\"0\" value=\"a\" /><LABEL index=\"1\" value=\"b\" />") +
    xdf::axis("z", "<EMBEDDEDDATA mmedaddress=\"4\" mmedrowcount=\"2\" mmedcolcount=\"2\" />"
                   "<MATH equation=\"X/2\" />") +
    "</XDFTABLE>" +
    xdf::table("Shares the axis",
               "<EMBEDDEDDATA mmedaddress=\"2\" mmedcolcount=\"2\" /><MATH equation=\"X\" />",
               xdf::axis("x", "<EMBEDDEDDATA mmedaddress=\"0\" /><indexcount>2</indexcount>"
                              "<embedinfo type=\"1\" />")) +
    xdf::table("Linked", "<EMBEDDEDDATA mmedaddress=\"2\" mmedcolcount=\"2\" />",
               xdf::axis("x", "<embedinfo type=\"3\" linkobjid=\"0x20\" />")) +
    xdf::constant("Limit", "mmedaddress=\"8\" mmedelementsizebits=\"16\" mmedtypeflags=\"0x02\"",
                  "X-1000") +
    "<XDFFLAG><title>Switch</title><EMBEDDEDDATA mmedaddress=\"10\" /><mask>0x01</mask></XDFFLAG>" +
    xdf::constant("Outside", "mmedaddress=\"0x100\""));

// Boost's bytes 10, 20, 30, 40 are halved to 5, 10, 15, 20. Limit's bytes 0xE8 0x03 are read low
// byte first as 1000, which its equation turns into 0.
const std::vector<std::uint8_t> smallOriginal = {1, 2, 3, 4, 10, 20, 30, 40, 0xE8, 0x03, 0, 0};

} // namespace

TEST(MapChanges, TellsTheCellsThatChangedWithTheirAxesAndValues) {
    const MapDefinition definition = readXdf(smallDefinition);
    std::vector<std::uint8_t> tuned = smallOriginal;
    tuned[7] = 50;    // Boost, row 2, column 2: 20 -> 25
    tuned[9] = 0x04;  // Limit: 0 -> 256
    tuned[10] = 0x02; // Switch: other bits only
    tuned[11] = 0xAA; // no item's

    const MapChanges changes =
        compareMaps(definition, smallOriginal, tuned, MapComparison{.everyCell = true});
    // All six items count, also those that did not change and the one that has no place in the
    // file.
    EXPECT_EQ(changes.itemCount, 6);
    ASSERT_EQ(changes.notPlaced.size(), 1u);
    EXPECT_EQ(changes.notPlaced[0].item->title, "Outside");
    // The constant is a single byte, so the first and the last offset in the message are the same.
    EXPECT_EQ(changes.notPlaced[0].reason,
              "bytes 0x100 to 0x100 lie past the file's end (12 bytes)");
    // Linked's x axis is Boost's values.
    EXPECT_EQ(changedTitles(changes), (std::vector<std::string>{"Boost", "Linked", "Limit"}));
    const ItemChange& boost = changes.items[0];
    // Offsets 4 to 7, counted from 1.
    EXPECT_EQ(boost.place, (ByteRange{5, 8}));
    EXPECT_EQ(boost.cells, 4);
    EXPECT_EQ(boost.cellsChanged, 1);
    ASSERT_EQ(boost.changes.size(), 1u);
    const CellChange& cell = boost.changes[0];
    EXPECT_EQ(cell.row, 2);
    EXPECT_EQ(cell.column, 2);
    // The second column's axis byte is 2, which X*10 makes 20. The y axis has only labels, so
    // there is no number to give for the row.
    EXPECT_EQ(cell.x, 20);
    EXPECT_EQ(cell.y, std::nullopt);
    EXPECT_EQ(cell.before, 20);
    EXPECT_EQ(cell.after, 25);
    EXPECT_TRUE(boost.axesChanged.empty());
    EXPECT_EQ(changes.items[1].axesChanged, std::vector<std::string>{"x"});
    EXPECT_EQ(changes.items[1].cellsChanged, 0);
    EXPECT_EQ(changes.items[2].changes[0].before, 0);
    // The bytes 0xE8 0x04 are 1256, less 1000.
    EXPECT_EQ(changes.items[2].changes[0].after, 256);
    EXPECT_EQ(changes.items[2].largest->after, 256);

    // Only offset 11 is left over, told as 12. Offset 10 differs too, but it is Switch's byte and
    // counts as covered although Switch is not among the changes.
    EXPECT_EQ(changes.uncovered, (std::vector<ByteRange>{{12, 12}}));
    EXPECT_EQ(changes.uncoveredBytes, 1);
}

// An axis that several tables share, or that another table's values give:
// each table whose axis changed says so, also where its own cells did not.
TEST(MapChanges, TellsTheTablesWhoseAxisChanged) {
    const MapDefinition definition = readXdf(smallDefinition);
    std::vector<std::uint8_t> tuned = smallOriginal;
    tuned[1] = 9;  // the axis that Boost and "Shares the axis" share
    tuned[10] = 1; // Switch: 0 -> 1
    const MapChanges changes = compareMaps(definition, smallOriginal, tuned);
    // Linked stays out: its axis is linked to Boost's values at 4-7, which are equal here, and not
    // to Boost's x axis.
    EXPECT_EQ(changedTitles(changes),
              (std::vector<std::string>{"Boost", "Shares the axis", "Switch"}));
    EXPECT_EQ(changes.items[0].axesChanged, std::vector<std::string>{"x"});
    EXPECT_EQ(changes.items[0].cellsChanged, 0);
    EXPECT_EQ(changes.items[2].largest->after, 1);
    // A byte of an axis is covered just as a cell is, so the change at offset 1 leaves nothing
    // over.
    EXPECT_TRUE(changes.uncovered.empty());
}

// An equation that cannot be read, or reads as a list of values (a decimal
// comma among them), is never evaluated: its item's changes are stored
// numbers, with the reason.
TEST(MapChanges, CarriesStoredNumbersWhereTheEquationGivesNoValues) {
    const std::string items = xdf::constant("open", "mmedaddress=\"0\"", "X*(2") +
                              xdf::constant("comma", "mmedaddress=\"1\"", "X*1,5") +
                              xdf::constant("list", "mmedaddress=\"2\"", "X,X*2");
    const MapDefinition definition = readXdf(xdf::definition(items));
    const MapChanges changes = compareMaps(definition, std::vector<std::uint8_t>{5, 5, 5},
                                           std::vector<std::uint8_t>{6, 6, 6});
    ASSERT_EQ(changes.items.size(), 3u);
    for (const ItemChange& change : changes.items) {
        // Were the equation applied in part, as X*1 or X*2, the list items could still show
        // plausible numbers; the 5 and 6 are the bytes as they stand in the files.
        EXPECT_EQ(change.largest->before, 5) << change.item->title;
        EXPECT_EQ(change.largest->after, 6) << change.item->title;
    }
    EXPECT_NE(changes.items[0].valuesUnavailable.find("equation \"X*(2\""), std::string::npos);
    // The comma splits the equation into X*1 and 5, hence two values and not a factor of one and a
    // half.
    EXPECT_EQ(changes.items[1].valuesUnavailable,
              "equation \"X*1,5\": gives 2 values separated by \",\" (a decimal point is \".\")");
    EXPECT_NE(changes.items[2].valuesUnavailable.find("gives 2 values"), std::string::npos);
}

// Equal bytes are no change, whatever they hold: NaN in both files is the
// same NaN; 0.0 against -0.0 are different bytes.
TEST(MapChanges, ComparesTheCellsStoredBytes) {
    const MapDefinition definition = readXdf(xdf::definition(
        xdf::table("Floats", "<EMBEDDEDDATA mmedaddress=\"0\" mmedelementsizebits=\"32\" "
                             "mmedtypeflags=\"0x10000\" mmedcolcount=\"4\" />")));
    // Four cells of four bytes, high byte first: three times the same NaN, then 0.0.
    const std::vector<std::uint8_t> original = {0x7F, 0xC0, 0, 0, 0x7F, 0xC0, 0, 0,
                                                0x7F, 0xC0, 0, 0, 0,    0,    0, 0};
    std::vector<std::uint8_t> tuned = original;
    tuned[3] = 1; // another NaN
    // Sets the sign bit of the last cell, which makes it -0.0.
    tuned[12] = 0x80;
    const MapChanges changes = compareMaps(definition, original, tuned);
    ASSERT_EQ(changes.items.size(), 1u);
    // The first and the last cell. A comparison of the numbers would give three instead: NaN never
    // equals NaN, so the first three cells would count, and 0.0 equals -0.0, so the last would
    // not.
    EXPECT_EQ(changes.items[0].cellsChanged, 2);
}

// Without every cell asked for, a changed item keeps its counts and its
// largest change, the first of equal ones, whatever its size.
TEST(MapChanges, KeepsEveryChangedCellOnlyWhenAsked) {
    const MapDefinition definition = readXdf(
        xdf::definition(xdf::table("Map", "<EMBEDDEDDATA mmedaddress=\"0\" mmedrowcount=\"2\" "
                                          "mmedcolcount=\"3\" /><MATH equation=\"X*2\" />")));
    const std::vector<std::uint8_t> original = {1, 2, 3, 4, 5, 6};
    // With X*2 the changed cells go 4 to 8, 8 to 0, 10 to 18 and 12 to 16, that is by 4, 8, 8 and
    // 4. Row 2 holds both changes of 8, one down and one up, so the test pins that the size counts
    // without its sign and that the earlier cell wins.
    const std::vector<std::uint8_t> tuned = {1, 4, 3, 0, 9, 8};
    const MapChanges counted = compareMaps(definition, original, tuned);
    ASSERT_EQ(counted.items.size(), 1u);
    const ItemChange& item = counted.items[0];
    EXPECT_EQ(item.cellsChanged, 4);
    EXPECT_TRUE(item.changes.empty());
    ASSERT_TRUE(item.largest);
    EXPECT_EQ(item.largest->row, 2);
    EXPECT_EQ(item.largest->column, 1);
    EXPECT_EQ(item.largest->before, 8);
    EXPECT_EQ(item.largest->after, 0);

    const MapChanges every = compareMaps(definition, original, tuned, {.everyCell = true});
    ASSERT_EQ(every.items.size(), 1u);
    std::vector<std::pair<int, int>> cells;
    for (const CellChange& cell : every.items[0].changes)
        cells.emplace_back(cell.row, cell.column);
    // The cells come row by row, and the two unchanged ones of row 1 are left out.
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{1, 2}, {2, 1}, {2, 2}, {2, 3}}));
}

TEST(MapChanges, CountsTheLongerFilesTailAsDifferingAndPlacesItemsInTheShorter) {
    const MapDefinition definition = readXdf(smallDefinition);
    std::vector<std::uint8_t> longer = smallOriginal;
    longer.insert(longer.end(), {7, 7, 7});
    const MapChanges changes = compareMaps(definition, smallOriginal, longer);
    EXPECT_TRUE(changes.items.empty());
    // The three added bytes stand at offsets 12 to 14. The items all end before them or have no
    // place, so none is reported as changed.
    EXPECT_EQ(changes.uncovered, (std::vector<ByteRange>{{13, 15}}));

    const std::vector<std::uint8_t> shorter(smallOriginal.begin(), smallOriginal.begin() + 9);
    // Nine bytes reach offset 8: Limit needs 8 and 9 and is cut in half, Switch at 10 and Outside
    // at 0x100 lie wholly beyond. An item is placed only where all its bytes exist in both files.
    EXPECT_EQ(compareMaps(definition, smallOriginal, shorter).notPlaced.size(), 3u);
}

// Equal bytes are passed over many at a time: the differing bytes next to
// the edges of such stretches and of the items' cells are each found once.
TEST(MapChanges, FindsEveryUncoveredDifferingByteInLongFiles) {
    // One constant at offset 100.
    const MapDefinition definition =
        readXdf(xdf::definition(xdf::constant("Limit", "mmedaddress=\"100\"")));
    const std::vector<std::uint8_t> original(300, 0x55);
    std::vector<std::uint8_t> tuned = original;
    // Flipping all the bits makes certain that each of these bytes differs. Offset 100 is Limit's
    // own, so its neighbours 99 and 101 must come out as two ranges and not as one.
    for (const int offset : {0, 62, 63, 64, 99, 100, 101, 127, 128, 191, 192, 255, 299})
        tuned[offset] ^= 0xFF;
    // The byte added at offset 300 follows the changed one at 299, so the tail of the longer file
    // joins the last range, 300 to 301.
    tuned.push_back(1);
    const MapChanges changes = compareMaps(definition, original, tuned);
    EXPECT_EQ(changes.uncovered, (std::vector<ByteRange>{{1, 1},
                                                         {63, 65},
                                                         {100, 100},
                                                         {102, 102},
                                                         {128, 129},
                                                         {192, 193},
                                                         {256, 256},
                                                         {300, 301}}));
    // Thirteen offsets were changed; Limit's is not counted and the added byte is, which makes
    // thirteen again.
    EXPECT_EQ(changes.uncoveredBytes, 13);
}

namespace {

// The changes point into the definition, which the caller keeps.
MapChanges compareRealFiles(const MapDefinition& definition, const std::filesystem::path& folder,
                            const char* original, const char* tuned) {
    return compareMaps(definition, realfirmware::readBytes(folder / original),
                       realfirmware::readBytes(folder / tuned));
}

} // namespace

TEST(MapChangesOnRealFiles, NamesExactlyTheGearboxItemsTheTunerChanged) {
    REAL_FIRMWARE_OR_SKIP(gearbox, "gearbox");
    const std::string gear = "KOMBI: Show gear in \"S\"";
    struct Case {
        const char* tuned;
        std::vector<std::string> titles;
    };
    // The corrected file differs from the first in that a checksum changed as well; the definition
    // has an item for it, so it appears as a title and not as uncovered bytes.
    const Case cases[] = {
        {"GS20-mod1.bin", {gear}},
        {"GS20-mod1-corrected.bin", {gear, "SYS: Checksum3"}},
        {"GS20-mod2.bin", {gear, "TCC: Condition1 Vehicle Speed threshold"}},
    };
    const MapDefinition definition = readXdfFile((gearbox / "GS20.xdf").string());
    for (const Case& c : cases) {
        const MapChanges changes = compareRealFiles(definition, gearbox, "GS20-base.bin", c.tuned);
        auto titles = changedTitles(changes);
        // Both lists are sorted because only the set of names matters here, not the order of the
        // items in the definition. They stay lists, so a title reported twice would still fail.
        std::ranges::sort(titles);
        auto expected = c.titles;
        std::ranges::sort(expected);
        EXPECT_EQ(titles, expected) << c.tuned;
        EXPECT_TRUE(changes.uncovered.empty()) << c.tuned;
    }
    const MapChanges mod2 = compareRealFiles(definition, gearbox, "GS20-base.bin", "GS20-mod2.bin");
    for (const ItemChange& change : mod2.items) {
        // With a single changed cell, the largest change is the only one, so the values below
        // describe the whole change of the item. The assertion also ends the test before an absent
        // largest change could be read.
        ASSERT_EQ(change.cellsChanged, 1);
        const bool isGear = change.item->title == gear;
        // The second file changes just two items, so whatever is not the gear display is the speed
        // threshold, which goes from 80 to 30.
        EXPECT_EQ(change.largest->before, isGear ? 0 : 80);
        EXPECT_EQ(change.largest->after, isGear ? 1 : 30);
    }
}

// Every differing byte of a tuned ME7 file lies in an item of its
// definition or is a stored checksum value.
TEST(MapChangesOnRealFiles, LeavesOnlyTheMe7ChecksumValuesUncovered) {
    REAL_FIRMWARE_OR_SKIP(me7, "me7");
    const MapDefinition definition = readXdfFile((me7 / "8D0907551M.xdf").string());
    const auto original = realfirmware::readBytes(me7 / "8D0907551M-0002.bin");
    for (const char* name :
         {"8D0907551M-0002-16bit-kfzw.bin", "8D0907551M-0002-map-5120.bin",
          "8D0907551M-0002-map-5120-b.bin", "8D0907551M-0002-map-5120-16bit-kfzw.bin"}) {
        const auto tuned = realfirmware::readBytes(me7 / name);
        const MapChanges changes = compareMaps(definition, original, tuned);
        // Without this, a comparison that found nothing at all would pass, as the loop over the
        // uncovered ranges would have nothing to check.
        EXPECT_FALSE(changes.items.empty()) << name;
        // The places of the checksums are taken from the tuned image, the one whose differing
        // bytes are to be explained.
        const auto storedValues = checkMe7Image(tuned).storedValues;
        for (const ByteRange& range : changes.uncovered) {
            const bool isChecksum =
                std::any_of(storedValues.begin(), storedValues.end(), [&](const auto& value) {
                    // The whole range must lie within one stored value; a range that starts in a
                    // checksum and runs on past its end is not accepted.
                    return value.bytes.first <= range.first && range.last <= value.bytes.last;
                });
            EXPECT_TRUE(isChecksum) << name << ": " << range.first << "-" << range.last;
        }
    }
}

TEST(MapChangesOnRealFiles, NamesTheItemsOfTheMe7SixteenBitIgnitionAxis) {
    REAL_FIRMWARE_OR_SKIP(me7, "me7");
    const MapDefinition definition = readXdfFile((me7 / "8D0907551M.xdf").string());
    const MapChanges changes =
        compareRealFiles(definition, me7, "8D0907551M-0002.bin", "8D0907551M-0002-16bit-kfzw.bin");
    EXPECT_EQ(changes.uncoveredBytes, 22);
    // Sets are enough, as the checks below ask only whether a title is there. A table whose axis
    // alone changed goes into both, which is why KFZW and KFZW2 are looked for twice.
    std::set<std::string> titles;
    std::set<std::string> axisOnly;
    for (const ItemChange& change : changes.items) {
        titles.insert(change.item->title);
        // The list must be exactly x: a table whose y axis changed as well, or with a changed cell
        // of its own, does not count as one that kept its values.
        if (change.cellsChanged == 0 && change.axesChanged == std::vector<std::string>{"x"})
            axisOnly.insert(change.item->title);
    }
    // The ignition maps themselves stay: their load axis changed.
    EXPECT_TRUE(axisOnly.contains("KFZW"));
    EXPECT_TRUE(axisOnly.contains("KFZW2"));
    // The definition describes the changed bytes more than once, as patches and as axes, and each
    // of these items must be named, not just the first that covers a byte.
    for (const char* title :
         {"16 bit KFZW load axis patch #1", "16 bit KFZW load axis patch #2",
          "Axis: Load (KFZW, 16bit)", "Axis: Load (KFZW, 16bit) (HEX)", "KFZW", "KFZW2"})
        EXPECT_TRUE(titles.contains(title)) << title;
}
