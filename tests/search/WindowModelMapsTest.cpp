/*
 * Checks how the window's model turns an XDF map definition and two files into a list of changed
 * maps, the grid of an opened map and the texts about bytes or definitions that do not fit. The
 * model tests choose a definition and load an original and a tuned file, the upper and the lower
 * panel's, then read the strip and the grid from the resulting view. The definition may come
 * before or after the files; both orders are exercised. Two tests skip the model and pass
 * hand-built changes or misfits straight to the functions that word them. The small definition and
 * its 64-byte files are laid out so that the expected numbers can be worked out by hand, while the
 * parameterized test repeats the check on real firmware pairs.
 */
#include "ModelFixture.h"
#include "RealFirmware.h"
#include "search/MapTexts.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using kvarnol::Panel;
using kvarnol::WindowView;
using Strings = std::vector<std::string>;

namespace {

// A definition of two items: a 2 x 2 table of bytes at 0x10, scaled by
// half, in °C, with labelled axes; and a constant byte at 0x20.
std::string definitionText() {
    // The axis labels are written out in the definition and take no bytes of the firmware, so in
    // this table only the four cells at 0x10 to 0x13 can change.
    return R"(<XDFFORMAT version="1.60"><XDFHEADER><deftitle>Test</deftitle></XDFHEADER>
<XDFTABLE uniqueid="0x1"><title>Teplota</title>
<XDFAXIS id="x"><indexcount>2</indexcount><LABEL index="0" value="1000" /><LABEL index="1" value="2000" /><units>1/min</units></XDFAXIS>
<XDFAXIS id="y"><indexcount>2</indexcount><LABEL index="0" value="10" /><LABEL index="1" value="20" /><units>%</units></XDFAXIS>
<XDFAXIS id="z"><EMBEDDEDDATA mmedaddress="0x10" mmedelementsizebits="8" mmedrowcount="2" mmedcolcount="2" /><units>°C</units><decimalpl>1</decimalpl><MATH equation="X*0.5"><VAR id="X" /></MATH></XDFAXIS>
</XDFTABLE>
<XDFCONSTANT uniqueid="0x2"><title>Limit</title><EMBEDDEDDATA mmedaddress="0x20" mmedelementsizebits="8" /><MATH equation="X"><VAR id="X" /></MATH></XDFCONSTANT>
</XDFFORMAT>
)";
}

// 64 bytes; the table's cells 2, 4, 6, 8 (1, 2, 3, 4 °C), the constant 50.
std::string originalBytes() {
    // The filling byte is the same in both files, so only the bytes that tunedBytes() overwrites
    // can differ. Cells lie row by row: 0x10 and 0x11 are the first row, 0x12 and 0x13 the second.
    std::string bytes(64, '\x01');
    bytes[0x10] = 2;
    bytes[0x11] = 4;
    bytes[0x12] = 6;
    bytes[0x13] = 8;
    bytes[0x20] = 50;
    return bytes;
}

// The table's second cell up by 2 °C, its third down by 1 °C, and a byte
// at 0x30 that no item covers.
std::string tunedBytes() {
    // Starting from the original keeps the differences to exactly three bytes: 0x11 goes from 4 to
    // 8 (2,0 to 4,0 °C), 0x12 from 6 to 4 (3,0 to 2,0 °C) and 0x30 from 1 to 7. The constant at
    // 0x20 stays 50, so one of the two items is unchanged.
    std::string bytes = originalBytes();
    bytes[0x11] = 8;
    bytes[0x12] = 4;
    bytes[0x30] = 7;
    return bytes;
}

// A model fixture that already holds the definition on disk. The member's initializer uses the
// base's folder, which works because a base is constructed before the members of the derived
// struct.
struct Compared : ModelFixture {
    std::string definition = folder.write("test.xdf", definitionText());

    void chooseDefinition(const std::string& path) {
        act([&](kvarnol::WindowModel& model) { model.chooseDefinition(path); });
    }

