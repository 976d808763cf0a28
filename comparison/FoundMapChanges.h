#pragma once

#include "engine/ByteRange.h"
#include "engine/FoundMap.h"
#include "engine/KnownPlaces.h"
#include "maps/MapDefinition.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kvarnol {

// A table found without a definition whose cells the two files differ in,
// or the axis of such tables: a row of its values.
struct FoundMapChange {
    FoundMap map;
    bool axis = false;
    std::int64_t cellsChanged = 0;
    // The cell whose stored number changed the most, the first of them in
    // row order: its row and column from 1, its numbers before and after.
    int row = 0;
    int column = 0;
    std::int64_t before = 0;
    std::int64_t after = 0;
};

// What changed between two files by the tables found in them: the tables
// the differing bytes fall in, and the differing bytes outside any, as
// regions.
struct FoundChanges {
    std::vector<FoundMapChange> maps;
    // Runs of differing bytes outside the tables, those apart by fewer than
    // regionGap equal bytes joined; what each is, where either file's
    // reading knows it.
    std::vector<ByteRange> regions;
    std::vector<std::optional<PlaceKind>> regionWhat;
};

// Differing bytes this close belong to one region.
constexpr std::int64_t regionGap = 16;

// The tables found in the original (findMaps) and their axes that the
// files differ in.
// Given a definition, only the tables that lie apart from each of its
// items are kept, and no regions are made: the definition's comparison
// tells the bytes that no item covers.
FoundChanges compareFoundMaps(std::span<const std::uint8_t> original,
                              std::span<const std::uint8_t> tuned,
                              std::span<const KnownPlace> originalPlaces,
                              std::span<const KnownPlace> tunedPlaces,
                              const maps::MapDefinition* definition);

} // namespace kvarnol
