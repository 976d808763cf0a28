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

__m512i bytesAt(const std::uint8_t* at) {
    return _mm512_loadu_si512(at);
}

// The 32 words from `at` on, in `order`, as the lanes hold them.
__m512i wordsAt(const std::uint8_t* at, ByteOrder order) {
    const __m512i words = _mm512_loadu_si512(at);
    if (order == ByteOrder::littleEndian)
        return words;
    return _mm512_or_si512(_mm512_slli_epi16(words, 8), _mm512_srli_epi16(words, 8));
}

std::uint64_t byteCounts(__m512i bytes) {
    return _mm512_cmple_epu8_mask(_mm512_sub_epi8(bytes, _mm512_set1_epi8(2)),
                                  _mm512_set1_epi8(30));
}

std::uint32_t wordCounts(__m512i words) {
    return _mm512_cmple_epu16_mask(_mm512_sub_epi16(words, _mm512_set1_epi16(2)),
                                   _mm512_set1_epi16(30));
}

// The word lanes of `words` less than those of `next`, unsigned or either
// way.
std::uint32_t less(__m512i words, __m512i next) {
    return _mm512_cmplt_epu16_mask(words, next);
}
std::uint32_t lessEitherWay(__m512i words, __m512i next) {
    return _mm512_cmplt_epu16_mask(words, next) | _mm512_cmplt_epi16_mask(words, next);
}

} // namespace

ChunkMarks marksOfChunkAvx512(const std::uint8_t* chunk, ByteOrder order) {
    __m512i bytes[6];
    for (int k = 0; k < 6; ++k)
        bytes[k] = bytesAt(chunk + k);
    std::uint64_t rises[5];
    for (int k = 0; k < 5; ++k)
        rises[k] = _mm512_cmplt_epu8_mask(bytes[k], bytes[k + 1]);
    const std::uint64_t counts = byteCounts(bytes[0]);
    const std::uint64_t countPairs = counts & byteCounts(bytes[1]);
    const std::uint64_t atLeast3 = _mm512_cmpge_epu8_mask(bytes[0], _mm512_set1_epi8(3));
    const std::uint64_t atLeast4 = _mm512_cmpge_epu8_mask(bytes[0], _mm512_set1_epi8(4));
    const std::uint64_t atLeast5 = _mm512_cmpge_epu8_mask(bytes[0], _mm512_set1_epi8(5));
    const std::uint64_t curves =
        counts & atLeast3 & rises[1] & rises[2] & (~atLeast4 | rises[3]) & (~atLeast5 | rises[4]);
    const std::uint64_t byteAxisMaps =
        countPairs & rises[2] & (~atLeast3 | rises[3]) & (~atLeast4 | rises[4]);

    __m512i words[6];
    for (int k = 0; k < 6; ++k)
        words[k] = wordsAt(chunk + 2 * k, order);
    std::uint32_t wordRisesEither[5];
    for (int k = 0; k < 5; ++k)
        wordRisesEither[k] = lessEitherWay(words[k], words[k + 1]);
    const std::uint32_t wordCounted = wordCounts(words[0]);
    const std::uint32_t words3 = _mm512_cmpge_epu16_mask(words[0], _mm512_set1_epi16(3));
    const std::uint32_t words4 = _mm512_cmpge_epu16_mask(words[0], _mm512_set1_epi16(4));
    const std::uint32_t words5 = _mm512_cmpge_epu16_mask(words[0], _mm512_set1_epi16(5));
    const std::uint32_t wordCurves = wordCounted & words3 & wordRisesEither[1] &
                                     wordRisesEither[2] & (~words4 | wordRisesEither[3]) &
                                     (~words5 | wordRisesEither[4]);
    const std::uint32_t wordMaps = wordCounted & wordCounts(words[1]) & wordRisesEither[2] &
                                   (~words3 | wordRisesEither[3]) & (~words4 | wordRisesEither[4]);
    // Counts of one byte at even offsets, followed by an axis of words.
    const auto atWords = [](std::uint64_t bits) {
        return static_cast<std::uint32_t>(_pext_u64(bits, evenBytes));
    };
    const std::uint32_t wordAxisMaps = atWords(countPairs) & wordRisesEither[1] &
                                       (~atWords(atLeast3) | wordRisesEither[2]) &
                                       (~atWords(atLeast4) | wordRisesEither[3]);

    ChunkMarks marks;
    marks.possible =
        curves | byteAxisMaps | _pdep_u64(wordCurves | wordMaps | wordAxisMaps, evenBytes);
    marks.rises = rises[0];
    marks.wordRises = less(words[0], words[1]);
    marks.signedWordRises = _mm512_cmplt_epi16_mask(words[0], words[1]);
    marks.axisStarts = wordCounted & words3 & less(words[1], words[2]) & less(words[2], words[3]);

    const ByteOrder other =
        order == ByteOrder::littleEndian ? ByteOrder::bigEndian : ByteOrder::littleEndian;
    __m512i otherWords[4];
    for (int k = 0; k < 4; ++k)
        otherWords[k] = wordsAt(chunk + 2 * k, other);
    marks.otherWordRises = less(otherWords[0], otherWords[1]);
    marks.otherAxisStarts = wordCounts(otherWords[0]) &
                            _mm512_cmpge_epu16_mask(otherWords[0], _mm512_set1_epi16(3)) &
                            less(otherWords[1], otherWords[2]) & less(otherWords[2], otherWords[3]);
    return marks;
}

} // namespace kvarnol
