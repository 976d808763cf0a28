#pragma once

#include "engine/AlignedBuffer.h"
#include "engine/FileLayer.h"

#include <cstdint>
#include <span>

namespace kvarnol {

// The block a reading reads at a time: large enough to keep system calls
// rare, small enough to stay in cache while it is examined.
inline constexpr std::int64_t forwardBlockSize = 256 * 1024;

// Reads a file strictly forward through one buffer of a fixed size, so
// memory stays the same whatever the file's size. It reads no further than
// the size the file had when it was opened. The buffer is handed on to the
// next reader when this one is done.
class ForwardReader {
public:
    ForwardReader(InputFile& file, std::int64_t size);
    ~ForwardReader();
    ForwardReader(const ForwardReader&) = delete;
    ForwardReader& operator=(const ForwardReader&) = delete;

    // The bytes from the current position on that are already buffered,
    // reading the next block when none are. Empty only at the end, or when
    // the file has become shorter than it was.
    std::span<const std::uint8_t> buffered();
    void consume(std::size_t count);

private:
    void fill();

    InputFile& file_;
    std::int64_t size_;
    std::int64_t position_ = 0; // bytes consumed so far
    AlignedBuffer buffer_;
    std::size_t begin_ = 0; // next unconsumed byte in buffer_
    std::size_t end_ = 0;   // end of the valid bytes in buffer_
};

} // namespace kvarnol
