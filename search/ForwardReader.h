#pragma once

#include "FileLayer.h"

#include <cstdint>
#include <memory>
#include <span>

namespace kvarnol {

// Reads a file strictly forward through one fixed buffer, so memory stays
// the same whatever the file's size. It reads no further than the size the
// file had when it was opened.
class ForwardReader {
public:
    ForwardReader(InputFile& file, std::int64_t size);

    // Number of bytes consumed so far: the 1-based position of the byte read last.
    std::int64_t position() const { return position_; }
    std::int64_t size() const { return size_; }
    bool atEnd() const { return position_ == size_; }

    // The bytes from the current position on that are already buffered,
    // reading the next block when none are. Empty only at the end, or when
    // the file has become shorter than it was.
    std::span<const std::uint8_t> buffered();
    void consume(std::size_t count);

    // Reads one byte; fails with "Read beyond end of file" past the end.
    std::uint8_t readByte();

    void rewind();

private:
    void fill();

    InputFile& file_;
    std::int64_t size_;
    std::int64_t position_ = 0;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t begin_ = 0; // next unconsumed byte in buffer_
    std::size_t end_ = 0;   // end of the valid bytes in buffer_
};

} // namespace kvarnol
