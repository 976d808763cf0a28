#include "engine/FileDifference.h"
#include "engine/ComparedInput.h"
#include "engine/KernelSets.h"
#include "engine/Kernels.h"
#include "engine/ReadAhead.h"
#include "engine/Scan.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

namespace kvarnol {

namespace {

std::uint64_t wordAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + offset, sizeof word);
    return word;
}

std::size_t firstDifferencePlain(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    constexpr std::size_t word = sizeof(std::uint64_t);
    constexpr std::size_t round = 4 * word;
    std::size_t offset = 0;
    for (; offset + round <= a.size(); offset += round) {
        const std::uint64_t differing =
            (wordAt(a, offset) ^ wordAt(b, offset)) |
            (wordAt(a, offset + word) ^ wordAt(b, offset + word)) |
            (wordAt(a, offset + 2 * word) ^ wordAt(b, offset + 2 * word)) |
            (wordAt(a, offset + 3 * word) ^ wordAt(b, offset + 3 * word));
        if (differing != 0)
            break;
    }
    while (offset < a.size() && a[offset] == b[offset])
        ++offset;
    return offset;
}

#if defined(__x86_64__)

template <std::size_t (*kernel)(const std::uint8_t*, const std::uint8_t*, std::size_t)>
std::size_t firstDifferenceIn(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    return kernel(a.data(), b.data(), a.size());
}

#endif

} // namespace

std::vector<DifferenceSearch> differenceSearchesOfThisProcessor() {
    return searchesOfThisProcessor<DifferenceSearch>({
        firstDifferencePlain,
#if defined(__x86_64__)
            firstDifferenceIn<firstDifferenceSse2>, firstDifferenceIn<firstDifferenceAvx2>,
            firstDifferenceIn<firstDifferenceAvx512>,
#endif
    });
}

std::size_t firstDifference(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    static const auto searches = differenceSearchesOfThisProcessor();
    return searches[kernelsInUse()].find(a, b);
}

namespace {

// Gathers the runs of differing bytes in file order; a run that begins
// right after the one before it continues that range.
class RangeTally {
public:
    void add(std::int64_t first, std::int64_t last) {
        difference_.differingBytes += last - first + 1;
        if (open_ && open_->last + 1 == first) {
            open_->last = last;
            return;
        }
        close();
        open_ = ByteRange{first, last};
    }

    FileDifference finish(std::int64_t originalSize, std::int64_t tunedSize) {
        close();
        difference_.originalSize = originalSize;
        difference_.tunedSize = tunedSize;
        return std::move(difference_);
    }

private:
    void close() {
        if (!open_)
            return;
        ++difference_.rangeCount;
        if (difference_.ranges.size() < FileDifference::mostRangesKept)
            difference_.ranges.push_back(*open_);
        open_.reset();
    }

    FileDifference difference_;
    std::optional<ByteRange> open_; // the last range, which the next run may continue
};

// The runs of differing bytes of two blocks of the same length, whose first
// bytes are at the 1-based `position` of both files.
void compareBlocks(std::span<const std::uint8_t> original, std::span<const std::uint8_t> tuned,
                   std::int64_t position, RangeTally& tally) {
    std::size_t offset = 0;
    for (;;) {
        offset += firstDifference(original.subspan(offset), tuned.subspan(offset));
        if (offset == original.size())
            return;
        // A tuned file differs from its original in short runs: byte by byte.
        std::size_t end = offset + 1;
        while (end < original.size() && original[end] != tuned[end])
            ++end;
        tally.add(position + static_cast<std::int64_t>(offset),
                  position + static_cast<std::int64_t>(end) - 1);
        offset = end;
    }
}

} // namespace

FileDifference compareFiles(InputFile& original, std::int64_t originalSize, InputFile& tuned,
                            std::int64_t tunedSize, BlockScan* originalScan, BlockScan* tunedScan,
                            std::stop_token stop) {
    const std::int64_t common = std::min(originalSize, tunedSize);
    const std::int64_t longer = std::max(originalSize, tunedSize);
    ComparedInput originalInput(original, originalSize, originalScan, ComparedFile::Original);
    ComparedInput tunedInput(tuned, tunedSize, tunedScan, ComparedFile::Tuned);
    ReadAhead tunedBlocks(tunedInput, common);
    const BlockBuffer buffer = newBlockBuffer();
    RangeTally tally;
    // Past the shorter file's end only a scan of the longer file wants its bytes.
    for (std::int64_t offset = 0; originalInput.wantsBlockAt(offset, common);
         offset += static_cast<std::int64_t>(comparisonBlockSize)) {
        if (stop.stop_requested())
            throw ScanStopped();
        const auto originalBytes =
            originalInput.readBlock(offset, {buffer.get(), comparisonBlockSize});
        if (offset >= common)
            continue;
        const auto tunedBytes = tunedBlocks.nextBlock();
        const std::size_t both = std::min(originalBytes.size(), tunedBytes.size());
        compareBlocks(originalBytes.first(both), tunedBytes.first(both), offset + 1, tally);
        tunedBlocks.releaseBlock();
    }
    if (common < longer)
        tally.add(common + 1, longer);
    originalInput.requireSizeUnchanged();
    tunedBlocks.finish();
    return tally.finish(originalSize, tunedSize);
}

} // namespace kvarnol
