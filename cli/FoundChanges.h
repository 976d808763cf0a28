#pragma once

#include "comparison/FoundMapChanges.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace kvarnol::cli {

// --compare without a definition (and with one, for the tables apart from
// its items): "Changed maps found without a definition: N" and a line for
// each table or axis of tables the files differ in (where it lies, as
// --find-maps tells it, "axis" for an axis, how many of its cells changed
// and the largest change of a cell's stored number); then, without a definition, "Changed regions
// outside them: N" and those regions, the first 20 unless `everyRange`. Nothing where no table
// changed and no region is left.
void printFoundChanges(const FoundChanges& changes, std::ostream& out, bool everyRange);

// [{"first", "last", "rows", "cols", "cell_bits", "byte_order", "x_axis",
// "y_axis", "axis", "cells_changed", "largest": {"row", "column", "before",
// "after"}}, ...], positions 1-based.
nlohmann::ordered_json foundMapsChangedJson(const FoundChanges& changes);

// [{"first", "last", "what"}, ...].
nlohmann::ordered_json changedRegionsJson(const FoundChanges& changes);

} // namespace kvarnol::cli
