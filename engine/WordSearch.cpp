/*
 * Searches, marks and adds up the two-byte words, low byte first, at the even offsets of a span of
 * bytes. A public function asks waysInUse for one set of ways, from a table built once, and passes
 * its arguments on. The plain ways go word by word, and the vector kernels must give the same
 * results. The survey and the marks each have one driver for both: it hands the kernel the blocks
 * it can take whole and does the ragged end the plain way. An odd last byte belongs to no word,
 * though byteSum counts it.
 */
#include "engine/WordSearch.h"
#include "engine/KernelSets.h"
#include "engine/Kernels.h"

#include <algorithm>

namespace kvarnol {

namespace {

// Nothing is checked here: the caller makes sure that offset + 2 is within the bytes.
std::uint32_t wordAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return bytes[offset] | static_cast<std::uint32_t>(bytes[offset + 1]) << 8;
}

std::size_t findMaskedWordPlain(std::span<const std::uint8_t> bytes, std::uint16_t mask,
                                std::uint16_t value) {
    for (std::size_t offset = 0; offset + 2 <= bytes.size(); offset += 2)
        if ((wordAt(bytes, offset) & mask) == value)
            return offset;
    // The size itself means no match, even when it is odd: 5 bytes without one give 5, though the
    // last word tried is at 2.
    return bytes.size();
}

// The first place that holds any of the four words wins, whatever their order in the array.
std::size_t findAnyWordPlain(std::span<const std::uint8_t> bytes,
                             const std::array<std::uint16_t, 4>& words) {
    for (std::size_t offset = 0; offset + 2 <= bytes.size(); offset += 2)
        if (std::find(words.begin(), words.end(), wordAt(bytes, offset)) != words.end())
            return offset;
    return bytes.size();
}

// Wraps around modulo 2^32. The bytes 01 02 03 give 0x0201 = 513, without the odd last one.
std::uint32_t wordSumPlain(std::span<const std::uint8_t> bytes) {
    std::uint32_t sum = 0;
    for (std::size_t offset = 0; offset + 2 <= bytes.size(); offset += 2)
        sum += wordAt(bytes, offset);
    return sum;
}

std::uint32_t byteSumPlain(std::span<const std::uint8_t> bytes) {
    std::uint32_t sum = 0;
    for (const std::uint8_t byte : bytes)
        sum += byte;
    return sum;
}

// Reads 8 bytes from `offset`, which the caller has checked. The words 1234 00FF EDCB FF00 are
// such a pair: 1234 with EDCB and 00FF with FF00 each give FFFF.
bool isComplementPairAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return (wordAt(bytes, offset) ^ wordAt(bytes, offset + 4)) == 0xFFFF &&
           (wordAt(bytes, offset + 2) ^ wordAt(bytes, offset + 6)) == 0xFFFF;
}

// The survey of the chunk of `length` bytes (at most ChunkSurvey::size)
// that begins `bytes`, word by word; a pair that begins in it may end in
// the bytes after it.
void surveyChunkPlain(std::span<const std::uint8_t> bytes, std::size_t length, std::uint16_t mask,
                      std::uint16_t value, ChunkSurvey& survey) {
    // The caller uses one ChunkSurvey again for every chunk, so the counts start afresh; entries
    // past them are left over from before.
    survey.wordSum = 0;
    survey.pairCount = 0;
    survey.matchingCount = 0;
    for (std::size_t offset = 0; offset < length && offset + 2 <= bytes.size(); offset += 2) {
        const std::uint32_t word = wordAt(bytes, offset);
        survey.wordSum += word;
        if ((word & mask) == value)
            survey.matching[survey.matchingCount++] = static_cast<std::uint16_t>(offset);
        // The test is against all the bytes, not `length`, so a pair that crosses into the next
        // chunk is found, and found once, by the chunk it begins in.
        if (offset + 8 <= bytes.size() && isComplementPairAt(bytes, offset))
            survey.pairs[survey.pairCount++] = static_cast<std::uint16_t>(offset);
    }
}

using ChunkKernel = void (*)(const std::uint8_t*, std::uint16_t, std::uint16_t, ChunkSurvey&);

// The offsets found in the chunk at `chunk`, added to `offsets` as offsets of
// the whole bytes.
void addOffsets(std::vector<std::size_t>& offsets, std::size_t chunk, const std::uint16_t* inChunk,
                std::size_t count) {
    // Grown once and then filled in place. Chunks come in rising order and so do the offsets
    // within each, which keeps the whole list sorted.
    const std::size_t before = offsets.size();
    offsets.resize(before + count);
    std::size_t* added = offsets.data() + before;
    for (std::size_t i = 0; i < count; ++i)
        added[i] = chunk + inChunk[i];
}

