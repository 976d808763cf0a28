#pragma once

// The searches of findLeadPair (ByteSearch.h), findDigitRun (DigitRuns.h),
// firstDifference (FileDifference.h) and those of WordSearch.h with the
// survey of an image's chunk, written once for any width of vector
// register. Each file that includes this header is compiled for one kind
// of register and gives one function of each, findLeadPairSse2,
// findDigitRunSse2 and so on, taking the sets as plain data. The templates here have internal
// linkage on purpose: code compiled for AVX2 must never be shared with code that runs on a
// processor without it.

#include "engine/KernelSets.h"

#include <cstddef>
#include <cstdint>

namespace kvarnol {

namespace {

// `Vector` says how to use one kind of register: its width, how to load
// bytes, compare them with a byte and subtract a byte from each, the
// results of two comparisons joined, and the result of a comparison as one
// bit per byte.
// A round takes 64 bytes: which of them are leads and which followers, as
// two 64-bit words; a lead is wanted where the bit of the byte after it is
// a follower's. So nothing but a true find leaves the round early.
template <typename Vector, std::size_t leadCount, std::size_t otherCount>
std::size_t findLeadPairWith(const std::uint8_t* data, std::size_t size, const KernelSets& sets) {
    using Register = typename Vector::Register;
    constexpr std::size_t chunks = 64 / Vector::width;

    Register leads[leadCount];
    for (std::size_t i = 0; i < leadCount; ++i)
        leads[i] = Vector::broadcast(sets.leads[i]);
    Register others[otherCount + 1]; // + 1: no array of length 0
    for (std::size_t i = 0; i < otherCount; ++i)
        others[i] = Vector::broadcast(sets.others[i]);

    std::size_t offset = 0;
    for (; offset + 64 < size; offset += 64) {
        std::uint64_t lead = 0;
        std::uint64_t follower = 0;
        for (std::size_t c = 0; c < chunks; ++c) {
            const Register chunk = Vector::load(data + offset + c * Vector::width);
            auto isLead = Vector::equal(chunk, leads[0]);
            for (std::size_t i = 1; i < leadCount; ++i)
                isLead = Vector::either(isLead, Vector::equal(chunk, leads[i]));
            lead |= Vector::bits(isLead) << (c * Vector::width);
            if constexpr (otherCount > 0) {
                auto isOther = Vector::equal(chunk, others[0]);
                for (std::size_t i = 1; i < otherCount; ++i)
                    isOther = Vector::either(isOther, Vector::equal(chunk, others[i]));
                follower |= Vector::bits(isOther) << (c * Vector::width);
            }
        }
        follower |= lead;
        const std::uint64_t followerAfterRound = sets.isFollower[data[offset + 64]];
        const std::uint64_t found = lead & ((follower >> 1) | (followerAfterRound << 63));
        if (found != 0)
            return offset + static_cast<std::size_t>(__builtin_ctzll(found));
    }
    // The last bytes one by one.
    for (; offset < size; ++offset) {
        bool isLead = false;
        for (std::size_t i = 0; i < leadCount; ++i)
            isLead |= data[offset] == sets.leads[i];
        if (isLead && (offset + 1 == size || sets.isFollower[data[offset + 1]]))
            return offset;
    }
    return size;
}

template <typename Vector, std::size_t leadCount, std::size_t otherCount = 0>
std::size_t findLeadPairWithLeads(const std::uint8_t* data, std::size_t size,
                                  const KernelSets& sets) {
    if constexpr (otherCount < KernelSets::mostOthers)
        if (sets.otherCount != otherCount)
            return findLeadPairWithLeads<Vector, leadCount, otherCount + 1>(data, size, sets);
    return findLeadPairWith<Vector, leadCount, otherCount>(data, size, sets);
}

template <typename Vector, std::size_t leadCount = 1>
std::size_t findLeadPair(const std::uint8_t* data, std::size_t size, const KernelSets& sets) {
    if constexpr (leadCount < KernelSets::mostLeads)
        if (sets.leadCount != leadCount)
            return findLeadPair<Vector, leadCount + 1>(data, size, sets);
    return findLeadPairWithLeads<Vector, leadCount>(data, size, sets);
}

bool isDigitByte(std::uint8_t byte) {
    return byte >= '0' && byte <= '9';
}

// findDigitRun's definition, byte by byte.
std::size_t findDigitRunOneByOne(const std::uint8_t* data, std::size_t size) {
    std::size_t digitsInARow = 0;
    for (std::size_t offset = 0; offset < size; ++offset) {
        digitsInARow = isDigitByte(data[offset]) ? digitsInARow + 1 : 0;
        if (digitsInARow == 4)
            return offset - 3;
    }
    return size - digitsInARow;
}

// The offset of the first of four digits in a row (or of fewer that reach
// the last byte, since the bytes after it are not known yet), or `size`
// when there is none. A round looks at 64 bytes, as above, and settles the
// first 61 of them, whose next three bytes it holds: the next round starts
// there.
template <typename Vector> std::size_t findDigitRun(const std::uint8_t* data, std::size_t size) {
    using Register = typename Vector::Register;
    constexpr std::size_t chunks = 64 / Vector::width;
    const Register zero = Vector::broadcast('0');
    const Register nine = Vector::broadcast(9);
    std::size_t offset = 0;
    for (; offset + 64 <= size; offset += 61) {
        std::uint64_t digits = 0;
        for (std::size_t c = 0; c < chunks; ++c) {
            // A byte less '0' is at most 9, counted without sign, exactly for a digit.
            const Register value =
                Vector::subtract(Vector::load(data + offset + c * Vector::width), zero);
            digits |= Vector::bits(Vector::atMost(value, nine)) << (c * Vector::width);
        }
        // Bit i: bytes i to i + 3 are digits; none from bit 61 on.
        const std::uint64_t found = digits & (digits >> 1) & (digits >> 2) & (digits >> 3);
        if (found != 0)
            return offset + static_cast<std::size_t>(__builtin_ctzll(found));
    }
    return offset + findDigitRunOneByOne(data + offset, size - offset);
}

// firstDifference (FileDifference.h) of the `size` bytes at `a` and at `b`.
// A round compares 128 bytes and leaves early only where they differ; the
// byte is then found one by one.
template <typename Vector>
std::size_t firstDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t size) {
    constexpr std::size_t round = 128;
    constexpr std::uint64_t everyLane =
        Vector::width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << Vector::width) - 1;
    const auto equalAt = [&](std::size_t offset) {
        return Vector::equal(Vector::load(a + offset), Vector::load(b + offset));
    };
    std::size_t offset = 0;
    for (; offset + round <= size; offset += round) {
        auto equal = equalAt(offset);
        for (std::size_t at = Vector::width; at < round; at += Vector::width)
            equal = Vector::both(equal, equalAt(offset + at));
        if (Vector::bits(equal) != everyLane)
            break;
    }
    while (offset < size && a[offset] == b[offset])
        ++offset;
    return offset;
}

