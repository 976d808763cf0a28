// The marks of the inline tables' scan (InlineMarks.h) with AVX2's
// registers of 32 bytes, two a chunk. This file is compiled for AVX2 and
// runs only where the processor has it.

#include "engine/InlineMarksVector.h"

#include <immintrin.h>

namespace kvarnol {

namespace {

struct Avx2 {
    using Register = __m256i;
    static constexpr unsigned width = 32;

    static Register load(const std::uint8_t* at) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    }
    // The bytes of each word swapped, in one shuffle.
    static Register swappedWords(Register words) {
        const __m256i swap =
            _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, //
                             1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
        return _mm256_shuffle_epi8(words, swap);
    }
    static Register zero() { return _mm256_setzero_si256(); }
    static Register broadcastByte(int byte) { return _mm256_set1_epi8(static_cast<char>(byte)); }
    static Register broadcastWord(int word) { return _mm256_set1_epi16(static_cast<short>(word)); }
    static Register both(Register a, Register b) { return _mm256_and_si256(a, b); }
    static Register equalBytes(Register a, Register b) { return _mm256_cmpeq_epi8(a, b); }
    static Register signedBytesAbove(Register a, Register b) { return _mm256_cmpgt_epi8(a, b); }
    static Register subtractBytesToZero(Register a, Register b) { return _mm256_subs_epu8(a, b); }
    static Register equalWords(Register a, Register b) { return _mm256_cmpeq_epi16(a, b); }
    static Register signedWordsAbove(Register a, Register b) { return _mm256_cmpgt_epi16(a, b); }
    static Register subtractWordsToZero(Register a, Register b) { return _mm256_subs_epu16(a, b); }
    static std::uint64_t bits(Register mask) {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(mask));
    }
};

} // namespace

ChunkMarks marksOfChunkAvx2(const std::uint8_t* chunk, ByteOrder order) {
    return marksWith<Avx2>(chunk, order);
}

void markChunksAvx2(const std::uint8_t* first, std::size_t count, ByteOrder order,
                    ChunkMarks* out) {
    markChunksWith<Avx2>(first, count, order, out);
}

} // namespace kvarnol
