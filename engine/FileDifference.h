#pragma once

#include "engine/ByteRange.h"
#include "engine/FileLayer.h"
#include "engine/IoError.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <stop_token>
#include <string_view>
#include <vector>

namespace kvarnol {

class BlockScan;

// Where two files differ, byte by byte. The bytes of the longer file past
// the shorter one's end count as differing and end the last range.
struct FileDifference {
    // Ranges beyond these are counted, not kept, so that memory stays small
    // (64 KiB) however different the files are.
    static constexpr std::size_t mostRangesKept = 4096;

    std::int64_t originalSize = 0;
    std::int64_t tunedSize = 0;
    std::int64_t differingBytes = 0;
    std::int64_t rangeCount = 0; // every range, kept or not
    // The maximal runs of differing bytes, the first mostRangesKept of
    // them, in file order.
    std::vector<ByteRange> ranges;

    bool identical() const { return differingBytes == 0; }
    bool rangesCut() const { return rangeCount > static_cast<std::int64_t>(ranges.size()); }
};

enum class ComparedFile { Original, Tuned };

// An IoError of one of the two files compared, and which of them it was.
class ComparedFileError : public IoError {
public:
    ComparedFileError(const IoError& error, ComparedFile file) : IoError(error), file_(file) {}
    ComparedFile file() const { return file_; }

private:
    ComparedFile file_;
};

// Runs `step` on one of the two files compared; its IoError is raised as a
// ComparedFileError that names the file.
template <typename Step> auto onComparedFile(ComparedFile file, Step&& step) {
    try {
        return step();
    } catch (const IoError& error) {
        throw ComparedFileError(error, file);
    }
}

// The offset of the first byte where `a` and `b`, of the same length,
// differ, or their length when none does. Compares 128 bytes a round in the
// widest vector registers that the processor has, as findLeadPair does
// (Kernels.h tells another way to take), and 32 bytes in four words of 64
// bits on other processors. On blocks just read, AVX2 takes a quarter of
// the time of the words.
std::size_t firstDifference(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

// Each way firstDifference can go on this processor, the plain one first,
// so that the tests check every one of them.
struct DifferenceSearch {
    std::string_view name;
    std::size_t (*find)(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);
};
std::vector<DifferenceSearch> differenceSearchesOfThisProcessor();

// Both files are read in blocks of this size.
constexpr std::size_t comparisonBlockSize = 256 * 1024;

// Compares `original` and `tuned`, which had `originalSize` and `tunedSize`
// bytes when they were opened, byte by byte in one reading of each, from
// their first byte. The same reading serves a scan of either file:
// `originalScan` and `tunedScan`, when given, are handed each file's bytes
// for as long as they need them, so that a file is read once for its
// identification and the comparison. A file given as a HeldFile is read
// into what it holds, and is there whole for the check of its checksums
// afterwards (HeldFile::whole).
// The tuned file is read and scanned on a thread of its own (ReadAhead.h),
// so `tunedScan`'s listener is asked from there.
// Every failure to read raises ComparedFileError, also a file that a read
// finds shorter than its size ("Read beyond end of file") and a file whose
// size is another at the end ("File changed while being read"), the
// failure in the earlier block when both files fail; a scan's listener, or
// or a stop requested of `stop`, ends the reading with ScanStopped before the next
// block.
FileDifference compareFiles(InputFile& original, std::int64_t originalSize, InputFile& tuned,
                            std::int64_t tunedSize, BlockScan* originalScan = nullptr,
                            BlockScan* tunedScan = nullptr, std::stop_token stop = {});

} // namespace kvarnol
