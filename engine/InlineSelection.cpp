#include "engine/InlineSelection.h"

#include <algorithm>
#include <array>
#include <limits>

namespace kvarnol {

namespace {

enum Kind : int { bareAxis = 0, table = 1 };

// The bonus of a reading of `kind` that stands right after one of `before`.
constexpr std::array<std::array<double, 2>, 2> standingBonus{{
    {14.0, 4.0}, // after a bare axis: an axis, a table
    {4.0, 6.0},  // after a table: an axis, a table
}};

constexpr double impossible = -std::numeric_limits<double>::infinity();
constexpr std::size_t nothing = static_cast<std::size_t>(-1);

Kind kindOf(bool isBareAxis) {
    return isBareAxis ? bareAxis : table;
}

} // namespace

double mostStandingBonus(const InlineStructure& structure) {
    const Kind kind = kindOf(structure.isBareAxis());
    return std::max(standingBonus[bareAxis][kind], standingBonus[table][kind]);
}

const std::vector<std::size_t>& ReadingChoice::choose(std::span<const InlineCandidate> candidates) {
    candidates_ = candidates;
    chosen_.clear();
    headers_.clear();
    if (candidates.size() == 1) {
        // Alone, a reading is chosen for its own evidence.
        if (candidates[0].evidence > 0.0)
            chosen_.push_back(0);
        return chosen_;
    }
    for (const InlineCandidate& candidate : candidates)
        headers_.push_back(candidate.header);
    bestFree_.assign(candidates.size() + 1, Option{});
    for (auto& after : after_)
        after.assign(candidates.size(), impossible);
    for (std::size_t i = candidates.size(); i-- > 0;)
        value(i);
    for (Option next = bestFree_[0]; next.first != nothing;) {
        chosen_.push_back(next.first);
        const InlineCandidate& candidate = candidates_[next.first];
        next = bestAfter(kindOf(candidate.isBareAxis), candidate.end);
    }
    return chosen_;
}

// What candidate i is worth taken from anywhere, and right after a reading
// of each kind.
void ReadingChoice::value(std::size_t i) {
    const InlineCandidate& candidate = candidates_[i];
    const double evidence = candidate.evidence;
    const int kind = kindOf(candidate.isBareAxis);
    const double rest = bestAfter(kind, candidate.end).value;
    const double fromFree = evidence > 0.0 ? evidence + rest : impossible;
    for (const int before : {bareAxis, table}) {
        const double earned = evidence + standingBonus[before][kind];
        after_[before][i] = earned > 0.0 ? earned + rest : impossible;
    }
    bestFree_[i] = fromFree > bestFree_[i + 1].value ? Option{fromFree, i} : bestFree_[i + 1];
}

std::size_t ReadingChoice::firstFrom(std::size_t at) const {
    return static_cast<std::size_t>(std::lower_bound(headers_.begin(), headers_.end(), at) -
                                    headers_.begin());
}

// The best candidate that begins exactly at `at`, right after one of
// `before`, looked for from the candidate `from`, the first that begins at
// `at` or later; `from` is left at the first that begins after it.
ReadingChoice::Option ReadingChoice::bestStartingAt(int before, std::size_t at,
                                                    std::size_t& from) const {
    Option best{impossible, nothing};
    for (; from < headers_.size() && headers_[from] == at; ++from)
        if (after_[before][from] > best.value)
            best = {after_[before][from], from};
    return best;
}

// The best going on at `at` after a reading of `before`: any reading from
// there on, or one that stands right there, at an odd `at` also one filler
// byte later.
ReadingChoice::Option ReadingChoice::bestAfter(int before, std::size_t at) const {
    std::size_t from = firstFrom(at);
    Option best = bestFree_[from];
    const Option standing = bestStartingAt(before, at, from);
    if (standing.value > best.value)
        best = standing;
    if (at % 2 != 0) {
        const Option later = bestStartingAt(before, at + 1, from);
        if (later.value > best.value)
            best = later;
    }
    return best;
}

} // namespace kvarnol
