#pragma once

#include <cstdint>

namespace kvarnol {

// A stretch of a file's bytes: its first and last byte, both included, as
// 1-based positions, the way every position the engine reports counts
// (Match, FileDifference, the checksum reports, the text and JSON of
// kvarnol-id). Code that works on 0-based offsets into bytes held in
// memory (an ME7 image, a map definition's cells) makes a range with
// fromOffsets and reads it back with firstOffset and lastOffset, so that
// the one step between the two counts stays in this header.
struct ByteRange {
    std::int64_t first;
    std::int64_t last;

    // The range from the byte at 0-based `firstOffset` to the one at
    // `lastOffset`.
    static constexpr ByteRange fromOffsets(std::int64_t firstOffset, std::int64_t lastOffset) {
        return {firstOffset + 1, lastOffset + 1};
    }

    constexpr std::int64_t firstOffset() const { return first - 1; }
    constexpr std::int64_t lastOffset() const { return last - 1; }
    constexpr std::int64_t length() const { return last - first + 1; }

    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

} // namespace kvarnol
