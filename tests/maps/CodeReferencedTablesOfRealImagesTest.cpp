// The tables found through the code of real, public ME7 images beside the
// checkout (../shared/real-firmware; its README.md says what each holds),
// measured against the map definitions of their software. Skipped where
// the folder is absent.

#include "DefinedTables.h"

#include "RealFirmware.h"
#include "engine/CodeReferencedTables.h"
#include "maps/XdfReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using definedtables::Layout;
using kvarnol::FoundMap;

std::vector<std::filesystem::path> imagesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> images;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".bin")
            images.push_back(entry.path());
    std::sort(images.begin(), images.end());
    return images;
}

// Of the definition's tables whose axes stand apart, at least half must
// be found with their exact first cell, rows, columns and cell width (43
// of the 51 of 8D0907551M.xdf are), and of the maps found that overlap
// any table the definition places, at least 95 % must be one exactly.
// The tables missed are read through offsets the code computes, picked
// by an index or looked up at places no axis lookup gives. The one map
// found that is not exact is a table 8D0907551M.xdf places six bytes
// before where the code reads it; the definition for the 16-bit ignition
// axis has two such more, curves it places two bytes after their first
// value.
TEST(CodeReferencedTablesOfRealImages, FindsTheTablesOfTheDefinitionsWhoseAxesStandApart) {
    struct Case {
        const char* image;
        const char* definition;
        int sharedAxisTables;
        int exactPercent;
    };
    for (const Case& known :
         {Case{"me7/8D0907551M-0002.bin", "me7/8D0907551M.xdf", 51, 95},
          Case{"me7/8D0907551M-0002-16bit-kfzw.bin", "me7/8D0907551M-16bit-kfzw.xdf", 53, 90}}) {
        SCOPED_TRACE(known.image);
        REAL_FIRMWARE_OR_SKIP(image, known.image);
        const auto tables = definedtables::tablesOf(
            kvarnol::maps::readXdfFile((*imageFolder / known.definition).string()));
        const auto maps = kvarnol::findCodeReferencedTables(realfirmware::readBytes(image));
        const auto score = definedtables::score(maps, tables, {Layout::shared2d});
        RecordProperty(std::string(known.image) + " shared-axis tables found exactly",
                       std::to_string(score.foundExactly) + " of " + std::to_string(score.defined));
        RecordProperty(std::string(known.image) + " overlapping maps exact",
                       std::to_string(score.overlappingExact) + " of " +
                           std::to_string(score.foundOverlapping));
        EXPECT_EQ(score.defined, known.sharedAxisTables);
        EXPECT_GE(score.foundExactly, 40) << "of " << score.defined;
        EXPECT_GE(score.overlappingExact * 100, score.foundOverlapping * known.exactPercent)
            << score.overlappingExact << " of " << score.foundOverlapping;
    }
}

// Every map found lies in the image, after the one before it and apart
// from it, with the axes its rows and columns follow.
void expectMapsStandApart(const std::vector<FoundMap>& maps, std::size_t imageSize) {
    for (std::size_t i = 0; i < maps.size(); ++i) {
        const FoundMap& map = maps[i];
        SCOPED_TRACE(map.firstCell);
        EXPECT_EQ(map.foundBy, kvarnol::FoundBy::codeReference);
        EXPECT_LT(map.lastByte(), imageSize);
        ASSERT_TRUE(map.columnAxis.has_value());
        EXPECT_EQ(map.columnAxis->count, map.columns);
        EXPECT_EQ(map.rowAxis ? map.rowAxis->count : 1, map.rows);
        if (i > 0) {
            EXPECT_GT(map.firstCell, maps[i - 1].lastByte());
        }
    }
}

// The images of many softwares and units (ME7.1, ME7.1.1, ME7.5, ME7.3):
// each has its lookups of tables found, the most of them, never two maps
// on the same bytes (an axis or a cell width taken wrongly would show so).
TEST(CodeReferencedTablesOfRealImages, FindsTablesStandingApartInEveryMe7Image) {
    REAL_FIRMWARE_OR_SKIP(folder, "");
    std::vector<std::filesystem::path> images = imagesIn(folder / "me7-more");
    const auto more = imagesIn(folder / "me7");
    images.insert(images.end(), more.begin(), more.end());
    ASSERT_EQ(images.size(), 49u);
    for (const auto& path : images) {
        SCOPED_TRACE(path.filename().string());
        const auto bytes = realfirmware::readBytes(path);
        const auto maps = kvarnol::findCodeReferencedTables(bytes);
        EXPECT_GE(maps.size(), 150u);
        const auto twoAxes = std::count_if(maps.begin(), maps.end(),
                                           [](const FoundMap& map) { return map.rows > 1; });
        EXPECT_GE(twoAxes, 50);
        expectMapsStandApart(maps, bytes.size());
    }
}

// The files of other units (an EDC17, a MED17, a gearbox controller) and
// text have no ME7 code: nothing is found, and nothing is read past them.
TEST(CodeReferencedTablesOfRealImages, FindsNothingInFilesOfOtherUnits) {
    REAL_FIRMWARE_OR_SKIP(folder, "");
    for (const char* name :
         {"edc17/EDC17CP42.bin", "med17/8S0907404L-0001.bin", "gearbox/GS20-base.bin",
          "gearbox/GS20-mod2.bin", "gearbox/GS20.xdf", "me7/8D0907551M.xdf"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(
            kvarnol::findCodeReferencedTables(realfirmware::readBytes(folder / name)).empty());
    }
}

} // namespace
