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

// The offset of the first double word followed by its bitwise complement,
// or bytes.size() when there is none.
std::size_t findComplementPair(std::span<const std::uint8_t> bytes);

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
        std::size_t (*findComplementPair)(std::span<const std::uint8_t>);
        std::uint32_t (*wordSum)(std::span<const std::uint8_t>);
        std::uint32_t (*byteSum)(std::span<const std::uint8_t>);
    } find;
};
std::vector<WordSearch> wordSearchesOfThisProcessor();

} // namespace kvarnol