    // The order of roles matters: the upper file gives the values left of the arrow, the lower one
    // those right of it. These bytes hold no EDC marker, so neither scan finds an identification,
    // yet the files are compared all the same.
    void scanBoth(const std::string& original, const std::string& tuned) {
        choose(Panel::Upper, Edc);
        scanPath(Panel::Upper, folder.write("original.bin", original));
        choose(Panel::Lower, Edc);
        scanPath(Panel::Lower, folder.write("tuned.bin", tuned));
    }
};

TEST(WindowModelMaps, TheStripListsTheChangedMapsAndWhatTheOtherBytesAre) {
    Compared run;
    // Nothing has been done with the model yet, so this view is taken from the model directly.
    EXPECT_EQ(run.model().takeView().strip.maps.summary,
              "Definice map: žádná – vyberte soubor XDF");
    run.chooseDefinition(run.definition);
    EXPECT_EQ(run.view().strip.maps.summary, "Definice map: test.xdf (2 položek)");
    run.scanBoth(originalBytes(), tunedBytes());

    // Of the three differing bytes, 0x11 and 0x12 lie in the table, which makes one changed item
    // of two with 2 of 4 cells changed. Byte 0x30 belongs to no item and is counted as the one
    // unknown byte outside the maps.
    const kvarnol::MapsView maps = run.view().strip.maps;
    EXPECT_EQ(maps.summary, "Změněné mapy (test.xdf): 1 z 2");
    ASSERT_EQ(maps.changed.size(), 1u);
    EXPECT_EQ(maps.changed[0].title, "Teplota");
    EXPECT_EQ(maps.changed[0].cells, "2 z 4");
    // The largest change is chosen by size: +2,0 in the second cell outweighs −1,0 in the third.
    // The one decimal comes from the definition, the comma from the window's number format.
    EXPECT_EQ(maps.changed[0].largest, "2,0 → 4,0 °C");
    EXPECT_EQ(maps.outside, "Mimo mapy: neznámé: 1 bajt");
    EXPECT_EQ(maps.note, "");
}

// The grid of the tuned file's values with the original's where they
// differ, and the change as a shade: the largest rise 1, a fall below 0,
// an equal cell 0.
TEST(WindowModelMaps, AChosenMapShowsItsGrid) {
    Compared run;
    run.chooseDefinition(run.definition);
    run.scanBoth(originalBytes(), tunedBytes());
    // The list has a single row here, so index 0 is the table.
    run.act([](kvarnol::WindowModel& model) { model.openMap(0); });

    const WindowView view = run.view();
    ASSERT_TRUE(view.map);
    const kvarnol::MapGrid& grid = *view.map;
    EXPECT_EQ(grid.title, "Teplota");
    EXPECT_EQ(grid.units, "°C");
    EXPECT_EQ(grid.columns, (Strings{"1000", "2000"}));
    EXPECT_EQ(grid.rows, (Strings{"10", "20"}));
    EXPECT_EQ(grid.columnsCaption, "1/min");
    EXPECT_EQ(grid.rowsCaption, "%");
    // Cells are addressed by row, then column. An unchanged cell leaves its original text empty,
    // so the grid shows a second value only where the files differ.
    EXPECT_EQ(grid.cell(0, 0).tuned, "1,0");
    EXPECT_EQ(grid.cell(0, 0).original, "");
    EXPECT_EQ(grid.cell(0, 0).shade, 0);
    EXPECT_EQ(grid.cell(0, 1).tuned, "4,0");
    EXPECT_EQ(grid.cell(0, 1).original, "2,0");
    EXPECT_EQ(grid.cell(0, 1).shade, 1);
    EXPECT_EQ(grid.cell(1, 0).tuned, "2,0");
    EXPECT_EQ(grid.cell(1, 0).original, "3,0");
    // The shade is the cell's change divided by the largest change of the map in either direction:
    // −1,0 / 2,0 = −0.5, and +2,0 / 2,0 = 1 for the cell above. Both are exact in binary, so
    // comparing without a tolerance works.
    EXPECT_EQ(grid.cell(1, 0).shade, -0.5);
    // The legend is symmetric: its lower end mirrors the largest change of 2,0 although the
    // deepest fall in this map is only 1,0. The text uses the minus sign character, not a hyphen.
    EXPECT_EQ(grid.legendFall, "−2,0 °C");
    EXPECT_EQ(grid.legendRise, "+2,0 °C");
    EXPECT_GT(view.mapRevision, 0u);

    // A new scan: the files compared are no longer the panels', the map goes.
    run.scanPath(Panel::Lower, run.folder.write("again.bin", originalBytes()));
    // The lower file now equals the upper one, so the strip reports no changed maps, which is a
    // different text from the one for no chosen definition.
    EXPECT_FALSE(run.view().map);
    EXPECT_EQ(run.view().strip.maps.summary, "Změněné mapy: žádné");
}

