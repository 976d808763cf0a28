// The vector kernels with AVX-512's registers of 64 bytes, comparing into
// mask registers (AVX512BW). This file is compiled for AVX-512 and runs
// only where the processor has it.

#include "engine/VectorKernels.h"

#include <immintrin.h>

namespace kvarnol {

namespace {

struct Avx512 {
    using Register = __m512i;
    using Mask = __mmask64; // one bit per lane that compared equal
    static constexpr std::size_t width = 64;

    static Register broadcast(std::uint8_t byte) {
        return _mm512_set1_epi8(static_cast<char>(byte));
    }
    static Register load(const std::uint8_t* at) { return _mm512_loadu_si512(at); }
    static Mask equal(Register a, Register b) { return _mm512_cmpeq_epi8_mask(a, b); }
    static Mask either(Mask a, Mask b) { return a | b; }
    static Mask both(Mask a, Mask b) { return a & b; }
    static Register subtract(Register a, Register b) { return _mm512_sub_epi8(a, b); }
    // a <= b, bytes without sign
    static Mask atMost(Register a, Register b) { return _mm512_cmple_epu8_mask(a, b); }
    static std::uint64_t bits(Mask mask) { return mask; }

    // Words of two bytes, low byte first.
    static Register broadcastWord(std::uint16_t word) {
        return _mm512_set1_epi16(static_cast<short>(word));
    }
    static Register bitwiseAnd(Register a, Register b) { return _mm512_and_si512(a, b); }
    static Register bitwiseXor(Register a, Register b) { return _mm512_xor_si512(a, b); }
    // Words compared into a mask of a bit per word.
    using WordMask = __mmask32;
    static WordMask equalWords(Register a, Register b) { return _mm512_cmpeq_epi16_mask(a, b); }
    static WordMask eitherWords(WordMask a, WordMask b) { return a | b; }
    // Whether any word compared equal.
    static bool anyWord(WordMask mask) { return mask != 0; }
    // A bit per byte: each word's bit spread to the bit of its low byte.
    static std::uint64_t wordBits(WordMask mask) {
        if (mask == 0)
            return 0;
        std::uint64_t spread = mask;
        spread = (spread | spread << 16) & 0x0000FFFF0000FFFF;
        spread = (spread | spread << 8) & 0x00FF00FF00FF00FF;
        spread = (spread | spread << 4) & 0x0F0F0F0F0F0F0F0F;
        spread = (spread | spread << 2) & 0x3333333333333333;
        return (spread | spread << 1) & 0x5555555555555555;
    }
    // A bit per word of a register's comparison: the mask as it is.
    static std::uint64_t bitPerWordOf64Bytes(const WordMask (&masks)[1]) { return masks[0]; }
    static Register zero() { return _mm512_setzero_si512(); }
    // Each pair of signed words added up into a double word.
    static Register pairSums(Register words) {
        return _mm512_madd_epi16(words, _mm512_set1_epi16(1));
    }
    // The bytes of each eight added up into a quad word.
    static Register eightByteSums(Register bytes) {
        return _mm512_sad_epu8(bytes, _mm512_setzero_si512());
    }
    static Register addQuadWords(Register a, Register b) { return _mm512_add_epi64(a, b); }
    // The register's bytes to `to`, which is aligned to them.
    static void store(void* to, Register value) { _mm512_store_si512(to, value); }
    static Register addDoubleWords(Register a, Register b) { return _mm512_add_epi32(a, b); }
};

} // namespace

std::size_t findLeadPairAvx512(const std::uint8_t* data, std::size_t size, const KernelSets& sets) {
    return findLeadPair<Avx512>(data, size, sets);
}

std::size_t findDigitRunAvx512(const std::uint8_t* data, std::size_t size) {
    return findDigitRun<Avx512>(data, size);
}

std::size_t firstDifferenceAvx512(const std::uint8_t* a, const std::uint8_t* b, std::size_t size) {
    return firstDifference<Avx512>(a, b, size);
}

std::size_t findMaskedWordAvx512(const std::uint8_t* data, std::size_t size, std::uint16_t mask,
                                 std::uint16_t value) {
    return findMaskedWord<Avx512>(data, size, mask, value);
}

void markMaskedWordsAvx512(const std::uint8_t* data, std::size_t size, const std::uint16_t* words,
                           std::uint64_t* first, std::uint64_t* second) {
    markMaskedWords<Avx512>(data, size, words, first, second);
}

std::size_t findAnyWordAvx512(const std::uint8_t* data, std::size_t size,
                              const std::uint16_t* words) {
    return findAnyWord<Avx512>(data, size, words);
}

void surveyChunkAvx512(const std::uint8_t* chunk, std::uint16_t mask, std::uint16_t value,
                       ChunkSurvey& survey) {
    surveyChunk<Avx512>(chunk, mask, value, survey);
}

std::uint32_t wordSumAvx512(const std::uint8_t* data, std::size_t size) {
    return wordSum<Avx512>(data, size);
}

std::uint32_t byteSumAvx512(const std::uint8_t* data, std::size_t size) {
    return byteSum<Avx512>(data, size);
}

} // namespace kvarnol
