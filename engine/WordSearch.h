#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kvarnol {

// Searches and sums over the words of a firmware image: words of two
// bytes, low byte first, at the even offsets of `bytes`, as the control
// units of the C16x family read them. Each takes the widest vector register
// the processor has, as findLeadPair does (Kernels.h).

// The offset of the first word whose bits under `mask` equal `value`, or
// bytes.size() when there is none.
std::size_t findMaskedWord(std::span<const std::uint8_t> bytes, std::uint16_t mask,
                           std::uint16_t value);

// The offset of the first word that is one of `words`, or bytes.size()
// when there is none; four at a time, one pass for all of them.
std::size_t findAnyWord(std::span<const std::uint8_t> bytes,
                        const std::array<std::uint16_t, 4>& words);

// The words whose bits under a mask equal a value.
struct MaskedWord {
    std::uint16_t mask = 0xFFFF;
    std::uint16_t value = 0;
};

// Which words are each of two masked words, a bit per word: the word at
// offset 2i is bit i % 64 of mark word i / 64. Marked in one pass over
// `bytes`, each word loaded once for both.
struct WordMarks {
    std::vector<std::uint64_t> first;
    std::vector<std::uint64_t> second;
};

WordMarks markMaskedWords(std::span<const std::uint8_t> bytes, MaskedWord first, MaskedWord second);

// What one pass over the words of an image finds, which most of the check
// of its checksums needs (Me7Image.h).
struct WordSurvey {
    static constexpr std::size_t chunkSize = 1024;
    // The word sum of each whole chunk of chunkSize bytes, as wordSum.
    std::vector<std::uint32_t> chunkSums;
    // The offsets of the double words followed by their bitwise
    // complement.
    std::vector<std::size_t> complementPairs;
    // The offsets of the words whose bits under the mask equal the value,
    // as findMaskedWord finds them one after another.
    std::vector<std::size_t> matchingWords;
};

// Everything a WordSurvey holds, in one pass over `bytes`, each word loaded
// once for all of it.
WordSurvey surveyWords(std::span<const std::uint8_t> bytes, std::uint16_t mask,
                       std::uint16_t value);

// The sum of the words, modulo 2^32; an odd last byte is left out.
std::uint32_t wordSum(std::span<const std::uint8_t> bytes);

// The sum of the bytes, modulo 2^32.
std::uint32_t byteSum(std::span<const std::uint8_t> bytes);

// Each way of these on this processor, the plain one first, so that the
// tests check every one of them.
struct WordSearch {
    std::string_view name;
    struct Ways {
        std::size_t (*findMaskedWord)(std::span<const std::uint8_t>, std::uint16_t, std::uint16_t);
        std::size_t (*findAnyWord)(std::span<const std::uint8_t>,
                                   const std::array<std::uint16_t, 4>&);
        std::uint32_t (*wordSum)(std::span<const std::uint8_t>);
        std::uint32_t (*byteSum)(std::span<const std::uint8_t>);
        WordSurvey (*surveyWords)(std::span<const std::uint8_t>, std::uint16_t, std::uint16_t);
        WordMarks (*markMaskedWords)(std::span<const std::uint8_t>, MaskedWord, MaskedWord);
    } find;
};
std::vector<WordSearch> wordSearchesOfThisProcessor();

} // namespace kvarnol
