/*
 * Runs one table of patterns, names and expected answers through matchesNamePattern and, except on
 * Windows, through the system's fnmatch with FNM_CASEFOLD. Both tests read the same table, so a
 * new row has to hold for both matchers.
 */
#include "cli/NamePattern.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fnmatch.h>
#endif

namespace {

using kvarnol::cli::matchesNamePattern;

// A backslash is doubled for C++: "\\*.bin" is the pattern \*.bin, whose star is a plain
// character, so it matches "*.bin" and not "a.bin".
struct PatternCase {
    const char* pattern;
    const char* name;
    // The whole name has to match: "*.bin" accepts "ecu.bin" but not "ecu.bin.bak".
    bool matches;
};

// The patterns a user gives --include, and the corners of the rule.
constexpr PatternCase cases[] = {
    {"*.bin", "ecu.bin", true},
    {"*.bin", "ECU.BIN", true},
    {"*.bin", "ecu.bin.bak", false},
    {"*.bin", ".bin", true},
    {"*", "", true},
    {"", "", true},
    {"", "a", false},
    {"?", "", false},
    {"8D0*-0002*.BIN", "8d0907551m-0002-map-5120.bin", true},
    {"*a*a*a*", "banana", true},
    {"*a*a*a*a", "banana", false},
    {"a*b*c", "aXbYbZc", true},
    {"a*b*c", "aXbYbZ", false},
    {"???.bin", "ecu.bin", true},
    {"???.bin", "ec.bin", false},
    {"[ab]*.bin", "b1.bin", true},
    {"[AB]*.bin", "b1.bin", true},
    {"[!ab]*.bin", "b1.bin", false},
    {"[^ab]*.bin", "c1.bin", true},
    {"[a-c]x", "Bx", true},
    {"[a-c]x", "dx", false},
    {"[]a]", "]", true},
    {"[!]a]", "]", false},
    {"[a-]", "-", true},
    {"[[:digit:]]*", "7.bin", true},
    {"[[:digit:]]*", "x.bin", false},
    {"[[:alpha:][:digit:]]", "q", true},
    {"[", "[", true},
    {"[ab", "[ab", true},
    {"[ab", "a", false},
    {"\\*.bin", "*.bin", true},
    {"\\*.bin", "a.bin", false},
    {"a\\", "a\\", false},
    {"[\\]]", "]", true},
    {"*\xc4\x8d*", "zkou\xc5\xa1ka-\xc4\x8d.bin", true},
    {"*\xc4\x8c*", "zkou\xc5\xa1ka-\xc4\x8d.bin", false}, // letter case of ASCII alone
};

TEST(NamePattern, MatchesAsTheShellRuleSays) {
    for (const auto& c : cases)
        EXPECT_EQ(matchesNamePattern(c.pattern, c.name), c.matches)
            << "'" << c.pattern << "' on '" << c.name << "'";
}

// The same rule as the system's own fnmatch, where there is one.
TEST(NamePattern, AgreesWithFnmatch) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no fnmatch";
#else
    // fnmatch folds letters by the current locale, so the last row's false relies on the "C"
    // locale a program starts in.
    for (const auto& c : cases)
        EXPECT_EQ(::fnmatch(c.pattern, c.name, FNM_CASEFOLD) == 0, c.matches)
            << "'" << c.pattern << "' on '" << c.name << "'";
#endif
}

} // namespace
