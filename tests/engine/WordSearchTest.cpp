// Every way of searching, summing and surveying the words of an image (the
// plain one and each width of vector register this processor has) against
// the plain definitions, on random bytes seeded with what each search
// looks for, at every start and length around the registers' widths.

#include "engine/WordSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads low byte first, so the bytes E6 F0 give 0xF0E6. The caller must keep `at + 1` inside the
// vector.
std::uint32_t wordAt(const Bytes& bytes, std::size_t at) {
    return bytes[at] | static_cast<std::uint32_t>(bytes[at + 1]) << 8;
}

// The inverse of wordAt. Bits above the low 16 are dropped by the casts.
void writeWord(Bytes& bytes, std::size_t at, std::uint32_t word) {
    bytes[at] = static_cast<std::uint8_t>(word);
    bytes[at + 1] = static_cast<std::uint8_t>(word >> 8);
}

TEST(WordSearch, EveryWayFindsAndSumsAsThePlainDefinitions) {
    const auto ways = kvarnol::wordSearchesOfThisProcessor();
#if defined(__x86_64__)
    // SSE2 belongs to the x86-64 baseline, so at least one vector way must be offered there.
    // Otherwise the loops below would compare the plain way with itself alone.
    ASSERT_GE(ways.size(), 2u) << "the plain way and at least SSE2";
#endif
    // A fixed seed makes a failure repeatable, and the traced round number then identifies the
    // input.
    std::mt19937 random(20261216);
    for (int round = 0; round < 3000; ++round) {
        // Sizes run from 0 to 299, so empty images and odd lengths occur too.
        Bytes bytes(random() % 300);
        for (auto& byte : bytes)
            byte = static_cast<std::uint8_t>(random() % 4 == 0 ? 0xFF : random());
        // Under 0xF0FF the second hex digit is free: both 0xF0E6 and 0xF3E6 match the value
        // 0xF0E6. `value` must have no bits outside the mask, or no word could ever equal it once
        // masked.
        const std::uint16_t mask = round % 3 == 0 ? 0xFFFF : 0xF0FF;
        const std::uint16_t value = 0xF0E6 & mask;
        // A few planted words and complement pairs, at even places.
        for (int planted = 0; planted < 2 && bytes.size() >= 8; ++planted) {
            // The remainder is at most size - 8 and is then rounded down to even, so the four
            // words written below always fit.
            const std::size_t at = (random() % (bytes.size() - 7)) & ~std::size_t{1};
            if (random() % 2)
                writeWord(bytes, at, value | (random() & ~mask & 0xFFFF));
            else {
                const std::uint32_t low = random() & 0xFFFF, high = random() & 0xFFFF;
                writeWord(bytes, at, low);
                writeWord(bytes, at + 2, high);
                writeWord(bytes, at + 4, ~low & 0xFFFF);
                writeWord(bytes, at + 6, ~high & 0xFFFF);
            }
        }
        // 0xFFFF is always among the four and in every fifth round stands there twice, so
        // duplicates in the list are covered. The 0xFF bytes strewn above make it a frequent hit.
        const std::array<std::uint16_t, 4> anyOf{
            static_cast<std::uint16_t>(random()), 0xFFFF, static_cast<std::uint16_t>(random()),
            static_cast<std::uint16_t>(round % 5 == 0 ? 0xFFFF : random())};
        if (bytes.size() >= 2 && round % 2 == 0) {
            const std::size_t at = (random() % (bytes.size() - 1)) & ~std::size_t{1};
            writeWord(bytes, at, anyOf[random() % 4]);
        }
        // The image's size stands for "not found". A real hit lies below it, so the same value
        // also tells the loop that it has yet to find the first one.
        std::size_t maskedWord = bytes.size(), anyWord = bytes.size();
        std::uint32_t sum = 0, bytesSum = 0;
        for (const std::uint8_t byte : bytes)
            bytesSum += byte;
        // Words start at even offsets only. In an image of 5 bytes they are at 0 and 2, and the
        // last byte counts in the byte sum but not in the word sum.
        for (std::size_t at = 0; at + 2 <= bytes.size(); at += 2) {
            if (maskedWord == bytes.size() && (wordAt(bytes, at) & mask) == value)
                maskedWord = at;
            if (anyWord == bytes.size() &&
                std::find(anyOf.begin(), anyOf.end(), wordAt(bytes, at)) != anyOf.end())
                anyWord = at;
            sum += wordAt(bytes, at);
        }
        for (const auto& way : ways) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", " << way.name);
            const std::span<const std::uint8_t> all(bytes);
            ASSERT_EQ(way.find.findMaskedWord(all, mask, value), maskedWord);
            ASSERT_EQ(way.find.findAnyWord(all, anyOf), anyWord);
            ASSERT_EQ(way.find.wordSum(all), sum);
            ASSERT_EQ(way.find.byteSum(all), bytesSum);
        }
    }
}

