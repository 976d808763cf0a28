#include "cli/NamePattern.h"

#include <array>
#include <cctype>
#include <optional>
#include <utility>

namespace kvarnol::cli {

namespace {

unsigned char folded(char c) {
    return static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
}

bool inClass(std::string_view name, unsigned char c) {
    using Test = int (*)(int);
    static constexpr std::array<std::pair<std::string_view, Test>, 12> classes{{
        {"alnum", std::isalnum},
        {"alpha", std::isalpha},
        {"blank", std::isblank},
        {"cntrl", std::iscntrl},
        {"digit", std::isdigit},
        {"graph", std::isgraph},
        {"lower", std::islower},
        {"print", std::isprint},
        {"punct", std::ispunct},
        {"space", std::isspace},
        {"upper", std::isupper},
        {"xdigit", std::isxdigit},
    }};
    for (const auto& [className, test] : classes)
        if (className == name)
            return test(c) != 0;
    return false;
}

// One character of a set at `at`, moving past it: taken as it is after a
// `\`. Nothing where the pattern ends.
std::optional<char> setCharacter(std::string_view pattern, std::size_t& at) {
    if (at < pattern.size() && pattern[at] == '\\')
        ++at;
    if (at >= pattern.size())
        return std::nullopt;
    return pattern[at++];
}

struct SetMatch {
    bool matches;
    std::size_t end; // just past the set's closing `]`
};

// The set that opens with the `[` at `open`, tried on `c`; nothing where
// the set is not closed, and `[` is then a character like any other.
std::optional<SetMatch> matchSet(std::string_view pattern, std::size_t open, char c) {
    std::size_t at = open + 1;
    const bool negated = at < pattern.size() && (pattern[at] == '!' || pattern[at] == '^');
    if (negated)
        ++at;
    const unsigned char wanted = folded(c);
    bool matches = false;
    bool first = true;
    for (;;) {
        if (at >= pattern.size())
            return std::nullopt;
        if (pattern[at] == ']' && !first)
            return SetMatch{matches != negated, at + 1};
        first = false;
        if (pattern.substr(at).starts_with("[:")) {
            const auto close = pattern.find(":]", at + 2);
            if (close != std::string_view::npos) {
                matches |=
                    inClass(pattern.substr(at + 2, close - at - 2), static_cast<unsigned char>(c));
                at = close + 2;
                continue;
            }
        }
        const auto low = setCharacter(pattern, at);
        if (!low)
            return std::nullopt;
        auto high = low;
        if (at + 1 < pattern.size() && pattern[at] == '-' && pattern[at + 1] != ']') {
            ++at;
            high = setCharacter(pattern, at);
            if (!high)
                return std::nullopt;
        }
        matches |= folded(*low) <= wanted && wanted <= folded(*high);
    }
}

// Whether the one-character element of the pattern at `at` matches `c`;
// `at` moves past the element.
bool elementMatches(std::string_view pattern, std::size_t& at, char c) {
    switch (pattern[at]) {
    case '?':
        ++at;
        return true;
    case '[':
        if (const auto set = matchSet(pattern, at, c)) {
            at = set->end;
            return set->matches;
        }
        ++at;
        return c == '[';
    case '\\':
        if (++at == pattern.size())
            return false; // a pattern that ends in a lone `\` matches nothing
        [[fallthrough]];
    default:
        return folded(pattern[at++]) == folded(c);
    }
}

} // namespace

// Every element but `*` matches one character, so a mismatch after a `*`
// needs no more than the `*` taking one more character: the last `*` seen
// is where the match resumes.
bool matchesNamePattern(std::string_view pattern, std::string_view name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::optional<std::pair<std::size_t, std::size_t>> resume; // after the last `*`
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            ++p;
            resume = {p, n};
            continue;
        }
        std::size_t next = p;
        if (p < pattern.size() && elementMatches(pattern, next, name[n])) {
            p = next;
            ++n;
            continue;
        }
        if (!resume)
            return false;
        p = resume->first;
        n = ++resume->second;
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace kvarnol::cli
