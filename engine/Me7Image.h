#pragma once

#include "engine/ByteRange.h"
#include "engine/WordSearch.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace kvarnol::me7 {

// The unit's processor sees its flash at 0x800000, and the image's tables
// address it there; some images' tables count from 0 instead. The 0-based
// offset in the image of a table's address, or nothing when the address
// lies in neither window of 1 MiB.
inline std::optional<std::int64_t> offsetOfFlashAddress(std::uint32_t address) {
    constexpr std::uint32_t flashBase = 0x800000;
    constexpr std::uint32_t window = 0x100000;
    if (address >= flashBase && address - flashBase < window)
        return address - flashBase;
    if (address < window)
        return address;
    return std::nullopt;
}

// The bytes of an image, read as the unit reads them: words and double
// words low byte first. Every read is checked against the image's end.
class Me7Image {
public:
    // The flash sizes of the units: 512 KiB and 1 MiB.
    static constexpr std::int64_t smallFlash = 512 * 1024;
    static constexpr std::int64_t largeFlash = 1024 * 1024;

    // The flash a file of `size` bytes may hold when the image says nothing
    // of it: the smaller that holds it. A shorter file is a cut-off image.
    static std::int64_t flashHolding(std::int64_t size) {
        return size <= smallFlash ? smallFlash : largeFlash;
    }

    explicit Me7Image(std::span<const std::uint8_t> bytes)
        : Me7Image(bytes, flashHolding(static_cast<std::int64_t>(bytes.size()))) {}
    Me7Image(std::span<const std::uint8_t> bytes, std::int64_t flashSize)
        : bytes_(bytes), flashSize_(flashSize) {}

    std::int64_t size() const { return static_cast<std::int64_t>(bytes_.size()); }

    // The flash the image was read from. A file may hold less of it (cut
    // off) or more (a 512 KiB flash padded to 1 MiB with erased bytes).
    std::int64_t flashSize() const { return flashSize_; }

    bool holds(std::int64_t offset, std::int64_t count) const {
        return offset >= 0 && count >= 0 && offset <= size() - count;
    }
    bool holds(const ByteRange& range) const { return holds(range.firstOffset(), range.length()); }

    std::optional<std::uint32_t> word(std::int64_t offset) const {
        if (!holds(offset, 2))
            return std::nullopt;
        return wordAt(offset);
    }
    std::optional<std::uint32_t> doubleWord(std::int64_t offset) const {
        if (!holds(offset, 4))
            return std::nullopt;
        return doubleWordAt(offset);
    }

    // Unchecked reads, for loops that have checked their bounds.
    std::uint32_t byteAt(std::int64_t offset) const { return bytes_[offset]; }
    std::uint32_t wordAt(std::int64_t offset) const {
        return bytes_[offset] | static_cast<std::uint32_t>(bytes_[offset + 1]) << 8;
    }
    std::uint32_t doubleWordAt(std::int64_t offset) const {
        if constexpr (std::endian::native != std::endian::little)
            return wordAt(offset) | wordAt(offset + 2) << 16;
        std::uint32_t value;
        std::memcpy(&value, bytes_.data() + offset, sizeof value);
        return value;
    }

    // Calls `visit(offset)` for each offset of a word, in order, whose bits
    // under `mask` equal `value`, until it returns true; then that offset.
    template <typename Visit>
    std::optional<std::int64_t> findWord(std::uint16_t mask, std::uint16_t value,
                                         Visit visit) const {
        return eachWordFound(
            [&](std::span<const std::uint8_t> bytes) { return findMaskedWord(bytes, mask, value); },
            visit);
    }

    // Each offset of a word that is one of `words`, as findWord.
    template <typename Visit>
    std::optional<std::int64_t> findAnyWord(const std::array<std::uint16_t, 4>& words,
                                            Visit visit) const {
        return eachWordFound(
            [&](std::span<const std::uint8_t> bytes) { return kvarnol::findAnyWord(bytes, words); },
            visit);
    }

    // What one walk over the image finds, which most of the check needs:
    // it goes over the image once, each word loaded once for all of it.
    struct Survey {
        // The word sum of each whole chunk of chunkSize bytes.
        std::vector<std::uint32_t> chunkSums;
        // The offsets of the double words followed by their complement.
        std::vector<std::size_t> complementPairs;
        // The offsets of the words 0x0080 to 0x0083: the high words of the
        // addresses 0x800000 to 0x83FFFF, where the program's and the
        // data's tables and the code's loads of the data's ranges begin.
        std::vector<std::size_t> flashHighWords;
    };
    static constexpr std::int64_t chunkSize = WordSurvey::chunkSize;

    const Survey& survey() const {
        if (!survey_)
            survey_ = walk();
        return *survey_;
    }

    std::span<const std::uint8_t> bytes() const { return bytes_; }
    std::span<const std::uint8_t> bytes(const ByteRange& range) const {
        return bytes_.subspan(static_cast<std::size_t>(range.firstOffset()),
                              static_cast<std::size_t>(range.length()));
    }

    // The sum, modulo 2^32, of the words that begin in `range`, or nothing
    // when the range is not wholly in the image. The multipoint blocks and
    // the program's ranges cover the image twice over: the sums of its
    // chunks, computed once, serve both, the ragged ends of a range summed
    // on their own.
    std::optional<std::uint32_t> wordSum(const ByteRange& range) const {
        if (!holds(range))
            return std::nullopt;
        const std::int64_t first = range.firstOffset();
        const std::int64_t last = range.lastOffset();
        const std::int64_t firstChunk = (first + chunkSize - 1) / chunkSize;
        const std::int64_t endChunk = (last + 1) / chunkSize;
        if (first % 2 != 0 || endChunk - firstChunk < 2)
            return kvarnol::wordSum(bytes(range));
        const auto& sums = survey().chunkSums;
        std::uint32_t sum =
            kvarnol::wordSum(bytes(ByteRange::fromOffsets(first, firstChunk * chunkSize - 1)));
        for (std::int64_t chunk = firstChunk; chunk < endChunk; ++chunk)
            sum += sums[static_cast<std::size_t>(chunk)];
        return sum + kvarnol::wordSum(bytes(ByteRange::fromOffsets(endChunk * chunkSize, last)));
    }

    // The sum, modulo 2^32, of the bytes of `range`, or nothing when the
    // range is not wholly in the image.
    std::optional<std::uint32_t> byteSum(const ByteRange& range) const {
        if (!holds(range))
            return std::nullopt;
        return kvarnol::byteSum(bytes(range));
    }

private:
    // Calls `visit` at each offset of a word that `find` finds, in order,
    // until it returns true; then that offset.
    template <typename Find, typename Visit>
    std::optional<std::int64_t> eachWordFound(Find find, Visit visit) const {
        for (std::size_t at = 0; at + 2 <= bytes_.size(); at += 2) {
            at += find(bytes_.subspan(at));
            if (at + 2 > bytes_.size())
                break;
            if (visit(static_cast<std::int64_t>(at)))
                return static_cast<std::int64_t>(at);
        }
        return std::nullopt;
    }

    // The survey in one pass over the image (surveyWords), the high words
    // being the words 0x0080 to 0x0083.
    Survey walk() const {
        WordSurvey found = surveyWords(bytes_, 0xFFFC, 0x0080);
        return {std::move(found.chunkSums), std::move(found.complementPairs),
                std::move(found.matchingWords)};
    }

    std::span<const std::uint8_t> bytes_;
    std::int64_t flashSize_;
    mutable std::optional<Survey> survey_;
};

} // namespace kvarnol::me7
