#pragma once

// The marks of the inline tables' scan (InlineMarks.h) written once for any
// width of vector register: each comparison of a chunk's bytes or words
// taken as an integer of 64 bits by the bytes' top bits. A comparison of
// words sets both of its bytes' bits, so a word's marks stay at its first
// byte's place (bit 2j for the word at byte 2j) until the end, and the
// words' marks are taken from the even bits there. Without BMI2's bit
// deposits and extracts: many AMD processors with AVX2 run them in
// microcode, slower than the whole byte-by-byte marking of a chunk.
// Each file that includes this header is compiled for one kind of register;
// all here has internal linkage on purpose, so that code compiled for AVX2
// is never shared with code that runs on a processor without it.

#include "engine/InlineMarks.h"

#include <emmintrin.h>

namespace kvarnol {

namespace {

constexpr std::uint64_t evenBytes = 0x5555555555555555ull;

// `Vector` says how to use one kind of register: its width, how to load
// bytes, swap the bytes of its words, broadcast a byte or word, compare
// bytes and words (with sign, and for equality), subtract them stopping at
// zero, and take a comparison as one bit per byte.

// The 64 bytes of a chunk, or of its words, in registers of `Vector`.
template <typename Vector> struct Lanes {
    static constexpr unsigned count = 64 / Vector::width;
    typename Vector::Register at[count];
};

template <typename Vector> Lanes<Vector> bytesAt(const std::uint8_t* at) {
    Lanes<Vector> bytes;
    for (unsigned r = 0; r < Lanes<Vector>::count; ++r)
        bytes.at[r] = Vector::load(at + r * Vector::width);
    return bytes;
}

// The 32 words from `at` on, in `order`, as the 16-bit lanes hold them.
template <typename Vector> Lanes<Vector> wordsAt(const std::uint8_t* at, ByteOrder order) {
    Lanes<Vector> words = bytesAt<Vector>(at);
    if (order == ByteOrder::bigEndian)
        for (auto& lanes : words.at)
            lanes = Vector::swappedWords(lanes);
    return words;
}

// `compare` applied to each register (and the second's), a bit for each
// byte whose lane it sets.
template <typename Vector, typename Compare>
std::uint64_t bitsOf(const Lanes<Vector>& a, Compare compare) {
    std::uint64_t bits = 0;
    for (unsigned r = 0; r < Lanes<Vector>::count; ++r)
        bits |= Vector::bits(compare(a.at[r])) << r * Vector::width;
    return bits;
}

template <typename Vector, typename Compare>
std::uint64_t bitsOf(const Lanes<Vector>& a, const Lanes<Vector>& b, Compare compare) {
    std::uint64_t bits = 0;
    for (unsigned r = 0; r < Lanes<Vector>::count; ++r)
        bits |= Vector::bits(compare(a.at[r], b.at[r])) << r * Vector::width;
    return bits;
}

// The comparisons. SSE2 and AVX2 compare with sign alone: a byte or word is less
// than the next where subtracting it from the next, stopping at zero,
// leaves something (the bits are of "not less"); the counts (2 to 32) are
// all below 128, and a byte of 128 or more, negative with sign, counts as
// less than 3 only where it is no count anyway.
template <typename Vector>
std::uint64_t bytesNotLess(const Lanes<Vector>& bytes, const Lanes<Vector>& next) {
    return bitsOf(bytes, next, [](auto a, auto b) {
        return Vector::equalBytes(Vector::subtractBytesToZero(b, a), Vector::zero());
    });
}

template <typename Vector> std::uint64_t bytesAbove(const Lanes<Vector>& bytes, int value) {
    const auto reference = Vector::broadcastByte(value);
    return bitsOf(bytes, [reference](auto a) { return Vector::signedBytesAbove(a, reference); });
}

template <typename Vector> std::uint64_t bytesEqual(const Lanes<Vector>& bytes, int value) {
    const auto reference = Vector::broadcastByte(value);
    return bitsOf(bytes, [reference](auto a) { return Vector::equalBytes(a, reference); });
}

template <typename Vector>
std::uint64_t wordsNotLess(const Lanes<Vector>& words, const Lanes<Vector>& next) {
    return bitsOf(words, next, [](auto a, auto b) {
        return Vector::equalWords(Vector::subtractWordsToZero(b, a), Vector::zero());
    });
}

template <typename Vector>
std::uint64_t signedWordsLess(const Lanes<Vector>& words, const Lanes<Vector>& next) {
    return bitsOf(words, next, [](auto a, auto b) { return Vector::signedWordsAbove(b, a); });
}

template <typename Vector> std::uint64_t wordsAbove(const Lanes<Vector>& words, int value) {
    const auto reference = Vector::broadcastWord(value);
    return bitsOf(words, [reference](auto a) { return Vector::signedWordsAbove(a, reference); });
}

// The rises of bytes 64 to 67 (bits 0 to 3) from bytes 63 to 79.
std::uint64_t risesPastChunk(const std::uint8_t* chunk) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + 63));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + 64));
    const auto notLess = static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(next, bytes), _mm_setzero_si128())));
    return (~notLess & 0xFFFF) >> 1;
}

