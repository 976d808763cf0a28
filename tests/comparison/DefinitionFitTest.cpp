/*
 * Checks which misfits misfitsOf reports between a map definition and a pair of compared files.
 * The first test builds a Setting in which everything fits, lets each case spoil or vary one
 * aspect of it and compares the kinds reported. The second reads real definitions and images, runs
 * the full pair comparison over them and expects misfits only where the definition belongs to
 * another unit.
 */
#include "comparison/DefinitionFit.h"
#include "comparison/PairComparison.h"

#include "RealFirmware.h"
#include "maps/XdfReader.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

using kvarnol::Misfit;
using kvarnol::PlaceKind;
using Kind = kvarnol::Misfit::Kind;
namespace maps = kvarnol::maps;

// Keeps order and repeats, so a comparison with an expected list also fails on a misfit told twice
// or in another order.
std::vector<Kind> kindsOf(const std::vector<Misfit>& misfits) {
    std::vector<Kind> kinds;
    for (const Misfit& misfit : misfits)
        kinds.push_back(misfit.kind);
    return kinds;
}

// A definition, the changes of two 1 MiB files over it and what is known
// of the files: each case changes one of them.
struct Case {
    std::string name;
    // Setting is defined further down; naming it with struct declares it here, and a reference
    // needs no more than that.
    std::function<void(struct Setting&)> change;
    std::vector<Kind> expected;
};

// The constructor makes a pair that fits its definition, and a case then changes the public fields
// directly. The figures are set by hand, not computed from file bytes, so a case that changes one
// has to keep the related ones in step.
struct Setting {
    maps::MapDefinition definition;
    maps::MapChanges changes;
    // Runs parallel to changes.uncovered: the entry at an index says what the range at that index
    // is, and nullopt that nothing is known of it.
    std::vector<std::optional<PlaceKind>> uncoveredWhat;
    kvarnol::ComparedPair pair;
    // A deque, because adding at its end leaves the earlier items where they are; a growing vector
    // would move them and leave the pointers in changes dangling. A copied Setting would still
    // point into the items of its source.
    std::deque<maps::MapItem> items; // the changes point here

    Setting() {
        definition.title = "8D0907551M";
        definition.regionSize = 0x100000;
        // Makes the notPlaced cases easy to read as shares: 60 of 100 items expects
        // ItemsOutsideFiles, 6 of 100 expects nothing.
        changes.itemCount = 100;
        pair = {.originalSize = 0x100000, .tunedSize = 0x100000, .differingBytes = 40};
        pair.originalNumbers.part = "8D0907551M";
        pair.tunedNumbers.part = "8D0907551M";
        pair.originalNumbers.software = "1037360857";
        // 30 bytes in items, 10 stored checksums no item covers.
        changes.uncovered = {{0x7A867, 0x7A876}};
        uncoveredWhat = {PlaceKind::Checksum};
        for (int i = 0; i < 4; ++i)
            addChangedTable(false, false);
    }

    // Adds one changed item with the two signs given as flags. They are set directly, so the range
    // of 0 to 100 is not checked against any value here.
    void addChangedTable(bool outsideRange, bool axisDecreases) {
        maps::MapItem& item = items.emplace_back();
        item.title = "KF" + std::to_string(items.size());
        item.range = maps::ValueRange{0, 100};
        item.axes = std::make_shared<const maps::TableAxes>();
        maps::ItemChange change;
        change.item = &item;
        change.cellsChanged = 4;
        change.outsideRange = outsideRange;
        change.axisDecreases = axisDecreases;
        changes.items.push_back(change);
    }

    // Replaces the changed items by count new ones, the first outsideRange and the first
    // axisDecreasing of them flagged. With 3, 0, 4 the items at 0, 1 and 2 are out of range and
    // the one at 3 is not. The two groups both start at the first item, so they overlap when both
    // are above zero. The old items stay in the deque, unused, and the titles count on from them.
    void setChangedTables(int outsideRange, int axisDecreasing, int count) {
        changes.items.clear();
        for (int i = 0; i < count; ++i)
            addChangedTable(i < outsideRange, i < axisDecreasing);
    }
};

