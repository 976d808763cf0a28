// The inline tables found in real images, without their definitions,
// measured against the tables that the ME7 definition places; and on every
// real image there is, ME7 or not, the maps found are maps at all.

#include "DefinedTables.h"

#include "RealFirmware.h"
#include "engine/InlineTables.h"
#include "engine/Kernels.h"
#include "maps/XdfReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace {

using definedtables::Layout;

TEST(InlineTablesOfRealImages, FindTheMe7DefinitionsInlineTablesAndLittleElse) {
    REAL_FIRMWARE_OR_SKIP(image, "me7/8D0907551M-0002.bin");
    const auto tables = definedtables::tablesOf(
        kvarnol::maps::readXdfFile((*imageFolder / "me7/8D0907551M.xdf").string()));
    const auto found = kvarnol::findInlineTables(realfirmware::readBytes(image));
    const auto score = definedtables::score(found, tables, {Layout::inline2d, Layout::inline1d});
    ASSERT_EQ(score.defined, 59);
    // At least 95 % of the definition's inline tables, each at its first
    // cell with its rows, columns and cell size.
    EXPECT_GE(score.foundExactly, 57);
    // Of the maps found where the definition places a table, at least 95 %
    // are that table: none shifted, cut, or swallowing several.
    EXPECT_GE(score.overlappingExact * 100, score.foundOverlapping * 95)
        << score.overlappingExact << " of " << score.foundOverlapping;
}

// A map's axes: strictly increasing values, the last axis' last value right
// before the cells or one filler byte before them.
void expectInlineAxes(const kvarnol::FoundMap& map, std::size_t imageSize) {
    ASSERT_TRUE(map.columnAxis);
    EXPECT_EQ(map.columnAxis->count, map.columns);
    const std::size_t axisEnd =
        map.columnAxis->firstValue + map.columnAxis->count * map.columnAxis->valueBytes;
    EXPECT_TRUE(axisEnd == map.firstCell || axisEnd + 1 == map.firstCell);
    if (map.rows > 1) {
        ASSERT_TRUE(map.rowAxis);
        EXPECT_EQ(map.rowAxis->count, map.rows);
        EXPECT_LT(map.rowAxis->firstValue, map.columnAxis->firstValue);
    } else {
        EXPECT_FALSE(map.rowAxis);
    }
    EXPECT_LT(map.lastByte(), imageSize);
    EXPECT_EQ(map.foundBy, kvarnol::FoundBy::inlineAxes);
}

std::vector<std::filesystem::path> realImagesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> images;
    for (const char* kind : {"me7", "me7-more", "edc17", "med17", "gearbox"})
        for (const auto& entry : std::filesystem::directory_iterator(folder / kind))
            if (entry.path().extension() == ".bin")
                images.push_back(entry.path());
    return images;
}

TEST(InlineTablesOfRealImages, AreSortedApartAndWholeInEveryRealImage) {
    REAL_FIRMWARE_OR_SKIP(folder, ".");
    const auto images = realImagesIn(folder);
    ASSERT_GT(images.size(), 50u);
    for (const auto& path : images) {
        SCOPED_TRACE(path.filename().string());
        const auto bytes = realfirmware::readBytes(path);
        const auto found = kvarnol::findInlineTables(bytes);
        for (std::size_t i = 0; i < found.size(); ++i) {
            expectInlineAxes(found[i], bytes.size());
            if (i > 0) {
                EXPECT_GT(found[i].firstCell, found[i - 1].lastByte());
            }
        }
    }
}

// Each way of this processor (Kernels.h) marks with its own registers or
// byte by byte: the same tables, to the byte, in every real image, of
// either byte order and of any size.
TEST(InlineTablesOfRealImages, AreTheSameWithThePlainMarks) {
    REAL_FIRMWARE_OR_SKIP(folder, ".");
    const auto ways = kvarnol::kernelsOfThisProcessor();
    if (ways.size() == 1)
        GTEST_SKIP() << "this processor marks byte by byte anyway";
    for (const auto& path : realImagesIn(folder)) {
        SCOPED_TRACE(path.filename().string());
        const auto bytes = realfirmware::readBytes(path);
        ASSERT_TRUE(kvarnol::useKernels("plain"));
        const auto foundPlainly = kvarnol::findInlineTables(bytes);
        for (const auto way : std::span(ways).subspan(1)) {
            ASSERT_TRUE(kvarnol::useKernels(way));
            const auto found = kvarnol::findInlineTables(bytes);
            EXPECT_TRUE(found == foundPlainly)
                << way << ": " << found.size() << " maps, plainly " << foundPlainly.size();
        }
    }
    kvarnol::useKernels(ways.back());
}

} // namespace
