// The vector kernels with SSE2's registers of 16 bytes, which every x86-64
// processor has.

#include "engine/VectorKernels.h"

#include <emmintrin.h>

namespace kvarnol {

namespace {

struct Sse2 {
    using Register = __m128i;
    using Mask = __m128i; // 0xFF in each lane that compared equal
    static constexpr std::size_t width = 16;

    static Register broadcast(std::uint8_t byte) { return _mm_set1_epi8(static_cast<char>(byte)); }
    static Register load(const std::uint8_t* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    }
    static Mask equal(Register a, Register b) { return _mm_cmpeq_epi8(a, b); }
    static Mask either(Mask a, Mask b) { return _mm_or_si128(a, b); }
    static Mask both(Mask a, Mask b) { return _mm_and_si128(a, b); }
    static Register subtract(Register a, Register b) { return _mm_sub_epi8(a, b); }
    // a <= b, bytes without sign
    static Mask atMost(Register a, Register b) { return _mm_cmpeq_epi8(_mm_min_epu8(a, b), a); }
    static std::uint64_t bits(Mask mask) {
        return static_cast<std::uint16_t>(_mm_movemask_epi8(mask));
    }

    // Words of two bytes, low byte first.
    static Register broadcastWord(std::uint16_t word) {
        return _mm_set1_epi16(static_cast<short>(word));
    }
    static Register bitwiseAnd(Register a, Register b) { return _mm_and_si128(a, b); }
    static Register bitwiseXor(Register a, Register b) { return _mm_xor_si128(a, b); }
    // Words compared: both bytes' lanes set where the words are equal.
    using WordMask = Register;
    static WordMask equalWords(Register a, Register b) { return _mm_cmpeq_epi16(a, b); }
    static WordMask eitherWords(WordMask a, WordMask b) { return _mm_or_si128(a, b); }
    // Whether any word compared equal.
    static bool anyWord(WordMask mask) { return _mm_movemask_epi8(mask) != 0; }
    // A bit per byte, both bytes' bits set for each word that compared equal.
    static std::uint64_t wordBits(WordMask mask) { return bits(mask); }
    // A bit per word of four registers' comparisons, for each word that
    // compared equal: the words' lanes packed into bytes, two registers
    // into one, whose bits are taken.
    static std::uint64_t bitPerWordOf64Bytes(const WordMask (&masks)[4]) {
        const auto low = static_cast<std::uint32_t>(
            static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_packs_epi16(masks[0], masks[1]))));
        const auto high = static_cast<std::uint32_t>(
            static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_packs_epi16(masks[2], masks[3]))));
        return low | high << 16;
    }
    static Register zero() { return _mm_setzero_si128(); }
    // Each pair of signed words added up into a double word.
    static Register pairSums(Register words) { return _mm_madd_epi16(words, _mm_set1_epi16(1)); }
    // The bytes of each eight added up into a quad word.
    static Register eightByteSums(Register bytes) {
        return _mm_sad_epu8(bytes, _mm_setzero_si128());
    }
    static Register addQuadWords(Register a, Register b) { return _mm_add_epi64(a, b); }
    // The register's bytes to `to`, which is aligned to them.
    static void store(void* to, Register value) {
        _mm_store_si128(static_cast<__m128i*>(to), value);
    }
    static Register addDoubleWords(Register a, Register b) { return _mm_add_epi32(a, b); }
};

} // namespace

std::size_t findLeadPairSse2(const std::uint8_t* data, std::size_t size, const KernelSets& sets) {
    return findLeadPair<Sse2>(data, size, sets);
}

std::size_t findDigitRunSse2(const std::uint8_t* data, std::size_t size) {
    return findDigitRun<Sse2>(data, size);
}

std::size_t firstDifferenceSse2(const std::uint8_t* a, const std::uint8_t* b, std::size_t size) {
    return firstDifference<Sse2>(a, b, size);
}

std::size_t findMaskedWordSse2(const std::uint8_t* data, std::size_t size, std::uint16_t mask,
                               std::uint16_t value) {
    return findMaskedWord<Sse2>(data, size, mask, value);
}

void markMaskedWordsSse2(const std::uint8_t* data, std::size_t size, const std::uint16_t* words,
                         std::uint64_t* first, std::uint64_t* second) {
    markMaskedWords<Sse2>(data, size, words, first, second);
}

std::size_t findAnyWordSse2(const std::uint8_t* data, std::size_t size,
                            const std::uint16_t* words) {
    return findAnyWord<Sse2>(data, size, words);
}

void surveyChunkSse2(const std::uint8_t* chunk, std::uint16_t mask, std::uint16_t value,
                     ChunkSurvey& survey) {
    surveyChunk<Sse2>(chunk, mask, value, survey);
}

std::uint32_t wordSumSse2(const std::uint8_t* data, std::size_t size) {
    return wordSum<Sse2>(data, size);
}

std::uint32_t byteSumSse2(const std::uint8_t* data, std::size_t size) {
    return byteSum<Sse2>(data, size);
}

} // namespace kvarnol