// Chosen after the files were compared, a definition names their maps at
// once; one that cannot be read leaves the one chosen before.
TEST(WindowModelMaps, ADefinitionChosenLaterServesAtOnceAndABrokenOneChangesNothing) {
    Compared run;
    run.scanBoth(originalBytes(), tunedBytes());
    EXPECT_EQ(run.view().strip.maps.summary, "Definice map: žádná – vyberte soubor XDF");
    // No scan follows the choice: the comparison already made is enough for the maps to be named.
    run.chooseDefinition(run.definition);
    EXPECT_EQ(run.view().strip.maps.summary, "Změněné mapy (test.xdf): 1 z 2");

    // The two failures differ in kind: the first file opens but its elements are never closed, the
    // second does not exist.
    run.chooseDefinition(run.folder.write("broken.xdf", "<XDFFORMAT><XDFTABLE>"));
    run.chooseDefinition(run.folder.path("missing.xdf"));
    const Strings errors = run.errors();
    ASSERT_EQ(errors.size(), 2u);
    // A parse error carries the file's name and the place in it. Only the start is compared, as
    // the column and the reason depend on the parser.
    EXPECT_TRUE(errors[0].starts_with("broken.xdf: line 1, column ")) << errors[0];
    EXPECT_EQ(errors[1], "File not found.");
    // The summary still names test.xdf, so a failed choice replaced neither the definition nor the
    // list made from it.
    EXPECT_EQ(run.view().strip.maps.summary, "Změněné mapy (test.xdf): 1 z 2");
}

// Most items outside the files: the definition is of another software.
TEST(WindowModelMaps, ADefinitionOfAnotherSoftwareIsSaidNotToFit) {
    Compared run;
    run.chooseDefinition(run.definition);
    // Sixteen bytes end at offset 0x0F, before the table at 0x10 and the constant at 0x20, so both
    // items lie outside. Every byte differs and none is in an item, hence 16 of 16.
    run.scanBoth(std::string(16, '\x01'), std::string(16, '\x02'));
    EXPECT_EQ(run.view().strip.maps.misfit,
              "Definice k souborům zřejmě nepatří: 2 z 2 položek leží mimo soubory; 16 z 16 "
              "rozdílných bajtů neleží v žádné její položce.");
    EXPECT_EQ(run.view().strip.maps.note, "");
    EXPECT_EQ(run.view().strip.maps.remark, "");
    EXPECT_EQ(run.view().strip.maps.outside, "Mimo mapy: neznámé: 16 bajtů");
}

TEST(WindowModelMaps, EachSignOfADefinitionOfOtherFilesIsSaid) {
    using Kind = kvarnol::Misfit::Kind;
    // Each kind fills only the fields its clause uses: count and of for sizes and shares, named
    // and carried for part numbers. The rest keep their defaults.
    const std::vector<kvarnol::Misfit> misfits = {
        {.kind = Kind::RegionSize, .count = 65536, .of = 1048576},
        {.kind = Kind::NamedNumber, .named = "8D0907551M", .carried = "8S0907404L"},
        {.kind = Kind::ValuesOutOfRange, .count = 11, .of = 12},
        {.kind = Kind::AxesDecreasing, .count = 3, .of = 4},
    };
    // The clauses follow the order of the vector, joined by semicolons behind one shared opening
    // and closed by one full stop.
    EXPECT_EQ(kvarnol::misfitText(misfits),
              "Definice k souborům zřejmě nepatří: popisuje soubor o 65536 bajtů, soubory mají "
              "1048576 bajtů; uvádí 8D0907551M, soubory nesou 8S0907404L; hodnoty 11 z 12 "
              "změněných položek jsou mimo jejich rozsah; osy 3 z 4 změněných tabulek nejsou "
              "rostoucí.");
    // Without misfits there is no opening either; the text is empty.
    EXPECT_EQ(kvarnol::misfitText({}), "");
}

