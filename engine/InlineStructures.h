#pragma once

#include "engine/InlineMarks.h"
#include "engine/InlineStructure.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kvarnol {

// Every reading of the bytes at an offset as an inline table or a bare
// axis (InlineStructure.h), two-byte values in one byte order: counts of
// one byte or of two (at an even offset, its axes then of two bytes too),
// each axis of one byte or two where the counts are of one, cells of one
// byte or two; an axis strictly increasing, unsigned or, of two bytes, as
// two's complement; the cells within the image. A table of one dimension
// and a bare axis have at least three values, an axis as wide as the
// count; a table of two dimensions at least two rows and two columns.
//
// The scan goes through the image in windows, marking 64 bytes at a time
// (InlineMarks.h) which bytes could be counts and which values rise, so
// that most offsets are passed over by their marks alone and an axis is
// told rising by them.
class InlineStructureScan {
public:
    static constexpr unsigned fewestValues = 2;
    static constexpr unsigned fewestCurveValues = 3;
    static constexpr unsigned mostValues = 32;

    InlineStructureScan(std::span<const std::uint8_t> image, ByteOrder order);

    // For each byte order, how many even offsets of the image, so far as
    // scanned, hold a count of two bytes (3 to 32) followed by as many
    // rising two-byte values in that order: what tells the image's order.
    std::size_t axesInOrder(ByteOrder order) const {
        return order == ByteOrder::littleEndian ? littleAxes_ : bigAxes_;
    }

    // The first offset from `at` on where a structure may begin, by its
    // counts and its first axis; the image's size where none does.
    std::size_t nextPossible(std::size_t at);

    // Appends every structure whose first count stands at `at`, an offset
    // that nextPossible gave; those that differ in their cells' width alone
    // one right after the other.
    void collect(std::size_t at, std::vector<InlineStructure>& out) const;

private:
    void cover(std::size_t at);
    void markChunksFrom(std::size_t first);
    void countAxesIn(std::size_t chunk);
    unsigned wordOrZero(std::size_t at, ByteOrder order) const;
    bool risesInOrder(std::size_t at, std::size_t steps, ByteOrder order) const;
    bool firstAxisRises(std::size_t at) const;
    bool risesAt(std::size_t at, std::size_t steps) const;
    bool wordsRiseAt(std::size_t at, std::size_t steps, bool asSigned) const;
    std::optional<InlineAxis> axisAt(std::size_t at, std::size_t count, int width) const;

    void collectOneDimensional(std::size_t at, int countBytes,
                               std::vector<InlineStructure>& out) const;
    void collectTwoDimensional(std::size_t at, int countBytes,
                               std::vector<InlineStructure>& out) const;
    void collectTablesOf(InlineStructure structure, std::vector<InlineStructure>& out) const;

    std::span<const std::uint8_t> image_;
    ImageValues values_;
    MarkChunk mark_;
    MarkChunks markChunks_;
    // The window: its first offset, a multiple of 64, and the marks of its
    // chunks and of those its structures' axes reach into.
    std::size_t windowStart_;
    std::vector<ChunkMarks> marks_;
    std::size_t littleAxes_ = 0;
    std::size_t bigAxes_ = 0;
};

} // namespace kvarnol
