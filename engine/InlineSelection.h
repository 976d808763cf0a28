#pragma once

#include "engine/InlineStructure.h"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace kvarnol {

// The choice among overlapping readings of a stretch of an image as inline
// tables and bare axes: the readings, none overlapping another, whose
// evidence (InlineEvidence.h) adds up to the most, where a reading that
// begins right where the one before it ends (or one filler byte later, for
// an even start) earns a bonus, as the tables and axes of a calibration
// area stand packed one after another: more for an axis after an axis or a
// table after a table than across the two kinds.

// A reading as the choice sees it: where it begins and ends, its kind and
// evidence, and its place among the readings it was chosen from.
struct InlineCandidate {
    std::size_t header = 0;
    std::size_t end = 0;
    bool isBareAxis = false;
    double evidence = 0.0;
    std::size_t reading = 0;
};

// The most a reading can earn by where it stands: below its negative, its
// evidence can never make it chosen.
double mostStandingBonus(const InlineStructure& structure);

// The choice, worked out from the last candidate back: what the readings
// from each on add up to at best, taken from anywhere and right after a
// reading of each kind. Its buffers serve one choice after another.
class ReadingChoice {
public:
    // The chosen candidates' places in `candidates`, which are sorted by
    // header, in that order; valid until the next choice.
    const std::vector<std::size_t>& choose(std::span<const InlineCandidate> candidates);

private:
    // The best that the readings from some point on add up to, and the
    // reading that begins it (nothing where none is worth taking).
    struct Option {
        double value = 0.0;
        std::size_t first = static_cast<std::size_t>(-1);
    };

    void value(std::size_t i);
    std::size_t firstFrom(std::size_t at) const;
    Option bestStartingAt(int before, std::size_t at, std::size_t& from) const;
    Option bestAfter(int before, std::size_t at) const;

    std::span<const InlineCandidate> candidates_;
    std::vector<std::size_t> headers_; // the candidates', to search among
    std::vector<Option> bestFree_;
    std::array<std::vector<double>, 2> after_;
    std::vector<std::size_t> chosen_;
};

} // namespace kvarnol
