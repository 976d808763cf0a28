// The marks of the inline tables' scan (InlineMarks.h) with AVX-512's
// registers of 64 bytes: one register a chunk, each comparison a mask of
// its bytes or words, taken as an integer (the processor joins integers on
// more ports than masks), the words' masks moved to their bytes' places and
// back by BMI2's bit deposits and extracts.

#include "engine/InlineMarks.h"

#include <immintrin.h>

namespace kvarnol {

namespace {

constexpr std::uint64_t evenBytes = 0x5555555555555555ull;

// The 32 words from `at` on, in `order`, as the lanes hold them.
__m512i wordsAt(const std::uint8_t* at, ByteOrder order) {
    const __m512i words = _mm512_loadu_si512(at);
    if (order == ByteOrder::littleEndian)
        return words;
    return _mm512_or_si512(_mm512_slli_epi16(words, 8), _mm512_srli_epi16(words, 8));
}

// The 16 bytes from `at` on in the lowest lanes, zeros in the rest: what
// the chunk's marks read of the bytes after it.
__m512i sixteenBytesAt(const std::uint8_t* at) {
    return _mm512_maskz_loadu_epi8(0xFFFF, at);
}

// The eight words from `at` on, likewise, in `order`.
__m512i eightWordsAt(const std::uint8_t* at, ByteOrder order) {
    const __m512i words = sixteenBytesAt(at);
    if (order == ByteOrder::littleEndian)
        return words;
    return _mm512_or_si512(_mm512_slli_epi16(words, 8), _mm512_srli_epi16(words, 8));
}

std::uint64_t inRange(__m512i bytes, int lowest, int highest) {
    return _mm512_cmple_epu8_mask(_mm512_sub_epi8(bytes, _mm512_set1_epi8(char(lowest))),
                                  _mm512_set1_epi8(char(highest - lowest)));
}

std::uint32_t wordsInRange(__m512i words, int lowest, int highest) {
    return _mm512_cmple_epu16_mask(_mm512_sub_epi16(words, _mm512_set1_epi16(short(lowest))),
                                   _mm512_set1_epi16(short(highest - lowest)));
}

std::uint64_t atLeast(__m512i bytes, int value) {
    return _mm512_cmpge_epu8_mask(bytes, _mm512_set1_epi8(char(value)));
}

std::uint32_t wordsAtLeast(__m512i words, int value) {
    return _mm512_cmpge_epu16_mask(words, _mm512_set1_epi16(short(value)));
}

bool isCount(unsigned value) {
    return value >= 2 && value <= 32;
}

// Bits of one chunk's marks and of the bytes or words after it, so that
// the marks `steps` places on are a shift: one comparison of the chunk's
// values with the next, not one for each step.
class Ahead {
public:
    Ahead(std::uint64_t here, std::uint64_t after, unsigned width)
        : here_(here), after_(after), width_(width) {}

    std::uint64_t operator()(unsigned steps) const {
        return (here_ >> steps | after_ << (width_ - steps)) & lowBits();
    }

private:
    std::uint64_t lowBits() const {
        return width_ == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width_) - 1;
    }