// Several signs come with a near miss that must stay silent: three of four items out of range is
// told, two of four is not, and neither is two of two, which is too few to judge by.
TEST(DefinitionFit, EachSignIsToldOnlyWherePlain) {
    const std::vector<Case> cases = {
        {"a fitting definition", [](Setting&) {}, {}},
        {"a region of another size",
         [](Setting& s) { s.definition.regionSize = 0x10000; },
         {Kind::RegionSize}},
        {"a region of the tuned file's size",
         [](Setting& s) {
             // The original stays at 0x100000 bytes, so this region equals the size of only one of
             // the two files, and that is enough.
             s.pair.tunedSize = 0x80000;
             s.definition.regionSize = 0x80000;
         },
         {}},
        {"another part number named",
         [](Setting& s) { s.definition.title = "8S0907404L MED17"; },
         {Kind::NamedNumber}},
        {"the part number written otherwise",
         [](Setting& s) { s.definition.title = "8d0907551m_original"; },
         {}},
        {"another software number in the description",
         [](Setting& s) { s.definition.description = "SW 1037369999"; },
         {Kind::NamedNumber}},
        {"a number of a kind the files do not carry",
         [](Setting& s) {
             // The original still has its software number, but with no part number on either side
             // there is nothing to hold the named one against.
             s.pair.originalNumbers.part.reset();
             s.pair.tunedNumbers.part.reset();
             s.definition.title = "4Z7907551R";
         },
         {}},
        {"no number named", [](Setting& s) { s.definition.title = "GS20_7552700"; }, {}},
        {"most items outside the files",
         [](Setting& s) { s.changes.notPlaced.resize(60); },
         {Kind::ItemsOutsideFiles}},
        {"a few items outside the files", [](Setting& s) { s.changes.notPlaced.resize(6); }, {}},
        {"most differing bytes in no item",
         [](Setting& s) {
             // Counting both ends, this range has 0x20010 - 0x20001 + 1 = 16 bytes, more than half
             // of the 30 set below. It gets no kind, unlike the checksum range before it.
             s.changes.uncovered.push_back({0x20001, 0x20010});
             s.uncoveredWhat.push_back(std::nullopt);
             s.pair.differingBytes = 30;
         },
         {Kind::BytesOutsideItems}},
        {"checksum bytes alone outside the items",
         [](Setting& s) { s.pair.differingBytes = 12; },
         {}},
        {"nearly every changed item out of its range",
         [](Setting& s) { s.setChangedTables(3, 0, 4); },
         {Kind::ValuesOutOfRange}},
        {"half of them out of range", [](Setting& s) { s.setChangedTables(2, 0, 4); }, {}},
        {"too few changed items to tell", [](Setting& s) { s.setChangedTables(2, 0, 2); }, {}},
        {"nearly every changed table's axis falling",
         [](Setting& s) { s.setChangedTables(0, 4, 4); },
         {Kind::AxesDecreasing}},
    };
    for (const Case& test : cases) {
        // A new Setting for each case keeps one case's change from reaching the next.
        Setting setting;
        test.change(setting);
        EXPECT_EQ(kindsOf(kvarnol::misfitsOf(setting.definition, setting.changes,
                                             setting.uncoveredWhat, setting.pair)),
                  test.expected)
            << test.name;
    }
}

// Real pairs over their own definitions fit; over another unit's
// definition they are told not to, and why.
TEST(DefinitionFit, RealPairsFitTheirOwnDefinitionsAndNoOther) {
    REAL_FIRMWARE_OR_SKIP(folder, ".");
    struct RealCase {
        const char* original;
        const char* tuned;
        const char* definition;
        std::vector<Kind> expected;
    };
    // The last two rows cross the units, an ME7 pair over the gearbox definition and a gearbox
    // pair over the ME7 one. Their kinds have to stand in the order in which they are reported.
    const std::vector<RealCase> cases = {
        {"me7/8D0907551M-0002.bin", "me7/8D0907551M-0002-map-5120.bin", "me7/8D0907551M.xdf", {}},
        {"me7/8D0907551M-0002.bin",
         "me7/8D0907551M-0002-map-5120-b.bin",
         "me7/8D0907551M-16bit-kfzw.xdf",
         {}},
        {"me7/8D0907551M-0002.bin", "me7/8D0907551M-0002-16bit-kfzw.bin", "me7/8D0907551M.xdf", {}},
        {"me7/8D0907551M-0002.bin",
         "me7/8D0907551M-0002-map-5120-16bit-kfzw.bin",
         "me7/8D0907551M-16bit-kfzw.xdf",
         {}},
        {"gearbox/GS20-base.bin", "gearbox/GS20-mod1.bin", "gearbox/GS20.xdf", {}},
        {"gearbox/GS20-base.bin", "gearbox/GS20-mod2.bin", "gearbox/GS20.xdf", {}},
        {"me7/8D0907551M-0002.bin",
         "me7/8D0907551M-0002-map-5120.bin",
         "gearbox/GS20.xdf",
         {Kind::RegionSize, Kind::BytesOutsideItems}},
        {"gearbox/GS20-base.bin",
         "gearbox/GS20-mod2.bin",
         "me7/8D0907551M.xdf",
         {Kind::RegionSize, Kind::ItemsOutsideFiles}},
    };
    kvarnol::SystemFileSystem files;
    for (const RealCase& test : cases) {
        const auto definition = maps::readXdfFile((folder / test.definition).string());
        // The definition is passed by address; declared before the reading, it is destroyed after
        // it.
        const auto reading = kvarnol::readAndComparePair(files, (folder / test.original).string(),
                                                         (folder / test.tuned).string(),
                                                         kvarnol::controlUnitTypes, &definition);
        // Both are dereferenced below, so a pair that could not be compared ends the test here,
        // and the remaining rows are not run.
        ASSERT_TRUE(reading.comparison && reading.comparison->maps) << test.tuned;
        EXPECT_EQ(kindsOf(reading.comparison->maps->misfits), test.expected)
            << test.tuned << " over " << test.definition;
    }
}

} // namespace
