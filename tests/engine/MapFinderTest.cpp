#include "engine/MapFinder.h"

#include "RealFirmware.h"
#include "engine/MemoryInput.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// One inline table of 3 × 4 cells, its counts first.
const std::vector<std::uint8_t> table = {3,  4,  10, 20, 30, 1,  2,  3,  4,  50, 52,
                                         54, 56, 48, 51, 53, 55, 47, 49, 52, 76};
constexpr std::size_t countsBeforeCells = 9;

// A file larger than any flash, read in windows: each table is found once,
// at its place, also where it stands across the boundary of two windows or
// at the file's very end.
TEST(MapFinder, FindsEachTableOfALargeFileOnceWhereverItsWindowsMeet) {
    constexpr std::size_t mebibyte = 1024 * 1024;
    std::vector<std::uint8_t> file(9 * mebibyte + 100, 0xFF);
    // A window is 4 MiB and the next begins 64 KiB before its end.
    const std::size_t step = 4 * mebibyte - 64 * 1024;
    // The boundary of the second window lies 16 bytes into it: the tables
    // about it straddle the windows' overlap or sit right at its edge.
    const std::vector<std::size_t> places = {
        0x1000,       step - 10,           step + 14,
        2 * step - 4, 2 * step + 4 * 1024, file.size() - table.size()};
    for (const std::size_t place : places)
        std::copy(table.begin(), table.end(), file.begin() + static_cast<std::ptrdiff_t>(place));
    kvarnol::MemoryInput input(file);
    const std::vector<kvarnol::FoundMap> found = kvarnol::findMapsInFile(input);
    std::vector<std::size_t> firstCells;
    for (const kvarnol::FoundMap& map : found)
        firstCells.push_back(map.firstCell);
    std::vector<std::size_t> expected;
    for (const std::size_t place : places)
        expected.push_back(place + countsBeforeCells);
    EXPECT_EQ(firstCells, expected);
    for (const kvarnol::FoundMap& map : found) {
        EXPECT_EQ(map.rows, 3u);
        ASSERT_TRUE(map.rowAxis);
        EXPECT_EQ(map.rowAxis->firstValue + 7, map.firstCell);
    }
}

// A file no larger than a flash is read whole and found as its bytes are.
TEST(MapFinder, ReadsASmallFileWhole) {
    std::vector<std::uint8_t> file(4096, 0xFF);
    std::copy(table.begin(), table.end(), file.begin() + 0x400);
    kvarnol::MemoryInput input(file);
    EXPECT_EQ(kvarnol::findMapsInFile(input), kvarnol::findMaps(file));
    EXPECT_EQ(kvarnol::findMaps(file).size(), 1u);
}

// The code's tables found on a second thread beside the inline ones are
// the maps of one thread, byte for byte, in images of both layouts of the
// code's calls.
TEST(MapFinder, TwoThreadsFindWhatOneThreadFinds) {
    REAL_FIRMWARE_OR_SKIP(image, "me7/8D0907551M-0002.bin");
    for (const char* name : {"me7/8D0907551M-0002.bin", "me7-more/022906032CS.bin",
                             "me7/8D0907551M-0002-map-5120-16bit-kfzw.bin"}) {
        const auto bytes = realfirmware::readBytes(*imageFolder / name);
        ASSERT_GT(bytes.size(), 256u * 1024) << name << ": large enough for two threads";
        const auto found = kvarnol::findMaps(bytes);
        EXPECT_FALSE(found.empty()) << name;
        EXPECT_EQ(found, kvarnol::findMapsOnOneThread(bytes)) << name;
    }
}

} // namespace
