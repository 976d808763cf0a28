// The vector kernels with AVX2's registers of 32 bytes. This file is
// compiled for AVX2 and runs only where the processor has it.

#include "engine/VectorKernels.h"

#include <immintrin.h>

namespace kvarnol {

namespace {

struct Avx2 {
    using Register = __m256i;
    using Mask = __m256i; // 0xFF in each lane that compared equal
    static constexpr std::size_t width = 32;

    static Register broadcast(std::uint8_t byte) {
        return _mm256_set1_epi8(static_cast<char>(byte));
    }
    static Register load(const std::uint8_t* at) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    }
    static Mask equal(Register a, Register b) { return _mm256_cmpeq_epi8(a, b); }
    static Mask either(Mask a, Mask b) { return _mm256_or_si256(a, b); }
    static Mask both(Mask a, Mask b) { return _mm256_and_si256(a, b); }
    static Register subtract(Register a, Register b) { return _mm256_sub_epi8(a, b); }
    // a <= b, bytes without sign
    static Mask atMost(Register a, Register b) {
        return _mm256_cmpeq_epi8(_mm256_min_epu8(a, b), a);
    }
    static std::uint64_t bits(Mask mask) {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(mask));
    }

    // Words of two bytes, low byte first.
    static Register broadcastWord(std::uint16_t word) {
        return _mm256_set1_epi16(static_cast<short>(word));
    }
    static Register bitwiseAnd(Register a, Register b) { return _mm256_and_si256(a, b); }
    static Register bitwiseXor(Register a, Register b) { return _mm256_xor_si256(a, b); }
    // Words compared: both bytes' lanes set where the words are equal.
    using WordMask = Register;
    static WordMask equalWords(Register a, Register b) { return _mm256_cmpeq_epi16(a, b); }
    static WordMask eitherWords(WordMask a, WordMask b) { return _mm256_or_si256(a, b); }
    // Whether any word compared equal.
    static bool anyWord(WordMask mask) { return !_mm256_testz_si256(mask, mask); }
    // A bit per byte, both bytes' bits set for each word that compared equal.
    static std::uint64_t wordBits(WordMask mask) { return bits(mask); }
    // A bit per word of two registers' comparisons, for each word that
    // compared equal: the words' lanes packed into bytes, whose bits are
    // taken. The packing goes by halves of the registers (the first's low
    // half, the second's, the first's high half, the second's), which the
    // permutation puts in order.
    static std::uint64_t bitPerWordOf64Bytes(const WordMask (&masks)[2]) {
        const auto packed = _mm256_packs_epi16(masks[0], masks[1]);
        return static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_permute4x64_epi64(packed, 0b11'01'10'00)));
    }
    static Register zero() { return _mm256_setzero_si256(); }
    // Each pair of signed words added up into a double word.
    static Register pairSums(Register words) {
        return _mm256_madd_epi16(words, _mm256_set1_epi16(1));
    }
    // The bytes of each eight added up into a quad word.
    static Register eightByteSums(Register bytes) {
        return _mm256_sad_epu8(bytes, _mm256_setzero_si256());
    }
    static Register addQuadWords(Register a, Register b) { return _mm256_add_epi64(a, b); }
    // The register's bytes to `to`, which is aligned to them.
    static void store(void* to, Register value) {
        _mm256_store_si256(static_cast<__m256i*>(to), value);
    }
    static Register addDoubleWords(Register a, Register b) { return _mm256_add_epi32(a, b); }
};

} // namespace

std::size_t findLeadPairAvx2(const std::uint8_t* data, std::size_t size, const KernelSets& sets) {
    return findLeadPair<Avx2>(data, size, sets);
}

std::size_t findDigitRunAvx2(const std::uint8_t* data, std::size_t size) {
    return findDigitRun<Avx2>(data, size);
}

std::size_t firstDifferenceAvx2(const std::uint8_t* a, const std::uint8_t* b, std::size_t size) {
    return firstDifference<Avx2>(a, b, size);
}

std::size_t findMaskedWordAvx2(const std::uint8_t* data, std::size_t size, std::uint16_t mask,
                               std::uint16_t value) {
    return findMaskedWord<Avx2>(data, size, mask, value);
}

void markMaskedWordsAvx2(const std::uint8_t* data, std::size_t size, const std::uint16_t* words,
                         std::uint64_t* first, std::uint64_t* second) {
    markMaskedWords<Avx2>(data, size, words, first, second);
}

std::size_t findAnyWordAvx2(const std::uint8_t* data, std::size_t size,
                            const std::uint16_t* words) {
    return findAnyWord<Avx2>(data, size, words);
}

void surveyChunkAvx2(const std::uint8_t* chunk, std::uint16_t mask, std::uint16_t value,
                     ChunkSurvey& survey) {
    surveyChunk<Avx2>(chunk, mask, value, survey);
}

std::uint32_t wordSumAvx2(const std::uint8_t* data, std::size_t size) {
    return wordSum<Avx2>(data, size);
}

std::uint32_t byteSumAvx2(const std::uint8_t* data, std::size_t size) {
    return byteSum<Avx2>(data, size);
}

} // namespace kvarnol
