#include "ByteSearch.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using kvarnol::LeadPairs;

LeadPairs pairsOf(std::string_view leads, std::string_view follows) {
    LeadPairs pairs;
    for (const char lead : leads)
        pairs.leads.add(static_cast<std::uint8_t>(lead));
    for (const char follow : follows)
        pairs.follows.add(static_cast<std::uint8_t>(follow));
    return pairs;
}

// The definition, byte by byte.
std::size_t firstLeadPair(const std::vector<std::uint8_t>& bytes, const LeadPairs& pairs) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (pairs.leads.contains(bytes[i]) &&
            (i + 1 == bytes.size() || pairs.follows.contains(bytes[i + 1])))
            return i;
    return bytes.size();
}

std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// Both ways, on every processor: the vector registers where there are any,
// and the plain loop that other processors use.
TEST(FindLeadPair, BothWaysFindWhatTheDefinitionFinds) {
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
        {"in the last 64 bytes", filler + std::string(70, '.') + "EE", 170},
    };
    for (const Case& c : cases) {
        const auto bytes = bytesOf(c.text);
        EXPECT_EQ(kvarnol::findLeadPairPlain(bytes, pairs), c.expected) << c.name;
        EXPECT_EQ(kvarnol::findLeadPairVector(bytes, pairs), c.expected) << c.name;
    }
}

TEST(FindLeadPair, BothWaysAgreeWithTheDefinitionOnRandomBytes) {
    std::mt19937 random(20261215);
    // From one lead to more than fit in registers.
    const std::vector<LeadPairs> sets{pairsOf("E", "ED"), pairsOf("EM", "EMDA"),
                                      pairsOf("EMS", "EMSDIA"), pairsOf("EMSX", "EMSXDIA7"),
                                      pairsOf("EMSXY", "EMSXYDIA7")};
    const std::string alphabet = "EMSXYDIA7.\xFF";
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> bytes(random() % 300);
        for (auto& byte : bytes)
            byte = random() % 4 == 0 ? alphabet[random() % alphabet.size()] : '.';
        const std::size_t start = bytes.empty() ? 0 : random() % bytes.size();
        const std::vector<std::uint8_t> part(bytes.begin() + static_cast<long>(start), bytes.end());
        const LeadPairs& pairs = sets[static_cast<std::size_t>(round) % sets.size()];
        const std::size_t expected = firstLeadPair(part, pairs);
        ASSERT_EQ(kvarnol::findLeadPairPlain(part, pairs), expected) << "round " << round;
        ASSERT_EQ(kvarnol::findLeadPairVector(part, pairs), expected) << "round " << round;
    }
}

} // namespace
