#pragma once

#include "FileDifference.h"
#include "FileLayer.h"

#include <cstdint>
#include <memory>
#include <new>
#include <span>

namespace kvarnol {

class BlockScan;

// The system copies a file's bytes fastest into a buffer that starts on a
// page of memory.
inline constexpr std::align_val_t pageAlignment{4096};

struct FreeAligned {
    void operator()(std::uint8_t* buffer) const { ::operator delete[](buffer, pageAlignment); }
};

// A buffer of comparisonBlockSize bytes.
using BlockBuffer = std::unique_ptr<std::uint8_t[], FreeAligned>;
BlockBuffer newBlockBuffer();

// One of the two files that compareFiles compares: read a block at a time
// from its first byte, each block handed to the file's scan while it needs
// more. Every failure is a ComparedFileError that names the file.
class ComparedInput {
public:
    ComparedInput(InputFile& file, std::int64_t size, BlockScan* scan, ComparedFile which)
        : file_(file), size_(size), scan_(scan), which_(which) {}

    // Whether the file is read on at the 0-based `offset`: the comparison
    // needs every byte before `comparedEnd`, the scan may need more.
    bool wantsBlockAt(std::int64_t offset, std::int64_t comparedEnd) const;

    // The file's bytes from the 0-based `offset` on, read into `buffer`: a
    // block of them or as many as the file has left.
    std::span<const std::uint8_t> readBlock(std::int64_t offset, std::span<std::uint8_t> buffer);

    // A file that has grown or shrunk while it was read was not compared as
    // it is: IoError ("File changed while being read").
    void requireSizeUnchanged();

private:
    bool scanNeedsMore() const;

    InputFile& file_;
    std::int64_t size_;
    BlockScan* scan_;
    ComparedFile which_;
};

} // namespace kvarnol
