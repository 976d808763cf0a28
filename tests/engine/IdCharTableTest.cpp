/*
 * Pins down which bytes identificationText keeps, by comparing its result for single bytes and
 * whole ranges with the exact text expected, and last by counting what survives of all 256 byte
 * values.
 */
#include "engine/IdCharTable.h"

#include <gtest/gtest.h>

namespace {

std::string textOf(std::vector<std::uint8_t> bytes) {
    return kvarnol::identificationText(bytes);
}

std::vector<std::uint8_t> range(std::uint8_t first, std::uint8_t last) {
    std::vector<std::uint8_t> bytes;
    // An int counter, as a std::uint8_t would wrap from 0xFF to 0 and range(0x00, 0xFF) would
    // never end.
    for (int byte = first; byte <= last; ++byte)
        bytes.push_back(static_cast<std::uint8_t>(byte));
    return bytes;
}

TEST(IdCharTable, KeepsDigitsCapitalsAndAFewSigns) {
    EXPECT_EQ(textOf(range(0x30, 0x39)), "0123456789");
    EXPECT_EQ(textOf(range(0x41, 0x5A)), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(textOf({0x20, 0x28, 0x2C, 0x2D, 0x2E, 0x2F}), " (,-./");
}

TEST(IdCharTable, Oddities) {
    EXPECT_EQ(textOf({0x40}), "_");      // not "@"
    EXPECT_EQ(textOf({0x5F, 0x29}), ""); // "_" and ")" themselves are dropped
    EXPECT_EQ(textOf({0x6C}), "l");      // the one lower-case letter kept
    EXPECT_EQ(textOf(range(0x61, 0x6B)), "");
    EXPECT_EQ(textOf(range(0x6D, 0x7A)), "");
    EXPECT_EQ(textOf({0x0D, 0x0A}), ""); // an identification never spans two lines
    EXPECT_EQ(textOf(range(0x00, 0x1F)), "");
    EXPECT_EQ(textOf(range(0x7F, 0xFF)), "");
}

TEST(IdCharTable, EveryEntryIsKeptOnceAndNothingElse) {
    // Each byte value goes in once, so a table entry that yields no character, or a byte kept
    // without an entry, shifts the length.
    EXPECT_EQ(textOf(range(0x00, 0xFF)).size(), kvarnol::IdCharTable.size());
}

} // namespace