// The survey chunk by chunk; `kernel` surveys each chunk that has the bytes
// after it which its pairs may reach into, the plain way the others: the
// ragged end of the bytes.
WordSurvey surveyWordsBy(ChunkKernel kernel, std::span<const std::uint8_t> bytes,
                         std::uint16_t mask, std::uint16_t value) {
    // The kernel is given no length and surveys ChunkSurvey::size bytes each time, so the two
    // sizes must agree.
    static_assert(WordSurvey::chunkSize == ChunkSurvey::size);
    constexpr std::size_t chunkSize = WordSurvey::chunkSize;
    WordSurvey survey;
    survey.chunkSums.reserve(bytes.size() / chunkSize);
    ChunkSurvey chunk;
    for (std::size_t at = 0; at < bytes.size(); at += chunkSize) {
        const auto rest = bytes.subspan(at);
        const std::size_t length = std::min(chunkSize, rest.size());
        // A pair that begins at the chunk's last word, chunkSize - 2, ends 8 bytes on, at
        // chunkSize + 6. The kernel reads that far without asking, so a full chunk with fewer
        // bytes after it goes the plain way.
        if (kernel && rest.size() >= chunkSize + 6)
            kernel(rest.data(), mask, value, chunk);
        else
            surveyChunkPlain(rest, length, mask, value, chunk);
        // Whole chunks alone have a sum, whichever way surveyed them, so there are bytes.size() /
        // chunkSize sums. What is found in a shorter last chunk is still added below.
        if (length == chunkSize)
            survey.chunkSums.push_back(chunk.wordSum);
        addOffsets(survey.complementPairs, at, chunk.pairs, chunk.pairCount);
        addOffsets(survey.matchingWords, at, chunk.matching, chunk.matchingCount);
    }
    return survey;
}

WordSurvey surveyWordsPlain(std::span<const std::uint8_t> bytes, std::uint16_t mask,
                            std::uint16_t value) {
    return surveyWordsBy(nullptr, bytes, mask, value);
}

using MarkKernel = void (*)(const std::uint8_t*, std::size_t, const std::uint16_t*, std::uint64_t*,
                            std::uint64_t*);

// The marks of the words from mark word `from` on, word by word.
void markWordsPlain(std::span<const std::uint8_t> bytes, MaskedWord first, MaskedWord second,
                    std::size_t from, WordMarks& marks) {
    // A mark word stands for 64 words, or 128 bytes: word 70, at byte 140, is bit 6 of mark word
    // 1. Bits are only set here, so the marks from `from` on must be zero beforehand.
    for (std::size_t word = from * 64; 2 * word + 2 <= bytes.size(); ++word) {
        const std::uint32_t value = wordAt(bytes, 2 * word);
        const std::uint64_t bit = std::uint64_t{1} << (word % 64);
        if ((value & first.mask) == first.value)
            marks.first[word / 64] |= bit;
        if ((value & second.mask) == second.value)
            marks.second[word / 64] |= bit;
    }
}

// `kernel` marks the whole rounds of 128 bytes, the plain way the rest.
WordMarks markMaskedWordsBy(MarkKernel kernel, std::span<const std::uint8_t> bytes,
                            MaskedWord first, MaskedWord second) {
    constexpr std::size_t round = 128;
    // Rounded up, so that a part of a round has its mark word too: 130 bytes are 65 words and take
    // 2 mark words.
    const std::size_t markWords = (bytes.size() / 2 + 63) / 64;
    WordMarks marks{std::vector<std::uint64_t>(markWords), std::vector<std::uint64_t>(markWords)};
    std::size_t from = 0;
    if (kernel) {
        const std::array<std::uint16_t, 4> words{first.mask, first.value, second.mask,
                                                 second.value};
        // Writes one mark word to each vector per whole round, which is never more than markWords.
        kernel(bytes.data(), bytes.size(), words.data(), marks.first.data(), marks.second.data());
        // With 300 bytes the kernel fills mark words 0 and 1, and the plain way goes on from word
        // 128, at byte 256, into mark word 2.
        from = bytes.size() / round;
    }
    markWordsPlain(bytes, first, second, from, marks);
    return marks;
}

WordMarks markMaskedWordsPlain(std::span<const std::uint8_t> bytes, MaskedWord first,
                               MaskedWord second) {
    return markMaskedWordsBy(nullptr, bytes, first, second);
}

#if defined(__x86_64__)

