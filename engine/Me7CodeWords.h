#pragma once

#include "engine/WordSearch.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kvarnol::me7 {

// The instructions of an ME7 image's code that the reading of its far
// calls starts from (Me7CallSites.h), marked in one pass over the image's
// words (markMaskedWords): each load of an immediate into R12 ("mov R12,
// #word", 0xE6 0xFC) and each load of a word variable into a general
// register ("mov Rn, address", 0xF2 0xF0 + n), at even offsets. The
// reading asks of every call which of them lie shortly before it, which
// the marks tell in a few operations.
class CodeWords {
public:
    explicit CodeWords(std::span<const std::uint8_t> image);

    // The loads in [first, end) as bits, bit i for the word at first + 2i:
    // `first` even, at most 128 bytes, within the image.
    std::uint64_t loadsOfR12(std::size_t first, std::size_t end) const {
        return bitsBetween(marks_.first, first, end);
    }
    std::uint64_t loadsOfVariables(std::size_t first, std::size_t end) const {
        return bitsBetween(marks_.second, first, end);
    }

    // Hands the offset of each load of R12 to `use`, in order.
    template <typename Use> void forEachLoadOfR12(Use use) const {
        for (std::size_t mark = 0; mark < marks_.first.size(); ++mark)
            for (std::uint64_t bits = marks_.first[mark]; bits != 0; bits &= bits - 1)
                use(128 * mark + 2 * static_cast<std::size_t>(std::countr_zero(bits)));
    }

    // The bits of the words in [first, end) of marks of a bit per word, as
    // above.
    static std::uint64_t bitsBetween(const std::vector<std::uint64_t>& marks, std::size_t first,
                                     std::size_t end) {
        if (end <= first)
            return 0;
        const std::size_t word = first / 2;
        const std::size_t count = (end - first + 1) / 2;
        const std::size_t mark = word / 64;
        const auto shift = static_cast<unsigned>(word % 64);
        std::uint64_t bits = marks[mark] >> shift;
        if (shift != 0 && mark + 1 < marks.size())
            bits |= marks[mark + 1] << (64 - shift);
        return count >= 64 ? bits : bits & ((std::uint64_t{1} << count) - 1);
    }

private:
    WordMarks marks_;
};

} // namespace kvarnol::me7
