// The marks of the inline tables' scan (InlineMarks.h) with SSE2's
// registers of 16 bytes, four a chunk, which every x86-64 processor has.

#include "engine/InlineMarksVector.h"

#include <emmintrin.h>

namespace kvarnol {

namespace {

struct Sse2 {
    using Register = __m128i;
    static constexpr unsigned width = 16;

    static Register load(const std::uint8_t* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    }
    // SSE2 has no shuffle of bytes: the bytes of each word swapped by shifts.
    static Register swappedWords(Register words) {
        return _mm_or_si128(_mm_slli_epi16(words, 8), _mm_srli_epi16(words, 8));
    }
    static Register zero() { return _mm_setzero_si128(); }
    static Register broadcastByte(int byte) { return _mm_set1_epi8(static_cast<char>(byte)); }
    static Register broadcastWord(int word) { return _mm_set1_epi16(static_cast<short>(word)); }
    static Register both(Register a, Register b) { return _mm_and_si128(a, b); }
    static Register equalBytes(Register a, Register b) { return _mm_cmpeq_epi8(a, b); }
    static Register signedBytesAbove(Register a, Register b) { return _mm_cmpgt_epi8(a, b); }
    static Register subtractBytesToZero(Register a, Register b) { return _mm_subs_epu8(a, b); }
    static Register equalWords(Register a, Register b) { return _mm_cmpeq_epi16(a, b); }
    static Register signedWordsAbove(Register a, Register b) { return _mm_cmpgt_epi16(a, b); }
    static Register subtractWordsToZero(Register a, Register b) { return _mm_subs_epu16(a, b); }
    static std::uint64_t bits(Register mask) {
        return static_cast<std::uint16_t>(_mm_movemask_epi8(mask));
    }
};

} // namespace

ChunkMarks marksOfChunkSse2(const std::uint8_t* chunk, ByteOrder order) {
    return marksWith<Sse2>(chunk, order);
}

void markChunksSse2(const std::uint8_t* first, std::size_t count, ByteOrder order,
                    ChunkMarks* out) {
    markChunksWith<Sse2>(first, count, order, out);
}

} // namespace kvarnol
