#pragma once

#include "comparison/DefinitionFit.h"
#include "comparison/FoundMapChanges.h"
#include "engine/KnownPlaces.h"
#include "engine/RegionLayout.h"
#include "maps/MapChanges.h"
#include "maps/MapDefinition.h"
#include "search/WindowView.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// What the window says of a map definition and of the maps two files
// differ in, in Czech: the strip's list and a map's own window.
namespace kvarnol {

// "1 bajt", "3 bajty", "22 bajtů".
std::string byteCount(std::int64_t count);

// A value as the window writes it: with a decimal comma.
std::string czechNumber(double value, int decimals);

// No definition chosen yet: how to choose one.
MapsView noDefinitionChosen();

// A definition chosen before both files were compared.
MapsView definitionChosen(const std::string& name, const maps::MapDefinition& definition);

// "Definice k souborům zřejmě nepatří: " and the signs that the
// definition does not belong to the files; empty without any.
std::string misfitText(std::span<const Misfit> misfits);

// The maps two files differ in, their differing bytes that no map covers
// by what they are (`what`, one for each of the changes' uncovered
// ranges), and the signs that the definition does not belong to them.
MapsView changedMapsOf(const std::string& name, const maps::MapChanges& changes,
                       std::span<const std::optional<PlaceKind>> what,
                       std::span<const Misfit> misfits);

// The rows of the tables found without a definition that the files differ
// in, then of the regions outside them: "Mapa 0x011C72 (16 × 12, 8 bitů)"
// with its cells changed and its largest change of a stored number,
// "Úsek 0x01FBEA, 8 bajtů" with its first bytes before and after.
std::vector<ChangedMapRow> foundRowsOf(const FoundChanges& changes,
                                       std::span<const std::uint8_t> original,
                                       std::span<const std::uint8_t> tuned);

// Without a definition: how many found tables and regions changed.
std::string foundSummaryOf(const FoundChanges& changes);

// A found table's grid: the stored numbers, the axes' too.
MapGrid foundMapGridOf(const FoundMapChange& change, std::span<const std::uint8_t> original,
                       std::span<const std::uint8_t> tuned);

// A region's grid: its bytes in the cells and rows of `layout`, each row
// told by the offset of its first byte.
MapGrid regionGridOf(const ByteRange& region, const RegionLayout& layout,
                     std::span<const std::uint8_t> original, std::span<const std::uint8_t> tuned);

// A changed map's grid, of the tuned file's values and the original's.
MapGrid mapGridOf(const maps::MapDefinition& definition, const maps::ItemChange& change,
                  std::span<const std::uint8_t> original, std::span<const std::uint8_t> tuned);

} // namespace kvarnol
