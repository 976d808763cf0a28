#pragma once

#include "engine/InlineStructure.h"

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

struct InlineCandidate {
    InlineStructure structure;
    double evidence = 0.0;
};

// The most a reading can earn by where it stands: below its negative, its
// evidence can never make it chosen.
double mostStandingBonus(const InlineStructure& structure);

// The chosen candidates' places in `candidates`, which are sorted by
// header, in that order.
std::vector<std::size_t> chooseReadings(std::span<const InlineCandidate> candidates);

} // namespace kvarnol