    std::uint64_t here_;
    std::uint64_t after_;
    unsigned width_;
};

// Inlined into the loop over a window's chunks: the marks go straight to
// their place, not through a copy returned.
[[gnu::always_inline]] inline ChunkMarks marksAvx512(const std::uint8_t* chunk, ByteOrder order) {
    const __m512i bytes = _mm512_loadu_si512(chunk);
    if ((chunk[0] == 0x00 || chunk[0] == 0xFF) &&
        _mm512_cmpneq_epu8_mask(bytes, _mm512_set1_epi8(char(chunk[0]))) == 0)
        return marksOfKnownFiller(chunk, order);

    // Bytes 63 to 78 against the byte after each: the rises past the chunk.
    const std::uint64_t risesPast =
        (_mm512_cmplt_epu8_mask(sixteenBytesAt(chunk + 63), sixteenBytesAt(chunk + 64)) & 0xFFFF) >>
        1;
    const std::uint64_t risesHere = _mm512_cmplt_epu8_mask(bytes, _mm512_loadu_si512(chunk + 1));
    const Ahead rises(risesHere, risesPast, 64);
    const std::uint64_t counts = inRange(bytes, 2, 32);
    const std::uint64_t nextCounts = counts >> 1 | std::uint64_t{isCount(chunk[64])} << 63;
    const std::uint64_t countPairs = counts & nextCounts;
    const std::uint64_t atLeast3 = atLeast(bytes, 3);
    const std::uint64_t atLeast4 = atLeast(bytes, 4);
    const std::uint64_t atLeast5 = atLeast(bytes, 5);
    const std::uint64_t curves =
        counts & atLeast3 & rises(1) & rises(2) & (~atLeast4 | rises(3)) & (~atLeast5 | rises(4));
    const std::uint64_t byteAxisMaps =
        countPairs & rises(2) & (~atLeast3 | rises(3)) & (~atLeast4 | rises(4));

    const __m512i words = wordsAt(chunk, order);
    const __m512i nextWords = wordsAt(chunk + 2, order);
    const std::uint32_t wordRises = _mm512_cmplt_epu16_mask(words, nextWords);
    const std::uint32_t signedWordRises = _mm512_cmplt_epi16_mask(words, nextWords);
    // Words 31 to 38 against the word after each: the rises past the chunk.
    const __m512i wordsPast = eightWordsAt(chunk + 62, order);
    const __m512i nextWordsPast = eightWordsAt(chunk + 64, order);
    const std::uint64_t risingPast =
        (_mm512_cmplt_epu16_mask(wordsPast, nextWordsPast) & 0xFF) >> 1;
    const std::uint64_t eitherPast =
        risingPast | (_mm512_cmplt_epi16_mask(wordsPast, nextWordsPast) & 0xFF) >> 1;
    const Ahead eitherRises(wordRises | signedWordRises, eitherPast, 32);
    const Ahead unsignedRises(wordRises, risingPast, 32);
    const std::uint32_t wordCounts = wordsInRange(words, 2, 32);
    const unsigned wordPast =
        order == ByteOrder::littleEndian ? chunk[64] | chunk[65] << 8 : chunk[64] << 8 | chunk[65];
    const std::uint32_t nextWordCounts =
        wordCounts >> 1 | static_cast<std::uint32_t>(isCount(wordPast)) << 31;
    const std::uint32_t words3 = wordsAtLeast(words, 3);
    const std::uint32_t words4 = wordsAtLeast(words, 4);
    const std::uint32_t words5 = wordsAtLeast(words, 5);
    const std::uint32_t wordCurves = wordCounts & words3 & eitherRises(1) & eitherRises(2) &
                                     (~words4 | eitherRises(3)) & (~words5 | eitherRises(4));
    const std::uint32_t wordMaps = wordCounts & nextWordCounts & eitherRises(2) &
                                   (~words3 | eitherRises(3)) & (~words4 | eitherRises(4));
    // Counts of one byte at even offsets, followed by an axis of words.
    const auto atWords = [](std::uint64_t bits) {
        return static_cast<std::uint32_t>(_pext_u64(bits, evenBytes));
    };
    const std::uint32_t wordAxisMaps = atWords(countPairs) & eitherRises(1) &
                                       (~atWords(atLeast3) | eitherRises(2)) &
                                       (~atWords(atLeast4) | eitherRises(3));

    ChunkMarks marks;
    marks.possible =
        curves | byteAxisMaps | _pdep_u64(wordCurves | wordMaps | wordAxisMaps, evenBytes);
    marks.rises = risesHere;
    marks.wordRises = wordRises;
    marks.signedWordRises = signedWordRises;
    // A count of 3 to 32 in either order is such a byte beside a zero one.
    const std::uint64_t axisCountBytes = counts & atLeast3;
    const std::uint64_t zeros = _mm512_cmpeq_epu8_mask(bytes, _mm512_setzero_si512());
    const std::uint64_t lowFirst = atWords(axisCountBytes & zeros >> 1);
    const std::uint64_t highFirst = atWords(zeros & axisCountBytes >> 1);
    marks.axisStarts =
        static_cast<std::uint32_t>((order == ByteOrder::littleEndian ? lowFirst : highFirst) &
                                   unsignedRises(1) & unsignedRises(2));
    marks.otherAxisCounts =
        static_cast<std::uint32_t>(order == ByteOrder::littleEndian ? highFirst : lowFirst);
    return marks;
}

} // namespace

ChunkMarks marksOfChunkAvx512(const std::uint8_t* chunk, ByteOrder order) {
    return marksAvx512(chunk, order);
}

void markChunksAvx512(const std::uint8_t* first, std::size_t count, ByteOrder order,
                      ChunkMarks* out) {
    for (std::size_t c = 0; c < count; ++c)
        out[c] = marksAvx512(first + 64 * c, order);
}

} // namespace kvarnol
