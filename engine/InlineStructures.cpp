#include "engine/InlineStructures.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kvarnol {

namespace {

constexpr std::size_t nowhere = static_cast<std::size_t>(-1);
constexpr std::size_t chunkBytes = 64;
constexpr std::size_t windowChunks = 256;
constexpr std::size_t windowBytes = chunkBytes * windowChunks;
// Past a structure's first count, its axes end within this many bytes: two
// counts of two bytes, two axes of 32 two-byte values and a filler byte.
constexpr std::size_t axesReach = 4 + 2 * 64 + 1;
// The chunks marked besides the window's own: those the axes reach into,
// and two more for the marks that look a few bytes ahead.
constexpr std::size_t reachChunks = (axesReach + chunkBytes - 1) / chunkBytes + 2;

bool isCount(std::size_t value) {
    return value >= InlineStructureScan::fewestValues && value <= InlineStructureScan::mostValues;
}

// Where a field of `width` bytes that follows at `at` begins: there, or for
// a field of two bytes at an odd offset one filler byte (00 or FF) later;
// nowhere when another byte stands in the filler's place.
std::size_t fieldStart(std::span<const std::uint8_t> image, std::size_t at, int width) {
    if (width == 1 || at % 2 == 0)
        return at;
    if (at >= image.size() || (image[at] != 0x00 && image[at] != 0xFF))
        return nowhere;
    return at + 1;
}

std::uint64_t lowBits(std::size_t count) {
    return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

// Whether the `count` bits of `bits` from `from` on are all set.
bool allSet(std::uint64_t bits, std::size_t from, std::size_t count) {
    return ((bits >> from) & lowBits(count)) == lowBits(count);
}

std::uint64_t joined(std::uint32_t first, std::uint32_t second) {
    return first | static_cast<std::uint64_t>(second) << 32;
}

} // namespace

InlineStructureScan::InlineStructureScan(std::span<const std::uint8_t> image, ByteOrder order)
    : image_(image), values_(image, order), mark_(markingInUse()), markChunks_(chunkMarkingInUse()),
      windowStart_(nowhere), marks_(windowChunks + reachChunks) {}

// Marks the window's chunks from `first` on.
void InlineStructureScan::markChunksFrom(std::size_t first) {
    // Those whose bytes and the bytes after them are all in the image, at
    // once; then those at its end, whose bytes past it read as zeros, which
    // are no count and rise to nothing.
    const std::size_t whole = std::clamp<std::size_t>(
        (image_.size() - std::min(image_.size(), windowStart_ + marksReadAhead)) / chunkBytes,
        first, marks_.size());
    markChunks_(image_.data() + windowStart_ + first * chunkBytes, whole - first, values_.order(),
                marks_.data() + first);
    for (std::size_t chunk = whole; chunk < marks_.size(); ++chunk) {
        const std::size_t start = windowStart_ + chunk * chunkBytes;
        std::array<std::uint8_t, chunkBytes + marksReadAhead> tail{};
        if (start < image_.size())
            std::memcpy(tail.data(), image_.data() + start,
                        std::min(tail.size(), image_.size() - start));
        marks_[chunk] = mark_(tail.data(), values_.order());
    }
}

// Marks the window that holds `at`. The chunks past a window's end that
// its structures reach into are the next window's first: marked once.
void InlineStructureScan::cover(std::size_t at) {
    const std::size_t start = at / windowBytes * windowBytes;
    std::size_t marked = 0;
    if (windowStart_ != nowhere && start == windowStart_ + windowBytes) {
        std::copy(marks_.begin() + windowChunks, marks_.end(), marks_.begin());
        marked = marks_.size() - windowChunks;
    }
    windowStart_ = start;
    markChunksFrom(marked);
    // Most chunks hold no count of an axis in either order.
    for (std::size_t c = 0; c < windowChunks; ++c)
        if ((marks_[c].axisStarts | marks_[c].otherAxisCounts) != 0)
            countAxesIn(c);
}

// The axes of two-byte values that begin in the chunk, in each order: a
// count of 3 to 32, then as many rising unsigned values. In the scan's
// order the marks tell the rises; in the other, rare, the bytes do, those
// past the image's end read as zeros as the marks read them.
void InlineStructureScan::countAxesIn(std::size_t chunk) {
    const ChunkMarks& here = marks_[chunk];
    const std::size_t chunkStart = windowStart_ + chunk * chunkBytes;
    std::size_t inOrder = 0;
    std::size_t inOther = 0;
    const std::uint64_t rises = joined(here.wordRises, marks_[chunk + 1].wordRises);
    for (std::uint32_t counts = here.axisStarts; counts != 0; counts &= counts - 1) {
        const auto word = static_cast<std::size_t>(__builtin_ctz(counts));
        const std::size_t at = chunkStart + 2 * word;
        inOrder +=
            static_cast<std::size_t>(at + 1 < image_.size()) &
            static_cast<std::size_t>(allSet(rises, word + 1, wordOrZero(at, values_.order()) - 1));
    }
    const ByteOrder order = values_.order();
    const ByteOrder other =
        order == ByteOrder::littleEndian ? ByteOrder::bigEndian : ByteOrder::littleEndian;
    for (std::uint32_t counts = here.otherAxisCounts; counts != 0; counts &= counts - 1) {
        const std::size_t at = chunkStart + 2 * static_cast<std::size_t>(__builtin_ctz(counts));
        if (at + 1 < image_.size() && risesInOrder(at + 2, wordOrZero(at, other) - 1, other))
            ++inOther;
    }
    (order == ByteOrder::littleEndian ? littleAxes_ : bigAxes_) += inOrder;
    (other == ByteOrder::littleEndian ? littleAxes_ : bigAxes_) += inOther;
}

// The word at `at` in `order`, bytes past the image's end read as zeros.
unsigned InlineStructureScan::wordOrZero(std::size_t at, ByteOrder order) const {
    const unsigned first = at < image_.size() ? image_[at] : 0;
    const unsigned second = at + 1 < image_.size() ? image_[at + 1] : 0;
    return order == ByteOrder::littleEndian ? first | second << 8 : first << 8 | second;
}

// Whether the `steps` words from `at` on are each less than the next.
bool InlineStructureScan::risesInOrder(std::size_t at, std::size_t steps, ByteOrder order) const {
    unsigned previous = wordOrZero(at, order);
    for (std::size_t step = 1; step <= steps; ++step) {
        const unsigned next = wordOrZero(at + 2 * step, order);
        if (next <= previous)
            return false;
        previous = next;
    }
    return true;
}

std::size_t InlineStructureScan::nextPossible(std::size_t at) {
    while (at < image_.size()) {
        if (windowStart_ == nowhere || at < windowStart_ || at >= windowStart_ + windowBytes)
            cover(at);
        const std::size_t place = at - windowStart_;
        std::size_t chunk = place / chunkBytes;
        std::uint64_t bits = marks_[chunk].possible & ~lowBits(place % chunkBytes);
        for (;;) {
            for (; bits != 0; bits &= bits - 1) {
                const std::size_t offset = windowStart_ + chunk * chunkBytes +
                                           static_cast<std::size_t>(__builtin_ctzll(bits));
                if (offset >= image_.size())
                    return image_.size();
                if (firstAxisRises(offset))
                    return offset;
            }
            if (++chunk == windowChunks)
                break;
            bits = marks_[chunk].possible;
        }
        at = windowStart_ + windowBytes;
    }
    return image_.size();
}

// Whether the offset holds counts followed by a first axis that rises
// throughout and fits in the image: what every structure that collect
// finds has, told from the marks alone. Most offsets that the marks'
// first steps let through hold none, and are passed over here. The rises
// from the offset on are read from the marks once, and each way of
// reading it is a test of their bits.
bool InlineStructureScan::firstAxisRises(std::size_t at) const {
    if (at + 2 >= image_.size())
        return false;
    const std::size_t place = at - windowStart_;
    const ChunkMarks& here = marks_[place / chunkBytes];
    const ChunkMarks& next = marks_[place / chunkBytes + 1];
    // Bit i: whether the byte at `at` + i rises, for i up to 63.
    const std::size_t shift = place % chunkBytes;
    const std::uint64_t rises =
        shift == 0 ? here.rises : here.rises >> shift | next.rises << (chunkBytes - shift);
    const auto fits = [this](std::size_t from, std::size_t bytes) {
        return from + bytes <= image_.size();
    };
    const bool even = at % 2 == 0;
    // Bit i: whether the word at `at` + 2i rises, unsigned and as two's
    // complement, for i up to 32 at an even offset.
    const std::size_t word = place / 2 % 32;
    const std::uint64_t wordRises = joined(here.wordRises, next.wordRises) >> word;
    const std::uint64_t signedRises = joined(here.signedWordRises, next.signedWordRises) >> word;
    const auto wordsRise = [&](std::size_t from, std::size_t steps) {
        return allSet(wordRises, from, steps) || allSet(signedRises, from, steps);
    };
    const std::size_t count = image_[at];
    if (isCount(count)) {
        // A curve or a bare axis; a table of two dimensions, its first axis
        // of bytes or, at an even offset, of words.
        if (count >= fewestCurveValues && fits(at + 1, count) && allSet(rises, 1, count - 1))
            return true;
        if (isCount(image_[at + 1]) &&
            ((fits(at + 2, count) && allSet(rises, 2, count - 1)) ||
             (even && fits(at + 2, 2 * count) && wordsRise(1, count - 1))))
            return true;
    }
    if (!even)
        return false;
    const std::size_t wordCount = values_.word(at);
    if (!isCount(wordCount))
        return false;
    if (wordCount >= fewestCurveValues && fits(at + 2, 2 * wordCount) &&
        wordsRise(1, wordCount - 1))
        return true;
    return at + 3 < image_.size() && isCount(values_.word(at + 2)) && fits(at + 4, 2 * wordCount) &&
           wordsRise(2, wordCount - 1);
}

// Whether the `steps` bytes from `at` on are each less than the next.
bool InlineStructureScan::risesAt(std::size_t at, std::size_t steps) const {
    const std::size_t place = at - windowStart_;
    const std::size_t chunk = place / chunkBytes;
    const std::size_t shift = place % chunkBytes;
    std::uint64_t bits = marks_[chunk].rises >> shift;
    if (shift != 0)
        bits |= marks_[chunk + 1].rises << (chunkBytes - shift);
    return (bits & lowBits(steps)) == lowBits(steps);
}

// Whether the `steps` words from the even `at` on are each less than the
// next.
bool InlineStructureScan::wordsRiseAt(std::size_t at, std::size_t steps, bool asSigned) const {
    const std::size_t word = (at - windowStart_) / 2;
    const ChunkMarks& here = marks_[word / 32];
    const ChunkMarks& next = marks_[word / 32 + 1];
    const std::uint64_t rises = asSigned ? joined(here.signedWordRises, next.signedWordRises)
                                         : joined(here.wordRises, next.wordRises);
    return allSet(rises, word % 32, steps);
}

// An axis of `count` values of `width` bytes at `at`, where they strictly
// increase: as unsigned values, or else, two-byte ones, as two's
// complement.
std::optional<InlineAxis> InlineStructureScan::axisAt(std::size_t at, std::size_t count,
                                                      int width) const {
    if (at == nowhere || at + count * width > image_.size())
        return std::nullopt;
    if (width == 1)
        return risesAt(at, count - 1) ? std::optional(InlineAxis{at, count, 1, false})
                                      : std::nullopt;
    if (wordsRiseAt(at, count - 1, false))
        return InlineAxis{at, count, 2, false};
    if (wordsRiseAt(at, count - 1, true))
        return InlineAxis{at, count, 2, true};
    return std::nullopt;
}

void InlineStructureScan::collect(std::size_t at, std::vector<InlineStructure>& out) const {
    if (at + 2 >= image_.size())
        return;
    if (isCount(image_[at])) {
        collectOneDimensional(at, 1, out);
        if (isCount(image_[at + 1]))
            collectTwoDimensional(at, 1, out);
    }
    if (at % 2 == 0 && isCount(values_.word(at))) {
        collectOneDimensional(at, 2, out);
        if (at + 3 < image_.size() && isCount(values_.word(at + 2)))
            collectTwoDimensional(at, 2, out);
    }
}

// A table of one dimension, its axis as wide as its count, and the bare
// axis alone.
void InlineStructureScan::collectOneDimensional(std::size_t at, int countBytes,
                                                std::vector<InlineStructure>& out) const {
    const std::size_t count = countBytes == 1 ? image_[at] : values_.word(at);
    if (count < fewestCurveValues)
        return;
    const auto axis = axisAt(at + countBytes, count, countBytes);
    if (!axis)
        return;
    InlineStructure structure;
    structure.header = at;
    structure.countBytes = countBytes;
    structure.columns = count;
    structure.first = *axis;
    structure.order = values_.order();
    out.push_back(structure);
    structure.rows = 1;
    collectTablesOf(structure, out);
}

void InlineStructureScan::collectTwoDimensional(std::size_t at, int countBytes,
                                                std::vector<InlineStructure>& out) const {
    const std::size_t rows = countBytes == 1 ? image_[at] : values_.word(at);
    const std::size_t columns = countBytes == 1 ? image_[at + 1] : values_.word(at + 2);
    // Fields of two bytes stand at even offsets, and so does the table then.
    const int widest = at % 2 == 0 ? 2 : 1;
    for (int firstBytes = countBytes; firstBytes <= widest; ++firstBytes) {
        const auto first = axisAt(at + 2 * countBytes, rows, firstBytes);
        if (!first)
            continue;
        for (int secondBytes = countBytes; secondBytes <= widest; ++secondBytes) {
            const auto second =
                axisAt(fieldStart(image_, first->end(), secondBytes), columns, secondBytes);
            if (!second)
                continue;
            InlineStructure structure;
            structure.header = at;
            structure.countBytes = countBytes;
            structure.rows = rows;
            structure.columns = columns;
            structure.first = *first;
            structure.second = *second;
            structure.order = values_.order();
            collectTablesOf(structure, out);
        }
    }
}

// The structure with each width of cells that fits after its last axis.
void InlineStructureScan::collectTablesOf(InlineStructure structure,
                                          std::vector<InlineStructure>& out) const {
    const int widest = structure.header % 2 == 0 ? 2 : 1;
    for (int cellBytes = 1; cellBytes <= widest; ++cellBytes) {
        structure.cellBytes = cellBytes;
        structure.firstCell = fieldStart(image_, structure.lastAxis().end(), cellBytes);
        if (structure.firstCell != nowhere && structure.end() <= image_.size())
            out.push_back(structure);
    }
}

} // namespace kvarnol