// The searches and the sum over words of WordSearch.h: words of two bytes,
// low byte first, at the even offsets from `data`. A comparison of words
// sets the bits of both its bytes; the even bits tell the words.
constexpr std::uint64_t evenBytes = 0x5555555555555555;

inline std::uint32_t wordAt(const std::uint8_t* data, std::size_t offset) {
    return data[offset] | static_cast<std::uint32_t>(data[offset + 1]) << 8;
}

template <typename Vector>
std::size_t findMaskedWord(const std::uint8_t* data, std::size_t size, std::uint16_t mask,
                           std::uint16_t value) {
    const auto masks = Vector::broadcastWord(mask);
    const auto values = Vector::broadcastWord(value);
    std::size_t offset = 0;
    for (; offset + Vector::width <= size; offset += Vector::width) {
        const auto words = Vector::bitwiseAnd(Vector::load(data + offset), masks);
        const std::uint64_t found = Vector::wordBits(Vector::equalWords(words, values)) & evenBytes;
        if (found != 0)
            return offset + static_cast<std::size_t>(__builtin_ctzll(found));
    }
    for (; offset + 2 <= size; offset += 2)
        if ((wordAt(data, offset) & mask) == value)
            return offset;
    return size;
}

template <typename Vector>
std::size_t findAnyWord(const std::uint8_t* data, std::size_t size, const std::uint16_t* words) {
    const auto first = Vector::broadcastWord(words[0]);
    const auto second = Vector::broadcastWord(words[1]);
    const auto third = Vector::broadcastWord(words[2]);
    const auto fourth = Vector::broadcastWord(words[3]);
    std::size_t offset = 0;
    for (; offset + Vector::width <= size; offset += Vector::width) {
        const auto chunk = Vector::load(data + offset);
        const auto any =
            Vector::eitherWords(Vector::eitherWords(Vector::equalWords(chunk, first),
                                                    Vector::equalWords(chunk, second)),
                                Vector::eitherWords(Vector::equalWords(chunk, third),
                                                    Vector::equalWords(chunk, fourth)));
        const std::uint64_t found = Vector::wordBits(any) & evenBytes;
        if (found != 0)
            return offset + static_cast<std::size_t>(__builtin_ctzll(found));
    }
    for (; offset + 2 <= size; offset += 2) {
        const std::uint32_t word = wordAt(data, offset);
        if (word == words[0] || word == words[1] || word == words[2] || word == words[3])
            return offset;
    }
    return size;
}

