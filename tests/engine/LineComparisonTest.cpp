#include "LineComparison.h"

#include <gtest/gtest.h>

#include <ostream>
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

TEST(LineComparison, MarksEveryRunOfDifferentCharactersAndTheLongerLinesRest) {
    struct Case {
        std::string first;
        std::string second;
        Stretches differences;
    } cases[] = {
        {"0261 ME7.5 1037368072", "0261 ME7.5 1037368072", {}},
        {"", "", {}},
        {"0261 ME7.5 1037368072", "0261 ME7.5 1037368073", {{20, 21}}},
        {"0261 ME7.5 1037368072", "0261 ME7.5 1037368173", {{18, 19}, {20, 21}}},
        {"0261 ME7.5 1037368072", "0261 ME7.5 1037368172", {{18, 19}}},
        {"9261 ME7.5 1037368072", "0261 ME7.5 1037368073", {{0, 1}, {20, 21}}},
        {"AXXB", "AYYB", {{1, 3}}},
        {"0261 ME7.5", "0261 ME7.5 1037", {{10, 15}}},
        {"0261 ME7.5 1037", "0261 ME7.5", {{10, 15}}},
        {"0261 ME7.5 1037", "0261 ME7.6", {{9, 15}}}, // a difference runs into the rest
        {"", "ME7", {{0, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + " | " + c.second);
        const LineComparison result = compareLine(c.first, c.second);
        EXPECT_EQ(result.kind, c.differences.empty() ? Kind::Same : Kind::Differing);
        EXPECT_EQ(result.differences, c.differences);
    }
}

TEST(LineComparison, LinesBeyondTheShorterTextAreOnlyInOne) {
    const std::vector<std::string> two{"A", "B"};
    const std::vector<std::string> three{"A", "C", "D"};
    EXPECT_EQ(compareLines(two, three),
              (std::vector<LineComparison>{
                  {Kind::Same, {}}, {Kind::Differing, {{0, 1}}}, {Kind::OnlyInSecond, {}}}));
    EXPECT_EQ(compareLines(three, std::vector<std::string>{}),
              (std::vector<LineComparison>(3, {Kind::OnlyInFirst, {}})));
    EXPECT_TRUE(compareLines(std::vector<std::string>{}, std::vector<std::string>{}).empty());
}

} // namespace
