#pragma once

#include "engine/AlignedBuffer.h"
#include "engine/FileDifference.h"
#include "engine/FileLayer.h"
#include "engine/HeldFile.h"

#include <cstdint>
#include <span>

namespace kvarnol {

class BlockScan;

// A buffer of comparisonBlockSize bytes.
using BlockBuffer = AlignedBuffer;
BlockBuffer newBlockBuffer();

// One of the two files that compareFiles compares: read a block at a time
// from its first byte, each block handed to the file's scan while it needs
// more. A HeldFile's blocks are read into what it holds and are parts of
// it, so that its bytes are there for the check of its checksums after the
// comparison. Every failure is a ComparedFileError that names the file.
class ComparedInput {
public:
    ComparedInput(InputFile& file, std::int64_t size, BlockScan* scan, ComparedFile which)
        : file_(file), held_(dynamic_cast<HeldFile*>(&file)), size_(size), scan_(scan),
          which_(which) {}

    // Whether the file is read on at the 0-based `offset`: the comparison
    // needs every byte before `comparedEnd`, the scan may need more.
    bool wantsBlockAt(std::int64_t offset, std::int64_t comparedEnd) const;

    // The file's bytes from the 0-based `offset` on, read into `buffer` (or
    // into the held file): a block of them or as many as the file has left.
    std::span<const std::uint8_t> readBlock(std::int64_t offset, std::span<std::uint8_t> buffer);

    // A file that has grown or shrunk while it was read was not compared as
    // it is: IoError ("File changed while being read").
    void requireSizeUnchanged();

private:
    bool scanNeedsMore() const;
    // Up to block.size() bytes from `offset` on: fewer only at the file's end.
    std::span<const std::uint8_t> readBytes(std::int64_t offset, std::span<std::uint8_t> block);

    InputFile& file_;
    HeldFile* held_; // the file, when it is held in memory
    std::int64_t size_;
    BlockScan* scan_;
    ComparedFile which_;
};

} // namespace kvarnol