// markMaskedWords (WordSearch.h) over the whole rounds of 128 bytes from
// `data`: for each round a mark word of each of the two masked words
// (`words` holds the first's mask and value, then the second's), a bit per
// word of the round. The bytes after the last whole round are left to the
// caller.
template <typename Vector>
void markMaskedWords(const std::uint8_t* data, std::size_t size, const std::uint16_t* words,
                     std::uint64_t* first, std::uint64_t* second) {
    constexpr std::size_t round = 128;
    constexpr std::size_t parts = 64 / Vector::width;
    using WordMask = typename Vector::WordMask;
    const auto firstMask = Vector::broadcastWord(words[0]);
    const auto firstValue = Vector::broadcastWord(words[1]);
    const auto secondMask = Vector::broadcastWord(words[2]);
    const auto secondValue = Vector::broadcastWord(words[3]);
    for (std::size_t at = 0; at + round <= size; at += round) {
        // The comparisons of each half of the round, as surveyChunk takes
        // them: the bits of both halves joined in one expression.
        WordMask isFirst[2][parts];
        WordMask isSecond[2][parts];
        for (std::size_t half = 0; half < 2; ++half)
            for (std::size_t part = 0; part < parts; ++part) {
                const auto chunk = Vector::load(data + at + half * 64 + part * Vector::width);
                isFirst[half][part] =
                    Vector::equalWords(Vector::bitwiseAnd(chunk, firstMask), firstValue);
                isSecond[half][part] =
                    Vector::equalWords(Vector::bitwiseAnd(chunk, secondMask), secondValue);
            }
        *first++ = Vector::bitPerWordOf64Bytes(isFirst[0]) | Vector::bitPerWordOf64Bytes(isFirst[1])
                                                                 << 32;
        *second++ = Vector::bitPerWordOf64Bytes(isSecond[0]) |
                    Vector::bitPerWordOf64Bytes(isSecond[1]) << 32;
    }
}

// The sum of a register's lanes of type `Lane`, wrapping around as it does.
template <typename Vector, typename Lane> Lane sumOfLanes(typename Vector::Register value) {
    alignas(64) Lane lanes[Vector::width / sizeof(Lane)];
    Vector::store(lanes, value);
    Lane sum = 0;
    for (const Lane lane : lanes)
        sum += lane;
    return sum;
}

// The offsets of the words of a round at `round` whose bits are set in
// `words`, a bit per word, added to `offsets`.
inline void addWordOffsets(std::uint64_t words, std::size_t round, std::uint16_t* offsets,
                           std::size_t& count) {
    for (; words != 0; words &= words - 1)
        offsets[count++] = static_cast<std::uint16_t>(round + 2 * __builtin_ctzll(words));
}

// The pairs that begin in a round of 64 words: a word complemented by the
// word 4 bytes on, and the word after it too, which for the round's last
// word is the next round's first (bit 0 of `next`).
inline std::uint64_t pairsOfRound(std::uint64_t complemented, std::uint64_t next) {
    return complemented & (complemented >> 1 | next << 63);
}

// What surveyChunk finds in 64 bytes: for each word, whether the word 4
// bytes on complements it and whether it matches under the mask, as the
// register's comparisons give it. Their sum is added to `sums`.
template <typename Vector> struct WordsOf64Bytes {
    using Register = typename Vector::Register;
    using WordMask = typename Vector::WordMask;
    static constexpr std::size_t parts = 64 / Vector::width;
    struct Found {
        WordMask complemented[parts];
        WordMask matching[parts];
    };
    Register ones = Vector::broadcastWord(0xFFFF);
    Register masks;
    Register values;
    Register signBits = Vector::broadcastWord(0x8000);

    WordsOf64Bytes(std::uint16_t mask, std::uint16_t value)
        : masks(Vector::broadcastWord(mask)), values(Vector::broadcastWord(value)) {}

    void survey(const std::uint8_t* from, Register& sums, Found& found) const {
        for (std::size_t part = 0; part < parts; ++part) {
            const std::uint8_t* at = from + part * Vector::width;
            const auto words = Vector::load(at);
            const auto xored = Vector::bitwiseXor(words, Vector::load(at + 4));
            found.complemented[part] = Vector::equalWords(xored, ones);
            found.matching[part] = Vector::equalWords(Vector::bitwiseAnd(words, masks), values);
            // Signed words, as wordSum adds them.
            sums =
                Vector::addDoubleWords(sums, Vector::pairSums(Vector::bitwiseXor(words, signBits)));
        }
    }

    // Whether any word of either's 64 bytes complements or matches.
    static bool anything(const Found& first, const Found& second) {
        return Vector::anyWord(Vector::eitherWords(anyOf(first), anyOf(second)));
    }

    static WordMask anyOf(const Found& found) {
        WordMask any = Vector::eitherWords(found.complemented[0], found.matching[0]);
        for (std::size_t part = 1; part < parts; ++part)
            any = Vector::eitherWords(
                any, Vector::eitherWords(found.complemented[part], found.matching[part]));
        return any;
    }
};