// The rises of words 32 to 38 (bits 0, 2, ... 12, as the chunk's words)
// from the words at bytes 62 to 79: unsigned, and in either way.
struct WordRisesPast {
    std::uint64_t unsignedRises;
    std::uint64_t eitherRises;
};

WordRisesPast wordRisesPastChunk(const std::uint8_t* chunk, ByteOrder order) {
    const auto wordsAt = [order](const std::uint8_t* at) {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        if (order == ByteOrder::littleEndian)
            return words;
        return _mm_or_si128(_mm_slli_epi16(words, 8), _mm_srli_epi16(words, 8));
    };
    const __m128i words = wordsAt(chunk + 62);
    const __m128i next = wordsAt(chunk + 64);
    const auto notLess = static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(next, words), _mm_setzero_si128())));
    const auto signedLess =
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi16(next, words)));
    const std::uint64_t unsignedRises = (~notLess & 0xFFFF) >> 2;
    return {unsignedRises, unsignedRises | (signedLess & 0xFFFF) >> 2};
}

bool isCount(unsigned value) {
    return value >= 2 && value <= 32;
}

// Bits of one chunk's marks and of the bytes after it, so that the marks
// `steps` bytes or words on are a shift: one comparison of the chunk's
// values with the next, not one for each step.
class Ahead {
public:
    // `stepBits` is 1 for marks of bytes, 2 for those of words.
    Ahead(std::uint64_t here, std::uint64_t after, unsigned stepBits)
        : here_(here), after_(after), stepBits_(stepBits) {}

    std::uint64_t operator()(unsigned steps) const {
        const unsigned bits = steps * stepBits_;
        return here_ >> bits | after_ << (64 - bits);
    }

private:
    std::uint64_t here_;
    std::uint64_t after_;
    unsigned stepBits_;
};

// The even bits of `bits`, gathered into the low 32.
std::uint32_t evenBitsOf(std::uint64_t bits) {
    bits &= evenBytes;
    bits = (bits | bits >> 1) & 0x3333333333333333ull;
    bits = (bits | bits >> 2) & 0x0F0F0F0F0F0F0F0Full;
    bits = (bits | bits >> 4) & 0x00FF00FF00FF00FFull;
    bits = (bits | bits >> 8) & 0x0000FFFF0000FFFFull;
    return static_cast<std::uint32_t>(bits | bits >> 16);
}

unsigned wordOf(const std::uint8_t* at, ByteOrder order) {
    return order == ByteOrder::littleEndian ? at[0] | at[1] << 8 : at[0] << 8 | at[1];
}

template <typename Vector> bool isFiller(const std::uint8_t* chunk, const Lanes<Vector>& bytes) {
    if (chunk[0] != 0x00 && chunk[0] != 0xFF)
        return false;
    const auto filler = Vector::broadcastByte(chunk[0]);
    auto same = Vector::equalBytes(bytes.at[0], filler);
    for (unsigned r = 1; r < Lanes<Vector>::count; ++r)
        same = Vector::both(same, Vector::equalBytes(bytes.at[r], filler));
    return Vector::bits(same) == (std::uint64_t{1} << Vector::width) - 1;
}