// The survey of every way against the plain definitions of its parts, on
// random bytes of several chunks with pairs and matching words planted
// where the vector ways split their work: at the edges of their rounds of
// 64 bytes and of the chunks, and astride them.
TEST(WordSearch, EveryWaySurveysAsThePlainDefinitions) {
    constexpr std::size_t chunk = kvarnol::WordSurvey::chunkSize;
    const auto ways = kvarnol::wordSearchesOfThisProcessor();
    std::mt19937 random(20261217);
    for (int round = 0; round < 300; ++round) {
        // Up to four whole chunks and a tail of at most 99 bytes, or less than one chunk, which
        // must give no chunk sum.
        Bytes bytes(random() % (4 * chunk + 100));
        for (auto& byte : bytes)
            byte = static_cast<std::uint8_t>(random() % 4 == 0 ? 0xFF : random());
        // 0xFFFC accepts 0x0080 to 0x0083, while 0xF0FF accepts 0x0080, 0x0180 and so on up to
        // 0x0F80.
        const std::uint16_t mask = round % 2 == 0 ? 0xFFFC : 0xF0FF;
        const std::uint16_t value = 0x0080 & mask;
        for (int planted = 0; planted < 12 && bytes.size() >= 8; ++planted) {
            const std::size_t edge = random() % 2 ? 64 : chunk;
            // The place is 6 bytes before to 2 bytes after a multiple of `edge`. At 64 - 6 = 58
            // the eight bytes of a pair cover 58 to 65 and so cross the edge. Before edge 0 the
            // unsigned subtraction wraps to a huge number, which the clamp below turns into the
            // last even place with room for eight bytes.
            std::size_t at = (random() % (bytes.size() / edge + 1)) * edge + random() % 9 - 6;
            at = std::min(at & ~std::size_t{1}, (bytes.size() - 8) & ~std::size_t{1});
            if (planted % 3 == 0) {
                writeWord(bytes, at, value | (random() & ~mask & 0xFFFF));
            } else {
                // Four plantings in twelve are true pairs. Another four are near misses: the last
                // word repeats `high` instead of its complement, so a way that compares only the
                // first half of a pair is caught.
                const std::uint32_t low = random() & 0xFFFF, high = random() & 0xFFFF;
                writeWord(bytes, at, low);
                writeWord(bytes, at + 2, high);
                writeWord(bytes, at + 4, ~low & 0xFFFF);
                writeWord(bytes, at + 6, planted % 3 == 1 ? ~high & 0xFFFF : high);
            }
        }
        // Worked out from the finished bytes, because plantings may overwrite one another and
        // random bytes may match by chance.
        kvarnol::WordSurvey expected;
        // Only whole chunks have a sum. The words of a shorter tail are left out here but still
        // searched in the next loop.
        for (std::size_t at = 0; at + chunk <= bytes.size(); at += chunk) {
            std::uint32_t sum = 0;
            for (std::size_t word = at; word < at + chunk; word += 2)
                sum += wordAt(bytes, word);
            expected.chunkSums.push_back(sum);
        }
        for (std::size_t at = 0; at + 2 <= bytes.size(); at += 2) {
            if ((wordAt(bytes, at) & mask) == value)
                expected.matchingWords.push_back(at);
            // Two words are complements when their XOR is 0xFFFF, as with 0x1234 and 0xEDCB. A
            // pair needs eight bytes from `at`, while a matching word needs two, so the last
            // places can only yield matches.
            if (at + 8 <= bytes.size() && (wordAt(bytes, at) ^ wordAt(bytes, at + 4)) == 0xFFFF &&
                (wordAt(bytes, at + 2) ^ wordAt(bytes, at + 6)) == 0xFFFF)
                expected.complementPairs.push_back(at);
        }
        for (const auto& way : ways) {
            SCOPED_TRACE(testing::Message()
                         << "round " << round << ", " << bytes.size() << " bytes, " << way.name);
            const auto survey = way.find.surveyWords(bytes, mask, value);
            ASSERT_EQ(survey.chunkSums, expected.chunkSums);
            ASSERT_EQ(survey.complementPairs, expected.complementPairs);
            ASSERT_EQ(survey.matchingWords, expected.matchingWords);
        }
    }
}