// surveyChunk (KernelSets.h) in rounds of 128 bytes: each word is loaded
// once for its sum, its comparison under the mask and its comparison with
// the word 4 bytes on. Most rounds find nothing, which one test of the
// comparisons tells; the others take each comparison as a bit per word of
// the round. A round's pairs are settled by the next one, which holds the
// word after its last.
template <typename Vector>
void surveyChunk(const std::uint8_t* chunk, std::uint16_t mask, std::uint16_t value,
                 ChunkSurvey& survey) {
    constexpr std::size_t round = 128;
    using Words = WordsOf64Bytes<Vector>;
    const Words words(mask, value);
    auto sums = Vector::zero();
    survey.pairCount = 0;
    survey.matchingCount = 0;
    std::uint64_t complementedBefore = 0; // the round before's
    for (std::size_t at = 0; at < ChunkSurvey::size; at += round) {
        typename Words::Found first;
        typename Words::Found second;
        words.survey(chunk + at, sums, first);
        words.survey(chunk + at + 64, sums, second);
        if (complementedBefore == 0 && !Words::anything(first, second))
            continue;
        const std::uint64_t complementedNow = Vector::bitPerWordOf64Bytes(first.complemented) |
                                              Vector::bitPerWordOf64Bytes(second.complemented)
                                                  << 32;
        const std::uint64_t matchingNow = Vector::bitPerWordOf64Bytes(first.matching) |
                                          Vector::bitPerWordOf64Bytes(second.matching) << 32;
        const std::uint64_t pairsBefore = pairsOfRound(complementedBefore, complementedNow);
        addWordOffsets(pairsBefore, at - round, survey.pairs, survey.pairCount);
        addWordOffsets(matchingNow, at, survey.matching, survey.matchingCount);
        complementedBefore = complementedNow;
    }
    constexpr std::size_t end = ChunkSurvey::size;
    const bool firstAfterComplemented = (wordAt(chunk, end) ^ wordAt(chunk, end + 4)) == 0xFFFF;
    addWordOffsets(pairsOfRound(complementedBefore, firstAfterComplemented ? 1 : 0), end - round,
                   survey.pairs, survey.pairCount);
    survey.wordSum =
        sumOfLanes<Vector, std::uint32_t>(sums) + 0x8000u * static_cast<std::uint32_t>(end / 2);
}

// Each word less 0x8000 is a signed word, which the processor adds up in
// pairs into double words; the 0x8000s are added back at the end. Double
// words wrap around as the sum does, modulo 2^32.
template <typename Vector> std::uint32_t wordSum(const std::uint8_t* data, std::size_t size) {
    const auto signBits = Vector::broadcastWord(0x8000);
    auto sums = Vector::zero();
    std::size_t offset = 0;
    for (; offset + Vector::width <= size; offset += Vector::width)
        sums = Vector::addDoubleWords(
            sums, Vector::pairSums(Vector::bitwiseXor(Vector::load(data + offset), signBits)));
    std::uint32_t sum =
        sumOfLanes<Vector, std::uint32_t>(sums) + 0x8000u * static_cast<std::uint32_t>(offset / 2);
    for (; offset + 2 <= size; offset += 2)
        sum += wordAt(data, offset);
    return sum;
}

// The sum of the bytes, modulo 2^32.
template <typename Vector> std::uint32_t byteSum(const std::uint8_t* data, std::size_t size) {
    auto sums = Vector::zero();
    std::size_t offset = 0;
    for (; offset + Vector::width <= size; offset += Vector::width)
        sums = Vector::addQuadWords(sums, Vector::eightByteSums(Vector::load(data + offset)));
    std::uint64_t sum = sumOfLanes<Vector, std::uint64_t>(sums);
    for (; offset < size; ++offset)
        sum += data[offset];
    return static_cast<std::uint32_t>(sum);
}

} // namespace

} // namespace kvarnol
