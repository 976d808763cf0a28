#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <vector>

namespace kvarnol {

// A stretch of characters of a line, [begin, end), counted from the line's
// first character.
struct CharacterStretch {
    std::size_t begin;
    std::size_t end;

    bool operator==(const CharacterStretch&) const = default;
};

// How a line of one text stands to the line at the same place of another.
struct LineComparison {
    enum class Kind {
        Same,
        Differing,
        OnlyInFirst, // the second text has fewer lines
        OnlyInSecond,
    };
    Kind kind = Kind::Same;
    // Differing: where the two lines differ, in order: each run of places
    // at which their characters differ, and the part of the longer line
    // beyond the end of the shorter one. Empty for the other kinds.
    std::vector<CharacterStretch> differences;

    bool operator==(const LineComparison&) const = default;
};

// Compares two lines character by character, place by place. `Text` is
// any string type whose characters compare with ==: std::string for
// kvarnol-id, QStringView for the window.
template <typename Text> LineComparison compareLine(const Text& first, const Text& second) {
    LineComparison result;
    auto a = std::begin(first);
    auto b = std::begin(second);
    const auto aEnd = std::end(first);
    const auto bEnd = std::end(second);
    std::size_t place = 0;
    std::optional<std::size_t> runStart;
    for (; a != aEnd && b != bEnd; ++a, ++b, ++place) {
        if (!(*a == *b)) {
            if (!runStart)
                runStart = place;
        } else if (runStart) {
            result.differences.push_back({*runStart, place});
            runStart.reset();
        }
    }
    const auto beyond =
        static_cast<std::size_t>(a != aEnd ? std::distance(a, aEnd) : std::distance(b, bEnd));
    if (beyond > 0 && !runStart)
        runStart = place;
    if (runStart)
        result.differences.push_back({*runStart, place + beyond});
    if (!result.differences.empty())
        result.kind = LineComparison::Kind::Differing;
    return result;
}

// Compares two texts line by line: the first entry compares their first
// lines, and so on, and the lines of the longer text beyond the end of the
// shorter one are OnlyInFirst or OnlyInSecond. `Lines` is any sequence of
// lines that compareLine() takes.
template <typename Lines>
std::vector<LineComparison> compareLines(const Lines& first, const Lines& second) {
    std::vector<LineComparison> lines;
    auto a = std::begin(first);
    auto b = std::begin(second);
    for (; a != std::end(first) && b != std::end(second); ++a, ++b)
        lines.push_back(compareLine(*a, *b));
    for (; a != std::end(first); ++a)
        lines.push_back({LineComparison::Kind::OnlyInFirst, {}});
    for (; b != std::end(second); ++b)
        lines.push_back({LineComparison::Kind::OnlyInSecond, {}});
    return lines;
}

} // namespace kvarnol