// The list has a row for each item, however often the definition holds it,
// values written with the decimals that show their change, and no unit
// where the definition writes "-".
TEST(WindowModelMaps, TheListShowsEachItemOnceWithItsChangeReadable) {
    // Each change keeps a pointer to its item. A deque leaves existing elements in place when it
    // grows at the end; a vector could move them and leave the earlier pointers dangling.
    std::deque<kvarnol::maps::MapItem> items;
    kvarnol::maps::MapChanges changes;
    // Adds an item and its change together, as a row of four cells with one changed, so an index
    // in changes.items is also the item's index in the deque.
    const auto add = [&](const std::string& title, const std::string& equation,
                         const std::string& units, int decimals, kvarnol::ByteRange place,
                         double before, double after) {
        kvarnol::maps::MapItem& item = items.emplace_back();
        item.title = title;
        item.equation = equation;
        item.units = units;
        item.decimals = decimals;
        kvarnol::maps::ItemChange change;
        change.item = &item;
        change.place = place;
        change.rows = 1;
        change.columns = 4;
        change.cells = 4;
        change.cellsChanged = 1;
        change.largest = kvarnol::maps::CellChange{1, 1, {}, {}, before, after};
        changes.items.push_back(change);
    };
    add("Load axis", "0.023438 * X", "%", 2, {1, 8}, 9.75, 19.5);
    // Same title and same bytes as the item before, but another equation: this one gets no row of
    // its own and is mentioned in the first one's tip.
    add("Load axis", "0.023440 * X", "%", 2, {1, 8}, 9.7508, 19.5016);
    add("Pressure", "X", "hPa", 1, {9, 16}, 80.25, 65.25);
    // With its single declared decimal both values would read 1,0, so the list has to widen them
    // to four decimals for the change to be visible.
    add("Factor", "X", "-", 1, {17, 24}, 1.0001, 1.0002);
    // A table whose axis alone changed: the axis's largest change.
    kvarnol::maps::MapItem& table = items.emplace_back();
    table.title = "Ignition";
    kvarnol::maps::TableAxes axes;
    axes.x.units = "ot/min";
    // The axes are copied here, so the units must be set before this line.
    table.axes = std::make_shared<const kvarnol::maps::TableAxes>(axes);
    kvarnol::maps::ItemChange axisOnly;
    axisOnly.item = &table;
    axisOnly.place = {25, 40};
    axisOnly.axesChanged = {"x"};
    axisOnly.largestAxisChange = {"x", 3, 800, 1000};
    changes.items.push_back(axisOnly);
    changes.itemCount = 5;
    const kvarnol::MapsView view = kvarnol::changedMapsOf("test.xdf", changes, {}, {});
    // Five changes give four rows, because the two load axes share one.
    ASSERT_EQ(view.changed.size(), 4u);
    EXPECT_EQ(view.changed[3].largest, "osa x: 800 → 1000 ot/min");
    EXPECT_EQ(view.changed[0].title, "Load axis");
    EXPECT_EQ(view.changed[0].tip,
              "Load axis\nTytéž bajty i jako „Load axis“, rovnice 0.023440 * X");
    EXPECT_EQ(view.changed[1].largest, "80,25 → 65,25 hPa");
    EXPECT_EQ(view.changed[2].largest, "1,0001 → 1,0002");
    // A row refers to its change by index in changes.items, not by row number: Factor is the third
    // row but the fourth change, as the merged load axis takes up index 1.
    EXPECT_EQ(view.changed[2].item, 3u);
}

