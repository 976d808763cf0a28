#pragma once

#include "FileLayer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace kvarnol {

class BlockPrefetch;

// Reads a file strictly forward a block at a time, so memory stays the same
// whatever the file's size. It reads no further than the size the file had
// when it was opened.
class ForwardReader {
public:
    enum class ReadAhead {
        No,
        // The next block is read on a second thread while this one is
        // examined: the copying of the bytes and their examination overlap.
        OnASecondThread,
    };

    ForwardReader(InputFile& file, std::int64_t size, ReadAhead readAhead = ReadAhead::No);
    ~ForwardReader();
    ForwardReader(const ForwardReader&) = delete;
    ForwardReader& operator=(const ForwardReader&) = delete;

    // Number of bytes consumed so far: the 1-based position of the byte read last.
    std::int64_t position() const { return position_; }
    bool atEnd() const { return position_ == size_; }

    // The bytes from the current position on that are already buffered,
    // reading the next block when none are. Empty only at the end, or when
    // the file has become shorter than it was. A failure to read raises
    // IoError here, when the bytes are wanted, and not before.
    std::span<const std::uint8_t> buffered();
    void consume(std::size_t count);

    // The file's bytes from the 0-based `begin` up to but not including
    // `end`, if the buffer still holds all of them.
    std::optional<std::span<const std::uint8_t>> bufferedRange(std::int64_t begin,
                                                               std::int64_t end) const;

private:
    void fill();
    std::size_t blockLengthAt(std::int64_t offset) const;

    InputFile& file_;
    std::int64_t size_;
    std::int64_t position_ = 0;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t begin_ = 0; // next unconsumed byte in buffer_
    std::size_t end_ = 0;   // end of the valid bytes in buffer_
    std::unique_ptr<BlockPrefetch> prefetch_;
};

} // namespace kvarnol
