#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kvarnol {

// A calibration table found in an image by its structure alone, with no
// map definition: where its cells lie, how many rows and columns they
// form, how wide a cell is, and where its axes stand. Every place is a
// 0-based offset into the image's bytes.

enum class ByteOrder { littleEndian, bigEndian };

// The unsigned number stored in the `bytes` bytes (one or two) at `at`.
inline std::int64_t storedNumber(const std::uint8_t* at, int bytes, ByteOrder order) {
    if (bytes == 1)
        return at[0];
    return order == ByteOrder::littleEndian ? at[0] | (at[1] << 8) : (at[0] << 8) | at[1];
}

// An axis: `count` strictly increasing values of `valueBytes` bytes each,
// the first at `firstValue`.
struct FoundAxis {
    std::size_t firstValue = 0;
    std::size_t count = 0;
    int valueBytes = 1;

    friend bool operator==(const FoundAxis&, const FoundAxis&) = default;
};

// How a table was found: by its axes and cells standing together after
// their counts, or through the program's code naming the table and axes
// that stand apart.
enum class FoundBy { inlineAxes, codeReference };

// The cells are stored row after row, `columns` cells to a row; a table of
// one dimension has one row. `columnAxis` gives the value of each column
// (its `count` is `columns`), `rowAxis` that of each row (`rows`); a table
// of one dimension has no row axis.
struct FoundMap {
    std::size_t firstCell = 0;
    std::size_t rows = 1;
    std::size_t columns = 1;
    int cellBytes = 1;
    ByteOrder order = ByteOrder::littleEndian;
    std::optional<FoundAxis> columnAxis;
    std::optional<FoundAxis> rowAxis;
    FoundBy foundBy = FoundBy::inlineAxes;

    std::size_t cellCount() const { return rows * columns; }
    // The offset of the table's last cell's last byte.
    std::size_t lastByte() const { return firstCell + cellCount() * cellBytes - 1; }

    friend bool operator==(const FoundMap&, const FoundMap&) = default;
};

} // namespace kvarnol
