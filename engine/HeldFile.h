#pragma once

#include "engine/AlignedBuffer.h"
#include "engine/FileLayer.h"
#include "engine/Me7Checksums.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace kvarnol {

// A small file kept in memory as it is read, so that one reading serves
// everything that wants its bytes: the scan, its windows and numbers, the
// comparison and the check of its checksums. Each byte is read from the
// file once, strictly forward; a byte asked for again comes from memory.
// Its buffer is a spare one, handed back when the file is done with, so a
// folder of files costs no new memory per file.
class HeldFile final : public InputFile {
public:
    // The largest file held: the largest ME7 image, which the check of its
    // checksums needs whole.
    static constexpr std::int64_t largestSize = largestMe7ImageSize;
    // Whether a file of `size` bytes is held, not streamed.
    static bool holds(std::int64_t size) { return size >= 1 && size <= largestSize; }

    // `file` had `size` bytes, at most `capacity`, when it was opened. A
    // buffer larger than largestSize is the file's own, not a spare one.
    HeldFile(InputFile& file, std::int64_t size, std::int64_t capacity = largestSize);
    ~HeldFile() override;
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    // The file's bytes from the 0-based `offset` on, `length` of them and no
    // more than the size: read from the file up to their end where they are
    // not held yet, the bytes before them included. Fewer only when the file
    // has become shorter than it was.
    std::span<const std::uint8_t> bytes(std::int64_t offset, std::size_t length);

    // Every byte of the file; those not held yet are read. A file that has
    // become shorter raises IoError ("Read beyond end of file").
    std::span<const std::uint8_t> whole();

    // The file's size as it is now.
    std::int64_t size() override { return file_.size(); }
    // Copied from bytes(): nothing past the size the file had when it was opened.
    std::size_t readAt(std::int64_t offset, std::span<std::uint8_t> buffer) override;
    void close() override { file_.close(); }

private:
    void readUpTo(std::int64_t end);

    InputFile& file_;
    std::int64_t size_;
    std::int64_t held_ = 0; // bytes read from the file so far, from its first one
    AlignedBuffer buffer_;
    bool bufferIsSpare_; // taken from the spare ones, to be handed back
};

} // namespace kvarnol