// The marks of every way against the plain definition, on random bytes
// around the rounds of 128 bytes with both masked words planted at the
// rounds' edges, odd lengths among them.
TEST(WordSearch, EveryWayMarksAsThePlainDefinition) {
    const kvarnol::MaskedWord first{0xFFFF, 0xFCE6};
    const kvarnol::MaskedWord second{0xF0FF, 0xF0F2};
    std::mt19937 random(20261218);
    for (int round = 0; round < 400; ++round) {
        Bytes bytes(random() % 700);
        for (auto& byte : bytes)
            byte = static_cast<std::uint8_t>(random());
        for (int planted = 0; planted < 8 && bytes.size() >= 2; ++planted) {
            // One round of 128 bytes holds 64 words, one full entry of marks. Places fall from 2
            // bytes before to 2 after its edge, and a wrap below 0 is clamped to the last word.
            std::size_t at = (random() % (bytes.size() / 128 + 1)) * 128 + random() % 5 - 2;
            at = std::min(at & ~std::size_t{1}, (bytes.size() - 2) & ~std::size_t{1});
            // The bits in 0x0F00 lie outside the second mask, so 0xF0F2 and 0xF5F2 must both be
            // marked.
            writeWord(bytes, at, planted % 2 ? first.value : second.value | (random() & 0x0F00));
        }
        // One bit per word, rounded up to whole entries: 130 bytes hold 65 words and need 2
        // entries. Spare bits of the last entry stay 0 and are compared too, so each way must
        // leave them clear.
        kvarnol::WordMarks expected{std::vector<std::uint64_t>((bytes.size() / 2 + 63) / 64),
                                    std::vector<std::uint64_t>((bytes.size() / 2 + 63) / 64)};
        for (std::size_t at = 0; at + 2 <= bytes.size(); at += 2) {
            // The word at byte 130 is word 65, which is bit 1 of entry 1.
            const std::uint64_t bit = std::uint64_t{1} << (at / 2 % 64);
            if ((wordAt(bytes, at) & first.mask) == first.value)
                expected.first[at / 128] |= bit;
            if ((wordAt(bytes, at) & second.mask) == second.value)
                expected.second[at / 128] |= bit;
        }
        for (const auto& way : kvarnol::wordSearchesOfThisProcessor()) {
            SCOPED_TRACE(testing::Message()
                         << "round " << round << ", " << bytes.size() << " bytes, " << way.name);
            const auto marks = way.find.markMaskedWords(bytes, first, second);
            ASSERT_EQ(marks.first, expected.first);
            ASSERT_EQ(marks.second, expected.second);
        }
    }
}

// The sum of a whole 1 MiB image of the largest words, whose double words
// in the registers wrap around many times.
TEST(WordSearch, SumsWrapAroundAsTheSumModulo2To32) {
    const Bytes erased(1024 * 1024, 0xFF);
    // The product is 2^35 - 2^19. Unsigned arithmetic keeps its low 32 bits, 0xFFF80000.
    const std::uint32_t expected = static_cast<std::uint32_t>(512u * 1024u * 0xFFFFu);
    for (const auto& way : kvarnol::wordSearchesOfThisProcessor()) {
        EXPECT_EQ(way.find.wordSum(erased), expected) << way.name;
        // 2^20 * 255 is 267386880, which stays below 2^32, so the byte sum does not wrap.
        EXPECT_EQ(way.find.byteSum(erased), 1024u * 1024u * 0xFFu) << way.name;
        const auto survey = way.find.surveyWords(erased, 0xFFFF, 0xFFFF);
        // A chunk of 512 words sums to 512 * 0xFFFF = 33553920. Each chunk starts from 0, so
        // nothing of the whole image's wrapping may show here.
        EXPECT_EQ(survey.chunkSums,
                  std::vector<std::uint32_t>(erased.size() / kvarnol::WordSurvey::chunkSize,
                                             512u * 0xFFFFu))
            << way.name;
    }
}

} // namespace
