#include "engine/LineComparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace kvarnol {

void PrintTo(const CharacterStretch& stretch, std::ostream* out) {
    *out << '[' << stretch.begin << ", " << stretch.end << ')';
}

} // namespace kvarnol

namespace {

using kvarnol::CharacterStretch;
using kvarnol::compareLine;
using kvarnol::compareLines;
using kvarnol::LineComparison;
using Kind = LineComparison::Kind;
using Stretches = std::vector<CharacterStretch>;

// The length of a longest common subsequence, the textbook way.
std::size_t longestCommonSubsequence(const std::string& a, const std::string& b) {
    std::vector<std::vector<std::size_t>> length(a.size() + 1,
                                                 std::vector<std::size_t>(b.size() + 1, 0));
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j)
            length[i][j] = a[i - 1] == b[j - 1] ? length[i - 1][j - 1] + 1
                                                : std::max(length[i - 1][j], length[i][j - 1]);
    return length[a.size()][b.size()];
}

// The characters of `line` outside the stretches, which must be in order,
// apart, not empty and inside the line.
std::string unmarked(const std::string& line, const Stretches& stretches) {
    std::string kept;
    std::size_t from = 0;
    for (const CharacterStretch& stretch : stretches) {
        EXPECT_TRUE(stretch.begin < stretch.end && stretch.end <= line.size() &&
                    (from == 0 || stretch.begin > from))
            << "[" << stretch.begin << ", " << stretch.end << ") after " << from;
        kept += line.substr(from, stretch.begin - from);
        from = stretch.end;
    }
    return kept + line.substr(std::min(from, line.size()));
}

// What the two lines keep unmarked is one and the same text; `longest`
// says whether it must be a longest one.
void expectACommonSubsequence(const std::string& first, const std::string& second,
                              const LineComparison& result, bool longest = true) {
    const std::string common = unmarked(first, result.unmatchedInFirst);
    EXPECT_EQ(unmarked(second, result.unmatchedInSecond), common);
    if (longest) {
        EXPECT_EQ(common.size(), longestCommonSubsequence(first, second));
    }
    const bool equal = first == second;
    EXPECT_EQ(result.kind, equal ? Kind::Same : Kind::Differing);
}

TEST(LineComparison, MarksOnlyTheCharactersThatOneLineHasAndTheOtherHasNot) {
    struct Case {
        std::string first;
        std::string second;
        Stretches inFirst;
        Stretches inSecond;
    } cases[] = {
        // Equal lines: no mark.
        {"0261 ME7.5 1037368072", "0261 ME7.5 1037368072", {}, {}},
        {"", "", {}, {}},
        // Substituted characters: the same places on both sides.
        {"0261 ME7.5 1037368072", "0261 ME7.5 1037368073", {{20, 21}}, {{20, 21}}},
        {"0261 ME7.5 1037368072",
         "0261 ME7.5 1037368173",
         {{18, 19}, {20, 21}},
         {{18, 19}, {20, 21}}},
        {"9261 ME7.5 1037368072", "0261 ME7.5 1037368073", {{0, 1}, {20, 21}}, {{0, 1}, {20, 21}}},
        {"AXXB", "AYYB", {{1, 3}}, {{1, 3}}},
        // A field one character longer or shorter: only that character,
        // the rest of the line follows it.
        {"4013.00", "40133.00", {}, {{4, 5}}},
        {"40133.00", "4013.00", {{4, 5}}, {}},
        {"0261 4013.00 ME7.5 1037", "0261 40133.00 ME7.5 1037", {}, {{9, 10}}},
        {"0261 4013.00 ME7.5 1037", "0261 40133.00 ME7.5 1038", {{22, 23}}, {{9, 10}, {23, 24}}},
        {"0261 ME7.5 1037", "0261 ME7.5 2037", {{11, 12}}, {{11, 12}}},
        {"0261 ME7.5 1037", "0261 ME17.5 1037", {}, {{7, 8}}},
        // A longer line: its rest.
        {"0261 ME7.5", "0261 ME7.5 1037", {}, {{10, 15}}},
        {"0261 ME7.5 1037", "0261 ME7.5", {{10, 15}}, {}},
        {"0261 ME7.5 1037", "0261 ME7.6", {{9, 15}}, {{9, 10}}},
        // Against an empty line: all of the other.
        {"", "ME7", {}, {{0, 3}}},
        {"ME7", "", {{0, 3}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + " | " + c.second);
        const LineComparison result = compareLine(c.first, c.second);
        EXPECT_EQ(result.unmatchedInFirst, c.inFirst);
        EXPECT_EQ(result.unmatchedInSecond, c.inSecond);
        expectACommonSubsequence(c.first, c.second, result);
    }
}

// Short lines of few characters, so that they share much in many ways.
TEST(LineComparison, KeepsALongestCommonSubsequenceOfAnyTwoLines) {
    std::mt19937 random(20261215);
    const std::string alphabet = "01 .";
    const auto line = [&] {
        std::string text(std::uniform_int_distribution<std::size_t>(0, 12)(random), ' ');
        for (char& c : text)
            c = alphabet[std::uniform_int_distribution<std::size_t>(0,
                                                                    alphabet.size() - 1)(random)];
        return text;
    };
    for (int pair = 0; pair < 2000; ++pair) {
        const std::string first = line();
        const std::string second = line();
        SCOPED_TRACE("'" + first + "' | '" + second + "'");
        expectACommonSubsequence(first, second, compareLine(first, second));
    }
}

// Lines too long for the table (pasted into a result box) are marked from
// their first to their last difference.
TEST(LineComparison, LinesTooLongToAlignAreMarkedBetweenTheirFirstAndLastDifference) {
    const std::string first = "A" + std::string(3000, '1') + "B";
    const std::string second = "A" + std::string(3000, '2') + "B";
    const LineComparison result = compareLine(first, second);
    EXPECT_EQ(result.unmatchedInFirst, (Stretches{{1, 3001}}));
    EXPECT_EQ(result.unmatchedInSecond, (Stretches{{1, 3001}}));
    expectACommonSubsequence(first, second, result, false);
}

TEST(LineComparison, LinesBeyondTheShorterTextAreOnlyInOne) {
    const std::vector<std::string> two{"A", "B"};
    const std::vector<std::string> three{"A", "C", "D"};
    EXPECT_EQ(compareLines(two, three),
              (std::vector<LineComparison>{{Kind::Same, {}, {}},
                                           {Kind::Differing, {{0, 1}}, {{0, 1}}},
                                           {Kind::OnlyInSecond, {}, {}}}));
    EXPECT_EQ(compareLines(three, std::vector<std::string>{}),
              (std::vector<LineComparison>(3, {Kind::OnlyInFirst, {}, {}})));
    EXPECT_TRUE(compareLines(std::vector<std::string>{}, std::vector<std::string>{}).empty());
}

} // namespace