// The kernel is a template argument, so each instance is an ordinary function with the parameters
// of surveyWordsPlain and can take its place in the table.
template <ChunkKernel kernel>
WordSurvey surveyWordsIn(std::span<const std::uint8_t> bytes, std::uint16_t mask,
                         std::uint16_t value) {
    return surveyWordsBy(kernel, bytes, mask, value);
}

template <std::size_t (*kernel)(const std::uint8_t*, std::size_t, std::uint16_t, std::uint16_t)>
std::size_t findMaskedWordIn(std::span<const std::uint8_t> bytes, std::uint16_t mask,
                             std::uint16_t value) {
    return kernel(bytes.data(), bytes.size(), mask, value);
}

template <std::size_t (*kernel)(const std::uint8_t*, std::size_t, const std::uint16_t*)>
std::size_t findAnyWordIn(std::span<const std::uint8_t> bytes,
                          const std::array<std::uint16_t, 4>& words) {
    // The kernels read four words from this pointer, which the array's fixed length guarantees.
    return kernel(bytes.data(), bytes.size(), words.data());
}

template <MarkKernel kernel>
WordMarks markMaskedWordsIn(std::span<const std::uint8_t> bytes, MaskedWord first,
                            MaskedWord second) {
    return markMaskedWordsBy(kernel, bytes, first, second);
}

template <std::uint32_t (*kernel)(const std::uint8_t*, std::size_t)>
std::uint32_t sumIn(std::span<const std::uint8_t> bytes) {
    return kernel(bytes.data(), bytes.size());
}

#endif

// The table is built at the first call, which the language makes safe among threads, and lives on,
// so the reference stays good. kernelsInUse() is asked at every call and must give an index within
// the table; nothing checks it here.
const WordSearch::Ways& waysInUse() {
    static const auto searches = wordSearchesOfThisProcessor();
    return searches[kernelsInUse()].find;
}

} // namespace

// The sets stand in the order plain, SSE2, AVX2, AVX-512, and all but the plain one exist only on
// x86-64. Within a set the position decides what a function is used for. The word sum and the byte
// sum have the same type, so swapping them would compile without a word and give wrong sums.
std::vector<WordSearch> wordSearchesOfThisProcessor() {
    return searchesOfThisProcessor<WordSearch>({
        {findMaskedWordPlain, findAnyWordPlain, wordSumPlain,
         byteSumPlain,        surveyWordsPlain, markMaskedWordsPlain},
#if defined(__x86_64__)
            {findMaskedWordIn<findMaskedWordSse2>,
             findAnyWordIn<findAnyWordSse2>,
             sumIn<wordSumSse2>,
             sumIn<byteSumSse2>,
             surveyWordsIn<surveyChunkSse2>,
             markMaskedWordsIn<markMaskedWordsSse2>},
            {findMaskedWordIn<findMaskedWordAvx2>,
             findAnyWordIn<findAnyWordAvx2>,
             sumIn<wordSumAvx2>,
             sumIn<byteSumAvx2>,
             surveyWordsIn<surveyChunkAvx2>,
             markMaskedWordsIn<markMaskedWordsAvx2>},
            {findMaskedWordIn<findMaskedWordAvx512>,
             findAnyWordIn<findAnyWordAvx512>,
             sumIn<wordSumAvx512>,
             sumIn<byteSumAvx512>,
             surveyWordsIn<surveyChunkAvx512>,
             markMaskedWordsIn<markMaskedWordsAvx512>},
#endif
    });
}

// A result equal to bytes.size() means no match; compare before reading there.
std::size_t findMaskedWord(std::span<const std::uint8_t> bytes, std::uint16_t mask,
                           std::uint16_t value) {
    return waysInUse().findMaskedWord(bytes, mask, value);
}

std::size_t findAnyWord(std::span<const std::uint8_t> bytes,
                        const std::array<std::uint16_t, 4>& words) {
    return waysInUse().findAnyWord(bytes, words);
}

WordSurvey surveyWords(std::span<const std::uint8_t> bytes, std::uint16_t mask,
                       std::uint16_t value) {
    return waysInUse().surveyWords(bytes, mask, value);
}

// Bits past the last word stay 0 even where a value of 0 is sought, since no word is read there.
WordMarks markMaskedWords(std::span<const std::uint8_t> bytes, MaskedWord first,
                          MaskedWord second) {
    return waysInUse().markMaskedWords(bytes, first, second);
}

std::uint32_t wordSum(std::span<const std::uint8_t> bytes) {
    return waysInUse().wordSum(bytes);
}

std::uint32_t byteSum(std::span<const std::uint8_t> bytes) {
    return waysInUse().byteSum(bytes);
}

} // namespace kvarnol
