#pragma once

// The vector kernels, one for each kind of register: findLeadPair's
// (ByteSearch.h) with the sets they take, findDigitRun's (DigitRuns.h),
// firstDifference's (FileDifference.h), and the searches and sums over
// words of an ME7 image (WordSearch.h). VectorKernels.h is how they are
// written.

#include <cstddef>
#include <cstdint>

namespace kvarnol {

// The sets as the kernels take them.
struct KernelSets {
    static constexpr std::size_t mostLeads = 4;
    static constexpr std::size_t mostOthers = 4;
    std::uint8_t leads[mostLeads];
    std::size_t leadCount; // 1 to mostLeads
    // The followers that are no leads (every lead is a follower too).
    std::uint8_t others[mostOthers];
    std::size_t otherCount; // 0 to mostOthers
    bool isFollower[256];   // for each byte value
};

std::size_t findLeadPairSse2(const std::uint8_t* data, std::size_t size, const KernelSets& sets);
std::size_t findLeadPairAvx2(const std::uint8_t* data, std::size_t size, const KernelSets& sets);
std::size_t findLeadPairAvx512(const std::uint8_t* data, std::size_t size, const KernelSets& sets);

std::size_t findDigitRunSse2(const std::uint8_t* data, std::size_t size);
std::size_t findDigitRunAvx2(const std::uint8_t* data, std::size_t size);
std::size_t findDigitRunAvx512(const std::uint8_t* data, std::size_t size);

std::size_t findMaskedWordSse2(const std::uint8_t* data, std::size_t size, std::uint16_t mask,
                               std::uint16_t value);
std::size_t findMaskedWordAvx2(const std::uint8_t* data, std::size_t size, std::uint16_t mask,
                               std::uint16_t value);
std::size_t findMaskedWordAvx512(const std::uint8_t* data, std::size_t size, std::uint16_t mask,
                                 std::uint16_t value);

std::size_t findAnyWordSse2(const std::uint8_t* data, std::size_t size, const std::uint16_t* words);
std::size_t findAnyWordAvx2(const std::uint8_t* data, std::size_t size, const std::uint16_t* words);
std::size_t findAnyWordAvx512(const std::uint8_t* data, std::size_t size,
                              const std::uint16_t* words);

// `words` holds two masks, each followed by its value; a mark word of
// each to every whole 128 bytes of `data` (markMaskedWords, WordSearch.h).
void markMaskedWordsSse2(const std::uint8_t* data, std::size_t size, const std::uint16_t* words,
                         std::uint64_t* first, std::uint64_t* second);
void markMaskedWordsAvx2(const std::uint8_t* data, std::size_t size, const std::uint16_t* words,
                         std::uint64_t* first, std::uint64_t* second);
void markMaskedWordsAvx512(const std::uint8_t* data, std::size_t size, const std::uint16_t* words,
                           std::uint64_t* first, std::uint64_t* second);

// One chunk of an image surveyed (surveyWords, WordSearch.h): the sum of
// its words, and the offsets in it, in order, of the words that begin a
// double word followed by its complement and of the words whose bits under
// a mask equal a value.
struct ChunkSurvey {
    static constexpr std::size_t size = 1024;
    std::uint32_t wordSum;
    std::size_t pairCount;
    std::size_t matchingCount;
    std::uint16_t pairs[size / 2];
    std::uint16_t matching[size / 2];
};

// `chunk` holds ChunkSurvey::size bytes and at least 6 more after them,
// which the pairs that begin at its end reach into.
void surveyChunkSse2(const std::uint8_t* chunk, std::uint16_t mask, std::uint16_t value,
                     ChunkSurvey& survey);
void surveyChunkAvx2(const std::uint8_t* chunk, std::uint16_t mask, std::uint16_t value,
                     ChunkSurvey& survey);
void surveyChunkAvx512(const std::uint8_t* chunk, std::uint16_t mask, std::uint16_t value,
                       ChunkSurvey& survey);

std::uint32_t wordSumSse2(const std::uint8_t* data, std::size_t size);
std::uint32_t wordSumAvx2(const std::uint8_t* data, std::size_t size);
std::uint32_t wordSumAvx512(const std::uint8_t* data, std::size_t size);

std::uint32_t byteSumSse2(const std::uint8_t* data, std::size_t size);
std::uint32_t byteSumAvx2(const std::uint8_t* data, std::size_t size);
std::uint32_t byteSumAvx512(const std::uint8_t* data, std::size_t size);

std::size_t firstDifferenceSse2(const std::uint8_t* a, const std::uint8_t* b, std::size_t size);
std::size_t firstDifferenceAvx2(const std::uint8_t* a, const std::uint8_t* b, std::size_t size);
std::size_t firstDifferenceAvx512(const std::uint8_t* a, const std::uint8_t* b, std::size_t size);

} // namespace kvarnol
