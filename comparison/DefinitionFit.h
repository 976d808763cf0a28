#pragma once

#include "engine/FirmwareNumbers.h"
#include "engine/KnownPlaces.h"
#include "maps/MapChanges.h"
#include "maps/MapDefinition.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kvarnol {

// A plain sign that a map definition was written for other files than the
// two compared: its changes would then read as an answer and be none.
struct Misfit {
    enum class Kind {
        RegionSize,        // the definition's region is `count` bytes, the files `of`
        NamedNumber,       // it names the number `named`, the files carry `carried`
        ItemsOutsideFiles, // `count` of its `of` items lie outside the files
        BytesOutsideItems, // `count` of the `of` differing bytes lie in none of its items
        ValuesOutOfRange,  // `count` of the `of` changed items with a range leave it
        AxesDecreasing,    // `count` of the `of` changed tables with axes have one that falls
    };
    Kind kind;
    std::int64_t count = 0;
    std::int64_t of = 0;
    std::string named = {};
    std::string carried = {};

    friend bool operator==(const Misfit&, const Misfit&) = default;
};

// What is known of the two files that a definition was compared over.
struct ComparedPair {
    std::int64_t originalSize = 0;
    std::int64_t tunedSize = 0;
    std::int64_t differingBytes = 0;
    FirmwareNumbers originalNumbers = {};
    FirmwareNumbers tunedNumbers = {};
};

// The signs that `definition` does not belong to the files it was compared
// over (its `changes`, with what each uncovered range is: `uncoveredWhat`),
// in the order of Misfit::Kind; none where it may well belong. The
// differing bytes that are stored checksums, identifications or numbers
// belong to no item of any definition and do not count against it.
std::vector<Misfit> misfitsOf(const maps::MapDefinition& definition,
                              const maps::MapChanges& changes,
                              std::span<const std::optional<PlaceKind>> uncoveredWhat,
                              const ComparedPair& pair);

} // namespace kvarnol
