#include "engine/InlineSelection.h"

#include <algorithm>
#include <array>
#include <limits>

namespace kvarnol {

namespace {

enum Kind { bareAxis = 0, table = 1 };

// The bonus of a reading of `kind` that stands right after one of `before`.
constexpr std::array<std::array<double, 2>, 2> standingBonus{{
    {14.0, 4.0}, // after a bare axis: an axis, a table
    {4.0, 6.0},  // after a table: an axis, a table
}};

constexpr double impossible = -std::numeric_limits<double>::infinity();
constexpr std::size_t nothing = static_cast<std::size_t>(-1);

Kind kindOf(const InlineStructure& structure) {
    return structure.isBareAxis() ? bareAxis : table;
}

// The best that a stretch's readings from some point on add up to, and the
// reading that begins it (nothing where none is worth taking).
struct Option {
    double value = 0.0;
    std::size_t first = nothing;
};

// The best choices over the candidates, worked out from the last back.
class Choice {
public:
    explicit Choice(std::span<const InlineCandidate> candidates)
        : candidates_(candidates), fromFree_(candidates.size(), impossible),
          bestFree_(candidates.size() + 1), after_{std::vector<double>(candidates.size()),
                                                   std::vector<double>(candidates.size())} {
        for (std::size_t i = candidates.size(); i-- > 0;)
            value(i);
    }

    std::vector<std::size_t> chosen() const {
        std::vector<std::size_t> readings;
        for (Option next = bestFree_[0]; next.first != nothing;) {
            readings.push_back(next.first);
            const InlineStructure& structure = candidates_[next.first].structure;
            next = bestAfter(kindOf(structure), structure.end());
        }
        return readings;
    }

private:
    // What candidate i is worth taken from anywhere, and right after a
    // reading of each kind.
    void value(std::size_t i) {
        const InlineStructure& structure = candidates_[i].structure;
        const double evidence = candidates_[i].evidence;
        const Kind kind = kindOf(structure);
        const double rest = bestAfter(kind, structure.end()).value;
        fromFree_[i] = evidence > 0.0 ? evidence + rest : impossible;
        for (const Kind before : {bareAxis, table}) {
            const double earned = evidence + standingBonus[before][kind];
            after_[before][i] = earned > 0.0 ? earned + rest : impossible;
        }
        bestFree_[i] =
            fromFree_[i] > bestFree_[i + 1].value ? Option{fromFree_[i], i} : bestFree_[i + 1];
    }

    std::size_t firstFrom(std::size_t at) const {
        const auto place = std::lower_bound(
            candidates_.begin(), candidates_.end(), at,
            [](const InlineCandidate& c, std::size_t x) { return c.structure.header < x; });
        return static_cast<std::size_t>(place - candidates_.begin());
    }

    // The best candidate that begins exactly at `at`, right after one of `before`.
    Option bestStartingAt(Kind before, std::size_t at) const {
        Option best{impossible, nothing};
        for (std::size_t j = firstFrom(at);
             j < candidates_.size() && candidates_[j].structure.header == at; ++j)
            if (after_[before][j] > best.value)
                best = {after_[before][j], j};
        return best;
    }

    // The best going on at `at` after a reading of `before`: any reading
    // from there on, or one that stands right there, at an odd `at` also
    // one filler byte later.
    Option bestAfter(Kind before, std::size_t at) const {
        Option best = bestFree_[firstFrom(at)];
        for (const std::size_t start : {at, at % 2 != 0 ? at + 1 : nothing}) {
            if (start == nothing)
                continue;
            const Option standing = bestStartingAt(before, start);
            if (standing.value > best.value)
                best = standing;
        }
        return best;
    }

    std::span<const InlineCandidate> candidates_;
    std::vector<double> fromFree_;
    std::vector<Option> bestFree_;
    std::array<std::vector<double>, 2> after_;
};

} // namespace

double mostStandingBonus(const InlineStructure& structure) {
    const Kind kind = kindOf(structure);
    return std::max(standingBonus[bareAxis][kind], standingBonus[table][kind]);
}

std::vector<std::size_t> chooseReadings(std::span<const InlineCandidate> candidates) {
    return Choice(candidates).chosen();
}

} // namespace kvarnol