// The real pairs: the changed items are the definition's whose bytes
// differ, and in the ME7 pair every other differing byte is a stored
// checksum value.
struct RealPair {
    const char* name;
    const char* definition;
    const char* original;
    const char* tuned;
    const char* summary;
    const char* outside;
    // Only the start of the list, in order: the boost pair has 70 changed maps and names three.
    Strings firstTitles;
    friend void PrintTo(const RealPair& pair, std::ostream* out) { *out << pair.name; }
};

class RealPairs : public testing::TestWithParam<RealPair> {};

TEST_P(RealPairs, NameTheMapsTheTunedFileChanged) {
    const RealPair& pair = GetParam();
    // Each macro introduces the variable named by its first argument, which the actions below
    // capture.
    REAL_FIRMWARE_OR_SKIP(definition, pair.definition);
    REAL_FIRMWARE_OR_SKIP(original, pair.original);
    REAL_FIRMWARE_OR_SKIP(tuned, pair.tuned);
    ModelFixture run;
    // One action at a time: the model is idle between them.
    run.act([&](kvarnol::WindowModel& model) { model.chooseDefinition(definition); });
    // Loads both files in one action instead of a scan per panel; the callback has nothing to do
    // here.
    run.act(
        [&](kvarnol::WindowModel& model) { model.openFiles(original, tuned, [](const auto&) {}); });
    const kvarnol::MapsView maps = run.view().strip.maps;
    EXPECT_EQ(maps.summary, pair.summary);
    EXPECT_EQ(maps.outside, pair.outside);
    EXPECT_EQ(maps.misfit, "");
    EXPECT_EQ(maps.note, "");
    Strings titles;
    // Bounded by both lists: if fewer maps are found than expected, the comparison below fails and
    // prints both lists instead of reading past the end.
    for (std::size_t i = 0; i < pair.firstTitles.size() && i < maps.changed.size(); ++i)
        titles.push_back(maps.changed[i].title);
    EXPECT_EQ(titles, pair.firstTitles);
}

// Where the outside text is empty, the differing bytes all lie in items; the first gearbox pair's
// checksum is itself an item of its definition. The names become part of the test names, so they
// must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Real, RealPairs,
                         testing::Values(RealPair{"Me7KfzwAxis",
                                                  "me7/8D0907551M.xdf",
                                                  "me7/8D0907551M-0002.bin",
                                                  "me7/8D0907551M-0002-16bit-kfzw.bin",
                                                  "Změněné mapy (8D0907551M.xdf): 9 z 476",
                                                  "Mimo mapy: kontrolní součty: 22 bajtů",
                                                  {"16 bit KFZW load axis patch #1",
                                                   "16 bit KFZW load axis patch #2"}},
                                         RealPair{"Me7Boost",
                                                  "me7/8D0907551M.xdf",
                                                  "me7/8D0907551M-0002.bin",
                                                  "me7/8D0907551M-0002-map-5120.bin",
                                                  "Změněné mapy (8D0907551M.xdf): 70 z 476",
                                                  "Mimo mapy: kontrolní součty: 50 bajtů",
                                                  {"SLD04LDUB", "SPU08LDUB", "KVLAD"}},
                                         RealPair{"GearboxConstantAndChecksum",
                                                  "gearbox/GS20.xdf",
                                                  "gearbox/GS20-base.bin",
                                                  "gearbox/GS20-mod1-corrected.bin",
                                                  "Změněné mapy (GS20.xdf): 2 z 828",
                                                  "",
                                                  {"SYS: Checksum3", "KOMBI: Show gear in \"S\""}},
                                         RealPair{"GearboxTwoConstants",
                                                  "gearbox/GS20.xdf",
                                                  "gearbox/GS20-base.bin",
                                                  "gearbox/GS20-mod2.bin",
                                                  "Změněné mapy (GS20.xdf): 2 z 828",
                                                  "",
                                                  {"KOMBI: Show gear in \"S\"",
                                                   "TCC: Condition1 Vehicle Speed threshold"}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