// The marks of the chunk at `chunk`. Inlined into the loop over a window's
// chunks: the marks go straight to their place, not through a copy
// returned.
template <typename Vector>
[[gnu::always_inline]] inline ChunkMarks marksWith(const std::uint8_t* chunk, ByteOrder order) {
    const Lanes<Vector> bytes = bytesAt<Vector>(chunk);
    if (isFiller(chunk, bytes))
        return marksOfKnownFiller(chunk, order);

    const std::uint64_t risesHere = ~bytesNotLess(bytes, bytesAt<Vector>(chunk + 1));
    const Ahead rises(risesHere, risesPastChunk(chunk), 1);
    const std::uint64_t counts = bytesAbove(bytes, 1) & ~bytesAbove(bytes, 32);
    const std::uint64_t nextCounts = counts >> 1 | std::uint64_t{isCount(chunk[64])} << 63;
    const std::uint64_t countPairs = counts & nextCounts;
    const std::uint64_t atLeast3 = bytesAbove(bytes, 2);
    const std::uint64_t atLeast4 = bytesAbove(bytes, 3);
    const std::uint64_t atLeast5 = bytesAbove(bytes, 4);
    const std::uint64_t curves =
        counts & atLeast3 & rises(1) & rises(2) & (~atLeast4 | rises(3)) & (~atLeast5 | rises(4));
    const std::uint64_t byteAxisMaps =
        countPairs & rises(2) & (~atLeast3 | rises(3)) & (~atLeast4 | rises(4));

    // The words' marks, each at the even bit of its first byte (and the odd
    // one after it, which the end leaves out).
    const Lanes<Vector> words = wordsAt<Vector>(chunk, order);
    const Lanes<Vector> nextWords = wordsAt<Vector>(chunk + 2, order);
    const std::uint64_t wordRises = ~wordsNotLess(words, nextWords);
    const std::uint64_t signedWordRises = signedWordsLess(words, nextWords);
    const WordRisesPast past = wordRisesPastChunk(chunk, order);
    const Ahead eitherRises(wordRises | signedWordRises, past.eitherRises, 2);
    const Ahead unsignedRises(wordRises, past.unsignedRises, 2);
    const std::uint64_t wordCounts = wordsAbove(words, 1) & ~wordsAbove(words, 32);
    const std::uint64_t nextWordCounts =
        wordCounts >> 2 | std::uint64_t{isCount(wordOf(chunk + 64, order))} << 62;
    const std::uint64_t words3 = wordsAbove(words, 2);
    const std::uint64_t words4 = wordsAbove(words, 3);
    const std::uint64_t words5 = wordsAbove(words, 4);
    const std::uint64_t wordCurves = wordCounts & words3 & eitherRises(1) & eitherRises(2) &
                                     (~words4 | eitherRises(3)) & (~words5 | eitherRises(4));
    const std::uint64_t wordMaps = wordCounts & nextWordCounts & eitherRises(2) &
                                   (~words3 | eitherRises(3)) & (~words4 | eitherRises(4));
    // Counts of one byte at even offsets, followed by an axis of words.
    const std::uint64_t wordAxisMaps =
        countPairs & eitherRises(1) & (~atLeast3 | eitherRises(2)) & (~atLeast4 | eitherRises(3));

    ChunkMarks marks;
    marks.possible = curves | byteAxisMaps | ((wordCurves | wordMaps | wordAxisMaps) & evenBytes);
    marks.rises = risesHere;
    marks.wordRises = evenBitsOf(wordRises);
    marks.signedWordRises = evenBitsOf(signedWordRises);
    // A count of 3 to 32 in either order is such a byte beside a zero one.
    const std::uint64_t axisCountBytes = counts & atLeast3;
    const std::uint64_t zeros = bytesEqual(bytes, 0);
    const std::uint64_t lowFirst = axisCountBytes & zeros >> 1;
    const std::uint64_t highFirst = zeros & axisCountBytes >> 1;
    marks.axisStarts = evenBitsOf((order == ByteOrder::littleEndian ? lowFirst : highFirst) &
                                  unsignedRises(1) & unsignedRises(2));
    marks.otherAxisCounts = evenBitsOf(order == ByteOrder::littleEndian ? highFirst : lowFirst);
    return marks;
}

// The marks of `count` chunks one after another from `first`, into `out`.
template <typename Vector>
void markChunksWith(const std::uint8_t* first, std::size_t count, ByteOrder order,
                    ChunkMarks* out) {
    for (std::size_t c = 0; c < count; ++c)
        out[c] = marksWith<Vector>(first + 64 * c, order);
}

} // namespace

} // namespace kvarnol
