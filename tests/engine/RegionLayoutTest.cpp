/*
 * Checks the cell size, byte order and row length that proposeLayout derives from raw bytes. One
 * generator makes a smooth table whose layout is known beforehand, the other makes random bytes
 * that follow none. A single test runs both kinds, and some very short inputs, through the
 * function and compares whole RegionLayout values.
 */
#include "engine/RegionLayout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using kvarnol::ByteOrder;
using kvarnol::RegionLayout;

// A table of `rows` × `columns` cells that rise along each row and a little
// from row to row, as calibration tables do.
std::vector<std::uint8_t> table(int rows, int columns, int cellBytes, ByteOrder order) {
    std::vector<std::uint8_t> bytes;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            // For 6 rows of 8 columns the largest value is 1000 + 7 * 300 + 5 * 7 = 3135, or
            // 0x0C3F, so it fits in a 16-bit cell.
            const int value = 1000 + column * 300 + row * 7;
            if (cellBytes == 1) {
                // Byte cells ignore `order`. With 5 rows of 12 the last cell is 20 + 99 + 4 = 123,
                // so none wraps around and breaks the rise.
                bytes.push_back(static_cast<std::uint8_t>(20 + column * 9 + row));
            } else if (order == ByteOrder::littleEndian) {
                bytes.insert(bytes.end(), {static_cast<std::uint8_t>(value & 0xFF),
                                           static_cast<std::uint8_t>(value >> 8)});
            } else {
                bytes.insert(bytes.end(), {static_cast<std::uint8_t>(value >> 8),
                                           static_cast<std::uint8_t>(value & 0xFF)});
            }
        }
    return bytes;
}

std::vector<std::uint8_t> noise(std::size_t size) {
    // The fixed seed gives the same bytes on each run.
    std::mt19937 random(7);
    std::vector<std::uint8_t> bytes(size);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}

TEST(RegionLayout, ProposesTheCellsAndRowsTheBytesFollow) {
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        RegionLayout expected;
    };
    // The last three cases expect the same fallback: single bytes in rows of 16.
    const std::vector<Case> cases = {
        {"16-bit words, low byte first",
         table(6, 8, 2, ByteOrder::littleEndian),
         {2, ByteOrder::littleEndian, 8}},
        {"16-bit words, high byte first",
         table(6, 8, 2, ByteOrder::bigEndian),
         {2, ByteOrder::bigEndian, 8}},
        {"bytes in rows of 12",
         table(5, 12, 1, ByteOrder::littleEndian),
         {1, ByteOrder::littleEndian, 12}},
        {"no pattern", noise(200), {1, ByteOrder::littleEndian, 16}},
        {"too few bytes to tell", {1, 2, 3}, {1, ByteOrder::littleEndian, 16}},
        {"nothing", {}, {1, ByteOrder::littleEndian, 16}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(kvarnol::proposeLayout(test.bytes), test.expected) << test.name;
}

} // namespace
