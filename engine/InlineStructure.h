#pragma once

#include "engine/FoundMap.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace kvarnol {

// One way the bytes at an offset of an image can be read as a table that
// carries its axes inline, as Bosch's ME7 units keep them: a count per
// axis, each axis' strictly increasing values, then the cells row after
// row; or a bare axis, a count and its values alone, as the shared axes of
// the tables that stand apart are kept. Every field of two bytes stands at
// an even offset, after one filler byte where the field before it ends odd.

// The values of an image, one or two bytes wide, two-byte ones in an order.
class ImageValues {
public:
    ImageValues(std::span<const std::uint8_t> image, ByteOrder order)
        : image_(image), order_(order) {}

    std::size_t size() const { return image_.size(); }
    std::uint8_t byte(std::size_t at) const { return image_[at]; }
    ByteOrder order() const { return order_; }

    unsigned word(std::size_t at) const {
        const unsigned first = image_[at];
        const unsigned second = image_[at + 1];
        return order_ == ByteOrder::littleEndian ? first | second << 8 : first << 8 | second;
    }
    // A value of `width` bytes at `at`, as unsigned or as two's complement.
    int value(std::size_t at, int width, bool isSigned) const {
        if (width == 1)
            return image_[at];
        const int word16 = static_cast<int>(word(at));
        return isSigned && word16 >= 0x8000 ? word16 - 0x10000 : word16;
    }

private:
    std::span<const std::uint8_t> image_;
    ByteOrder order_;
};

struct InlineAxis {
    std::size_t firstValue = 0;
    std::size_t count = 0;
    int valueBytes = 1;
    bool isSigned = false; // its two-byte values increase as two's complement, crossing zero

    std::size_t end() const { return firstValue + count * valueBytes; }

    friend bool operator==(const InlineAxis&, const InlineAxis&) = default;
};

struct InlineStructure {
    std::size_t header = 0; // the first count
    int countBytes = 1;
    // For a table of two dimensions its rows (the count that stands first)
    // and columns; for one of one dimension a row; for a bare axis none.
    std::size_t rows = 0;
    std::size_t columns = 0;
    InlineAxis first;  // the row axis, or the only axis
    InlineAxis second; // the column axis of a table of two dimensions
    std::size_t firstCell = 0;
    int cellBytes = 1;
    ByteOrder order = ByteOrder::littleEndian;

    bool isBareAxis() const { return rows == 0; }
    bool isTwoDimensional() const { return rows > 1; }
    // The axis that stands last, before the cells.
    const InlineAxis& lastAxis() const { return isTwoDimensional() ? second : first; }
    std::size_t cellCount() const { return rows * columns; }
    // One past the last byte: the last cell's, or a bare axis' last value's.
    std::size_t end() const {
        return isBareAxis() ? first.end() : firstCell + cellCount() * cellBytes;
    }
};

} // namespace kvarnol
