#pragma once

#include "engine/FileLayer.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kvarnol {

// The block of a file that a scan is examining, and the open file for the
// bytes around it: what the scan and its number reader see of the file,
// whoever reads it (scanFile's ForwardReader, or compareFiles).
class BlockAtHand {
public:
    BlockAtHand(InputFile& file, std::int64_t size) : file_(file), size_(size) {}

    // The size the file had when it was opened: no byte beyond it is read.
    std::int64_t size() const { return size_; }

    // The block now at hand: the file's bytes from the 0-based `begin` on.
    void set(std::span<const std::uint8_t> block, std::int64_t begin) {
        block_ = block;
        begin_ = begin;
    }

    // The file's bytes from the 0-based `begin` up to but not including
    // `end`, both within the size: from the block when it holds them, else
    // read again from the same open file into `spare`. A file that has
    // become shorter meanwhile raises IoError ("Read beyond end of file").
    std::span<const std::uint8_t> bytesAt(std::int64_t begin, std::int64_t end,
                                          std::vector<std::uint8_t>& spare) const;

private:
    InputFile& file_;
    std::int64_t size_;
    std::span<const std::uint8_t> block_;
    std::int64_t begin_ = 0; // 0-based position of block_'s first byte
};

} // namespace kvarnol
