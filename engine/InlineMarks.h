#pragma once

#include "engine/FoundMap.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kvarnol {

// What the scan for inline tables (InlineStructures.h) asks of each byte of
// an image, 64 bytes at a time, a bit for each byte (bit i for byte i) or
// for each two-byte word at the chunk's even offsets (bit j for the word at
// byte 2j), words read in a byte order:
// - possible: the bytes where a structure may begin, as far as the first
//   steps of its first axis tell. A count of one byte (2 to 32) of 3 or
//   more followed by rising bytes: two steps, a third for a count of 4 or
//   more, a fourth for one of 5 or more. Two such counts followed by a
//   first axis of bytes that rises once, twice from a first count of 3,
//   three times from 4; or, at an even offset, by words that do so. A count
//   of two bytes at an even offset likewise, its axes of words.
// - rises: the bytes less than the byte after them;
// - wordRises, signedWordRises: the words less than the word after them,
//   as unsigned values and as two's complement;
// - axisStarts: the words that are a count of 3 to 32 followed by two
//   rising steps of unsigned words; otherAxisCounts the words that are a
//   count of 3 to 32 in the other byte order: where the axes that tell the
//   image's order may begin.
struct ChunkMarks {
    std::uint64_t possible = 0;
    std::uint64_t rises = 0;
    std::uint32_t wordRises = 0;
    std::uint32_t signedWordRises = 0;
    std::uint32_t axisStarts = 0;
    std::uint32_t otherAxisCounts = 0;

    friend bool operator==(const ChunkMarks&, const ChunkMarks&) = default;
};

// The bytes after the chunk's 64 that its marks read.
inline constexpr unsigned marksReadAhead = 16;

// The marks of the 64 bytes at `chunk`, words in `order`.
using MarkChunk = ChunkMarks (*)(const std::uint8_t* chunk, ByteOrder order);
// The marks of `count` chunks one after another from `first`, into `out`;
// the bytes after the last that its marks read are there.
using MarkChunks = void (*)(const std::uint8_t* first, std::size_t count, ByteOrder order,
                            ChunkMarks* out);

// The marks of a chunk of filler, all 00 or all FF (erased flash), told
// from the bytes after it alone; nothing for any other chunk. About half
// an image may be filler.
std::optional<ChunkMarks> marksOfFiller(const std::uint8_t* chunk, ByteOrder order);
// The marks of a chunk known to be filler, as marksOfFiller gives them.
ChunkMarks marksOfKnownFiller(const std::uint8_t* chunk, ByteOrder order);

// Byte by byte, and the way of the vector registers in use (Kernels.h):
// AVX-512's, AVX2's or SSE2's where that is the way in use, else the
// byte-by-byte one after marksOfFiller. Either way the marks of
// filler are told from its first bytes, without the full marking.
ChunkMarks marksOfChunkPlain(const std::uint8_t* chunk, ByteOrder order);
MarkChunk markingInUse();
MarkChunks chunkMarkingInUse();

#if defined(__x86_64__)
ChunkMarks marksOfChunkAvx512(const std::uint8_t* chunk, ByteOrder order);
void markChunksAvx512(const std::uint8_t* first, std::size_t count, ByteOrder order,
                      ChunkMarks* out);
ChunkMarks marksOfChunkSse2(const std::uint8_t* chunk, ByteOrder order);
void markChunksSse2(const std::uint8_t* first, std::size_t count, ByteOrder order, ChunkMarks* out);
ChunkMarks marksOfChunkAvx2(const std::uint8_t* chunk, ByteOrder order);
void markChunksAvx2(const std::uint8_t* first, std::size_t count, ByteOrder order, ChunkMarks* out);
#endif

} // namespace kvarnol
