#pragma once

#include "engine/InlineStructure.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kvarnol {

// Every reading of the bytes at an offset as an inline table or a bare
// axis (InlineStructure.h), two-byte values in one byte order: counts of
// one byte or of two (at an even offset, its axes then of two bytes too),
// each axis of one byte or two where the counts are of one, cells of one
// byte or two; an axis strictly increasing, unsigned or, of two bytes, as
// two's complement; the cells within the image. A table of one dimension
// has an axis as wide as its count. Most offsets are refused by their
// first byte or two.
class InlineStructureScan {
public:
    static constexpr unsigned fewestValues = 2;
    static constexpr unsigned mostValues = 32;

    InlineStructureScan(std::span<const std::uint8_t> image, ByteOrder order)
        : image_(image), values_(image, order) {}

    // Appends every structure whose first count stands at `at`.
    void collect(std::size_t at, std::vector<InlineStructure>& out) const;

private:
    void collectOneDimensional(std::size_t at, int countBytes,
                               std::vector<InlineStructure>& out) const;
    void collectTwoDimensional(std::size_t at, int countBytes,
                               std::vector<InlineStructure>& out) const;
    void collectTablesOf(InlineStructure structure, std::vector<InlineStructure>& out) const;

    std::span<const std::uint8_t> image_;
    ImageValues values_;
};

} // namespace kvarnol
