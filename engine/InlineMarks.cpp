/*
 * Marks, 64 bytes at a time, where an inline table could begin and where neighbouring bytes or
 * words rise, so that a scan can work on bits. The plain way reads a chunk through ChunkValues and
 * tests each offset by itself, once a cheap check has taken out chunks of filler. Two selectors
 * hand out the marking function that suits the kernel in use, for one chunk or for a row of them.
 * Marks look past their chunk, so the caller must keep marksReadAhead bytes readable after the
 * last one.
 */
#include "engine/InlineMarks.h"

#include "engine/Kernels.h"

#include <cstring>

namespace kvarnol {

namespace {

bool isCount(unsigned value) {
    return value >= 2 && value <= 32;
}

// The bytes and words of a chunk as the marks read them.
class ChunkValues {
public:
    ChunkValues(const std::uint8_t* chunk, ByteOrder order) : chunk_(chunk), order_(order) {}

    unsigned byte(unsigned at) const { return chunk_[at]; }
    bool rises(unsigned at) const { return chunk_[at] < chunk_[at + 1]; }
    unsigned word(unsigned at) const {
        const unsigned first = chunk_[at];
        const unsigned second = chunk_[at + 1];
        return order_ == ByteOrder::littleEndian ? first | second << 8 : first << 8 | second;
    }
    bool wordRises(unsigned at) const { return word(at) < word(at + 2); }
    // Flipping the top bit puts two's complement in unsigned order: FFFF (-1) becomes 7FFF and
    // 0001 becomes 8001, so -1 to 1 rises.
    bool signedWordRises(unsigned at) const {
        return (word(at) ^ 0x8000) < (word(at + 2) ^ 0x8000);
    }
    // Judged step by step, so one axis may pass with an unsigned rise here and a signed one there;
    // possible is a first sieve, not a verdict.
    bool eitherWordRises(unsigned at) const { return wordRises(at) || signedWordRises(at); }

private:
    const std::uint8_t* chunk_;
    ByteOrder order_;
};

// Whether a structure may begin at byte i, as ChunkMarks::possible tells.
bool possibleAt(const ChunkValues& values, unsigned i) {
    const unsigned count = values.byte(i);
    bool possible = false;
    if (isCount(count)) {
        // The values begin right after the count, so n of them give n - 1 steps: 04 10 20 30 40
        // needs rises at i + 1, i + 2 and i + 3. Beyond a count of 5 the further steps go
        // untested.
        const bool curve = count >= 3 && values.rises(i + 1) && values.rises(i + 2) &&
                           (count < 4 || values.rises(i + 3)) && (count < 5 || values.rises(i + 4));
        // A second count stands at i + 1, so the first axis begins at i + 2 and a count of 2 has a
        // single step to test.
        const bool byteAxis = values.rises(i + 2) && (count < 3 || values.rises(i + 3)) &&
                              (count < 4 || values.rises(i + 4));
        const bool wordAxis = i % 2 == 0 && values.eitherWordRises(i + 2) &&
                              (count < 3 || values.eitherWordRises(i + 4)) &&
                              (count < 4 || values.eitherWordRises(i + 6));
        possible = curve || (isCount(values.byte(i + 1)) && (byteAxis || wordAxis));
    }
    const unsigned wordCount = values.word(i);
    if (i % 2 == 0 && isCount(wordCount)) {
        // The furthest read of all: from i = 62 the fourth step compares the words at 70 and 72,
        // which reaches byte 73, ten bytes past the chunk.
        const bool curve = wordCount >= 3 && values.eitherWordRises(i + 2) &&
                           values.eitherWordRises(i + 4) &&
                           (wordCount < 4 || values.eitherWordRises(i + 6)) &&
                           (wordCount < 5 || values.eitherWordRises(i + 8));
        const bool map = isCount(values.word(i + 2)) && values.eitherWordRises(i + 4) &&
                         (wordCount < 3 || values.eitherWordRises(i + 6)) &&
                         (wordCount < 4 || values.eitherWordRises(i + 8));
        possible = possible || curve || map;
    }
    return possible;
}

bool isAxisCount(unsigned value) {
    return value >= 3 && value <= 32;
}

bool axisStartsAt(const ChunkValues& values, unsigned i) {
    return isAxisCount(values.word(i)) && values.wordRises(i + 2) && values.wordRises(i + 4);
}

ChunkMarks marksOfFillerOrPlain(const std::uint8_t* chunk, ByteOrder order) {
    const auto filler = marksOfFiller(chunk, order);
    return filler ? *filler : marksOfChunkPlain(chunk, order);
}

void markChunksPlain(const std::uint8_t* first, std::size_t count, ByteOrder order,
                     ChunkMarks* out) {
    for (std::size_t c = 0; c < count; ++c)
        out[c] = marksOfFillerOrPlain(first + 64 * c, order);
}

} // namespace

ChunkMarks marksOfChunkPlain(const std::uint8_t* chunk, ByteOrder order) {
    const ChunkValues values(chunk, order);
    const ChunkValues other(chunk, order == ByteOrder::littleEndian ? ByteOrder::bigEndian
                                                                    : ByteOrder::littleEndian);
    ChunkMarks marks;
    for (unsigned i = 0; i < 64; ++i) {
        // Widened before the shift, since a bool would shift as an int and i goes up to 63.
        marks.possible |= static_cast<std::uint64_t>(possibleAt(values, i)) << i;
        marks.rises |= static_cast<std::uint64_t>(values.rises(i)) << i;
    }
    for (unsigned j = 0; j < 32; ++j) {
        const auto bit = [j](bool set) { return static_cast<std::uint32_t>(set) << j; };
        marks.wordRises |= bit(values.wordRises(2 * j));
        marks.signedWordRises |= bit(values.signedWordRises(2 * j));
        marks.axisStarts |= bit(axisStartsAt(values, 2 * j));
        // Only the count is tested here, no steps: bytes 00 08 are 2048 in little-endian order but
        // 8 in the other, which sets the bit.
        marks.otherAxisCounts |= bit(isAxisCount(other.word(2 * j)));
    }
    return marks;
}

std::optional<ChunkMarks> marksOfFiller(const std::uint8_t* chunk, ByteOrder order) {
    const std::uint8_t filler = chunk[0];
    if (filler != 0x00 && filler != 0xFF)
        return std::nullopt;
    std::uint64_t differing = 0;
    for (unsigned i = 0; i < 64; i += 8) {
        std::uint64_t eight;
        // Copied rather than read through a cast pointer, as the chunk may lie at any alignment.
        std::memcpy(&eight, chunk + i, sizeof eight);
        // Zero only when all eight bytes equal the filler.
        differing |= eight ^ (filler == 0 ? 0 : ~std::uint64_t{0});
    }
    if (differing != 0)
        return std::nullopt;
    return marksOfKnownFiller(chunk, order);
}

// Filler holds no count; only its last byte and word compare with the
// bytes after it.
ChunkMarks marksOfKnownFiller(const std::uint8_t* chunk, ByteOrder order) {
    const ChunkValues values(chunk, order);
    ChunkMarks marks;
    // Equal neighbours never rise, which leaves bit 63 and word 31. After FF nothing rises
    // unsigned, yet FFFF is -1 and rises as signed before a word of 0000 to 7FFF.
    marks.rises = static_cast<std::uint64_t>(values.rises(63)) << 63;
    marks.wordRises = static_cast<std::uint32_t>(values.wordRises(62)) << 31;
    marks.signedWordRises = static_cast<std::uint32_t>(values.signedWordRises(62)) << 31;
    return marks;
}

MarkChunk markingInUse() {
#if defined(__x86_64__)
    const std::string_view inUse = kernelsOfThisProcessor()[kernelsInUse()];
    // The AVX-512 marking also uses BMI2's bit deposits and extracts; without them this falls
    // through to the plain way.
    if (inUse == everyKernel[3] && __builtin_cpu_supports("bmi2"))
        return marksOfChunkAvx512;
    if (inUse == everyKernel[2])
        return marksOfChunkAvx2;
    if (inUse == everyKernel[1])
        return marksOfChunkSse2;
#endif
    return marksOfFillerOrPlain;
}

MarkChunks chunkMarkingInUse() {
#if defined(__x86_64__)
    // Derived from the single-chunk choice, so both selectors agree on the kernel.
    const MarkChunk marking = markingInUse();
    if (marking == marksOfChunkAvx512)
        return markChunksAvx512;
    if (marking == marksOfChunkAvx2)
        return markChunksAvx2;
    if (marking == marksOfChunkSse2)
        return markChunksSse2;
#endif
    return markChunksPlain;
}

} // namespace kvarnol
