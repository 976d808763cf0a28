#pragma once

#include "engine/FoundMap.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace kvarnol {

// How the bytes of a changed region that no found table explains are best
// shown as a grid: cells of one or two bytes in a byte order, `columns` of
// them to a row. The user may change each.
struct RegionLayout {
    int cellBytes = 1;
    ByteOrder order = ByteOrder::littleEndian;
    std::size_t columns = 16;

    friend bool operator==(const RegionLayout&, const RegionLayout&) = default;
};

// A layout read off the bytes themselves: two-byte cells where one byte of
// each pair changes far less from cell to cell than the other (the high
// byte of numbers that change smoothly), the byte order that puts that
// byte high; and as many columns as the period after which the cells
// repeat most nearly (a table's rows resemble each other), else 16.
RegionLayout proposeLayout(std::span<const std::uint8_t> bytes);

} // namespace kvarnol
