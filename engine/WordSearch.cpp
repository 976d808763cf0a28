#include "WordSearch.h"
#include "KernelSets.h"
#include "Kernels.h"

#include <algorithm>

namespace kvarnol {

namespace {

std::uint32_t wordAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return bytes[offset] | static_cast<std::uint32_t>(bytes[offset + 1]) << 8;
}

std::size_t findMaskedWordPlain(std::span<const std::uint8_t> bytes, std::uint16_t mask,
                                std::uint16_t value) {
    for (std::size_t offset = 0; offset + 2 <= bytes.size(); offset += 2)
        if ((wordAt(bytes, offset) & mask) == value)
            return offset;
    return bytes.size();
}

std::size_t findAnyWordPlain(std::span<const std::uint8_t> bytes,
                             const std::array<std::uint16_t, 4>& words) {
    for (std::size_t offset = 0; offset + 2 <= bytes.size(); offset += 2)
        if (std::find(words.begin(), words.end(), wordAt(bytes, offset)) != words.end())
            return offset;
    return bytes.size();
}

std::size_t findComplementPairPlain(std::span<const std::uint8_t> bytes) {
    for (std::size_t offset = 0; offset + 8 <= bytes.size(); offset += 2)
        if ((wordAt(bytes, offset) ^ wordAt(bytes, offset + 4)) == 0xFFFF &&
            (wordAt(bytes, offset + 2) ^ wordAt(bytes, offset + 6)) == 0xFFFF)
            return offset;
    return bytes.size();
}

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

#if defined(__x86_64__)

template <std::size_t (*kernel)(const std::uint8_t*, std::size_t, std::uint16_t, std::uint16_t)>
std::size_t findMaskedWordIn(std::span<const std::uint8_t> bytes, std::uint16_t mask,
                             std::uint16_t value) {
    return kernel(bytes.data(), bytes.size(), mask, value);
}

template <std::size_t (*kernel)(const std::uint8_t*, std::size_t, const std::uint16_t*)>
std::size_t findAnyWordIn(std::span<const std::uint8_t> bytes,
                          const std::array<std::uint16_t, 4>& words) {
    return kernel(bytes.data(), bytes.size(), words.data());
}

template <std::size_t (*kernel)(const std::uint8_t*, std::size_t)>
std::size_t findComplementPairIn(std::span<const std::uint8_t> bytes) {
    return kernel(bytes.data(), bytes.size());
}

template <std::uint32_t (*kernel)(const std::uint8_t*, std::size_t)>
std::uint32_t sumIn(std::span<const std::uint8_t> bytes) {
    return kernel(bytes.data(), bytes.size());
}

#endif

const WordSearch::Ways& waysInUse() {
    static const auto searches = wordSearchesOfThisProcessor();
    return searches[kernelsInUse()].find;
}

} // namespace

std::vector<WordSearch> wordSearchesOfThisProcessor() {
    return searchesOfThisProcessor<WordSearch>({
        {findMaskedWordPlain, findAnyWordPlain, findComplementPairPlain, wordSumPlain,
         byteSumPlain},
#if defined(__x86_64__)
            {findMaskedWordIn<findMaskedWordSse2>, findAnyWordIn<findAnyWordSse2>,
             findComplementPairIn<findComplementPairSse2>, sumIn<wordSumSse2>, sumIn<byteSumSse2>},
            {findMaskedWordIn<findMaskedWordAvx2>, findAnyWordIn<findAnyWordAvx2>,
             findComplementPairIn<findComplementPairAvx2>, sumIn<wordSumAvx2>, sumIn<byteSumAvx2>},
            {findMaskedWordIn<findMaskedWordAvx512>, findAnyWordIn<findAnyWordAvx512>,
             findComplementPairIn<findComplementPairAvx512>, sumIn<wordSumAvx512>,
             sumIn<byteSumAvx512>},
#endif
    });
}

std::size_t findMaskedWord(std::span<const std::uint8_t> bytes, std::uint16_t mask,
                           std::uint16_t value) {
    return waysInUse().findMaskedWord(bytes, mask, value);
}

std::size_t findAnyWord(std::span<const std::uint8_t> bytes,
                        const std::array<std::uint16_t, 4>& words) {
    return waysInUse().findAnyWord(bytes, words);
}

std::size_t findComplementPair(std::span<const std::uint8_t> bytes) {
    return waysInUse().findComplementPair(bytes);
}

std::uint32_t wordSum(std::span<const std::uint8_t> bytes) {
    return waysInUse().wordSum(bytes);
}

std::uint32_t byteSum(std::span<const std::uint8_t> bytes) {
    return waysInUse().byteSum(bytes);
}

} // namespace kvarnol
