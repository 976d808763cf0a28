#pragma once

#include "comparison/DefinitionFit.h"
#include "engine/FileLayer.h"
#include "engine/KnownPlaces.h"
#include "maps/MapChanges.h"
#include "maps/MapDefinition.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

// --compare --maps DEFINITION: which items of a map definition the two
// files differ in.
namespace kvarnol::cli {

struct ChangedMaps {
    std::string definitionPath;
    maps::MapDefinition definition;
    // Points into `definition`'s items, which a move keeps where they are
    // and a copy does not. None until both files were compared (MapsOfPair).
    std::optional<maps::MapChanges> changes;
    // What each of the changes' uncovered ranges is, where the readings of
    // the files know it.
    std::vector<std::optional<PlaceKind>> uncoveredWhat = {};
    // The signs that the definition does not belong to the files.
    std::vector<Misfit> misfits = {};
    // Every changed cell of each item is kept and shown (--cells, and in
    // plain text --ranges); otherwise each item's counts and largest change.
    bool everyCell = false;
};

// The definition at `path`, opened through `files` and read once, or
// nothing when it cannot be read, after "DEFINITION.xdf: line L, column C:
// MESSAGE" (or the reason it cannot be read) to `errors`.
std::optional<ChangedMaps> readDefinition(FileSystem& files, const std::string& path,
                                          std::ostream& errors);

// "its region is 65536 bytes, the files 1048576": one sign that a
// definition does not belong to the files.
std::string misfitText(const Misfit& misfit);

// Once compared: where the definition plainly does not belong to the
// files, "Warning: the definition does not seem to belong to these files:
// " and the signs; then "Changed maps (DEFINITION.xdf): N of M", a line per changed item (its
// title, kind, how many of its cells changed and the largest change with
// its unit), each changed cell under it where `maps.everyCell`, the items
// not placed, each with its reason, then the differing bytes that no item
// covers, every range kept with `everyRange`.
void printChangedMaps(const ChangedMaps& maps, std::ostream& out, bool everyRange);

// {"definition", "definition_fits", "misfits": [{"kind", "reason"}],
// "items": [...], "not_placed", "not_placed_items": [...],
// "unnamed": [...]}, each item's "changes" only where `maps.everyCell`;
// null before the files were compared. Written an item at a time, as
// jsonLine() would write the whole.
void writeJson(const ChangedMaps& maps, std::ostream& out);

} // namespace kvarnol::cli
