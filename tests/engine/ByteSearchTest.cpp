#include "engine/ByteSearch.h"
#include "engine/DigitRuns.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using kvarnol::LeadPairs;

LeadPairs pairsOf(std::string_view leads, std::string_view followers) {
    LeadPairs pairs;
    for (const char lead : leads)
        pairs.addLead(static_cast<std::uint8_t>(lead));
    for (const char follower : followers)
        pairs.addFollower(static_cast<std::uint8_t>(follower));
    return pairs;
}

// The definition, byte by byte.
std::size_t firstLeadPair(const std::vector<std::uint8_t>& bytes, const LeadPairs& pairs) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (pairs.isLead(bytes[i]) && (i + 1 == bytes.size() || pairs.isFollower(bytes[i + 1])))
            return i;
    return bytes.size();
}

std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// Every way the search can go on this processor: the plain loop that other
// processors use, and each width of vector register that this one has.
const std::vector<kvarnol::LeadPairSearch> searches = kvarnol::leadPairSearchesOfThisProcessor();

TEST(FindLeadPair, EveryWayFindsWhatTheDefinitionFinds) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t expected;
    };
    const std::string filler(100, '.');
    const auto pairs = pairsOf("EMS", "EMSDIA");
    const std::vector<Case> cases{
        {"empty", "", 0},
        {"none", filler, filler.size()},
        {"lead without follower", filler + "E." + filler, 2 * filler.size() + 2},
        {"lead and second byte", filler + "ED", filler.size()},
        {"lead and another lead", "..MS" + filler, 2},
        {"lead as the last byte", filler + "M", filler.size()},
        {"across 16 bytes", std::string(15, '.') + "SI" + filler, 15},
        {"across 32 bytes", std::string(31, '.') + "SI" + filler, 31},
        {"across 64 bytes", std::string(63, '.') + "MA" + filler, 63},
        {"across 128 bytes", std::string(127, '.') + "MA" + filler, 127},
        {"in the last 64 bytes", filler + std::string(70, '.') + "EE", 170},
    };
    for (const Case& c : cases)
        for (const auto& search : searches)
            EXPECT_EQ(search.find(bytesOf(c.text), pairs), c.expected)
                << c.name << ", " << search.name;
}

TEST(FindLeadPair, EveryWayAgreesWithTheDefinitionOnRandomBytes) {
    std::mt19937 random(20261215);
#if defined(__x86_64__)
    ASSERT_GE(searches.size(), 2u) << "the plain way and at least SSE2";
#endif
    // From one lead to more than fit in registers; followers that are only
    // the leads themselves, and more followers than fit.
    const std::vector<LeadPairs> sets{
        pairsOf("E", "ED"),          pairsOf("EM", "EMDA"),         pairsOf("EMS", "EMSDIA"),
        pairsOf("EMSX", "EMSXDIA7"), pairsOf("EMSXY", "EMSXYDIA7"), pairsOf("EM", ""),
        pairsOf("E", "DIA7Y")};
    const std::string alphabet = "EMSXYDIA7.\xFF";
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> bytes(random() % 300);
        for (auto& byte : bytes)
            byte = random() % 4 == 0 ? alphabet[random() % alphabet.size()] : '.';
        const std::size_t start = bytes.empty() ? 0 : random() % bytes.size();
        const std::vector<std::uint8_t> part(bytes.begin() + static_cast<long>(start), bytes.end());
        const LeadPairs& pairs = sets[static_cast<std::size_t>(round) % sets.size()];
        const std::size_t expected = firstLeadPair(part, pairs);
        for (const auto& search : searches)
            ASSERT_EQ(search.find(part, pairs), expected)
                << "round " << round << ", " << search.name;
    }
}

} // namespace

namespace {

bool isDigit(std::uint8_t byte) {
    return byte >= '0' && byte <= '9';
}

// Random bytes, `digitPercent` of them digits, the others the neighbours
// of the digits '/' and ':', and bytes that are digits plus 0x80, which a
// comparison with a sign would take for digits.
std::vector<std::uint8_t> randomDigitBytes(std::mt19937& random, std::size_t size,
                                           unsigned digitPercent) {
    const std::string others = "/:\xB0\xB9\xFF.";
    std::vector<std::uint8_t> bytes(size);
    for (auto& byte : bytes)
        byte =
            random() % 100 < digitPercent ? '0' + random() % 10 : others[random() % others.size()];
    return bytes;
}

TEST(FindDigitRun, EveryWayAgreesWithTheDefinitionOnRandomBytes) {
    std::mt19937 random(20261216);
    for (int round = 0; round < 3000; ++round) {
        const auto bytes = randomDigitBytes(random, random() % 300, 40);
        // The first digit whose next three bytes, as far as there are any, are digits.
        std::size_t expected = bytes.size();
        for (std::size_t i = 0; i < bytes.size() && expected == bytes.size(); ++i)
            if (std::all_of(bytes.begin() + static_cast<long>(i),
                            bytes.begin() + static_cast<long>(std::min(i + 4, bytes.size())),
                            isDigit))
                expected = i;
        for (const auto& search : kvarnol::digitRunSearchesOfThisProcessor())
            ASSERT_EQ(search.find(bytes), expected) << "round " << round << ", " << search.name;
    }
}

// The sixth and later digits of every run, however the bytes are cut into
// stretches.
TEST(DigitRuns, FindsEverySixthDigitAcrossStretches) {
    std::mt19937 random(20261217);
    for (int round = 0; round < 1000; ++round) {
        const auto bytes = randomDigitBytes(random, random() % 400, 75);
        std::vector<std::size_t> expected;
        std::size_t run = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            run = isDigit(bytes[i]) ? run + 1 : 0;
            if (run >= 6)
                expected.push_back(i);
        }
        kvarnol::DigitRuns runs;
        std::vector<std::size_t> found;
        for (std::size_t begin = 0; begin < bytes.size();) {
            const std::size_t end = std::min(bytes.size(), begin + 1 + random() % 100);
            runs.find(std::span(bytes).subspan(begin, end - begin),
                      [&](std::size_t index) { found.push_back(begin + index); });
            begin = end;
        }
        ASSERT_EQ(found, expected) << "round " << round;
    }
}

} // namespace
