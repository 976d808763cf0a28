#pragma once

// The comparison of two firmware files, the original read from the car and
// the tuned file to be written back: everything the window and kvarnol-id
// show of the pair, free of words. Beside the tests and the fuzzers,
// nothing else compares files, identities or maps.

#include "comparison/DefinitionFit.h"
#include "comparison/FirmwareFacts.h"
#include "comparison/FoundMapChanges.h"
#include "comparison/KeptFile.h"
#include "engine/ControlUnitType.h"
#include "engine/FileDifference.h"
#include "engine/FileLayer.h"
#include "engine/IdentityComparison.h"
#include "engine/IoError.h"
#include "engine/KnownPlaces.h"
#include "engine/Scan.h"
#include "maps/MapChanges.h"
#include "maps/MapDefinition.h"

#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace kvarnol {

// The largest file whose maps are compared: held in memory whole. Far above
// the flash of any control unit; a larger file is no image to tune.
constexpr std::int64_t largestFileWithMaps = 64 * 1024 * 1024;
// The largest file whose tables are found and compared without a
// definition: the flash of the largest units, held whole by the comparison
// of any two files.
constexpr std::int64_t largestFileWithFoundMaps = 8 * 1024 * 1024;

// The items of a map definition that the two files differ in.
struct MapsOfPair {
    // Points into the definition's items: valid while the definition is.
    std::optional<maps::MapChanges> changes;
    // What each of the changes' uncovered ranges is, where either file's
    // reading knows it.
    std::vector<std::optional<PlaceKind>> uncoveredWhat;
    // The signs that the definition does not belong to the files; none
    // where it may.
    std::vector<Misfit> misfits;
    // Why the maps were not compared: a file that could not be read for
    // them, or one too large to hold.
    std::optional<IoError> failure;
};

// What two files compare to.
struct PairComparison {
    IdentityVerdict verdict;
    // Where the bytes differ; none when a file could not be read to the end
    // (`failure` tells why).
    std::optional<FileDifference> difference;
    std::optional<ComparedFileError> failure;
    // What each range kept in `difference` is, by the places either file's
    // reading knows.
    std::vector<std::optional<PlaceKind>> what;
    // Given a definition, once the bytes were compared.
    std::optional<MapsOfPair> maps;
    // The tables found without a definition that the files differ in (with
    // a definition, those apart from its items); none for files larger
    // than largestFileWithFoundMaps or that could not be read for them.
    std::optional<FoundChanges> found;
};

// Compares two files that were read already (the window's panels, each
// scanned when the user chose it), through what each reading kept: bytes
// held in memory are compared there, a larger file still open is read
// once more. Stops with ScanStopped before the next block when `stop` is
// requested. `keep` says what the comparison of the items keeps.
PairComparison comparePair(const FirmwareFacts& originalFacts, KeptFile& original,
                           const FirmwareFacts& tunedFacts, KeptFile& tuned,
                           const maps::MapDefinition* definition, std::stop_token stop = {},
                           maps::MapComparison keep = {});

// One of two files read by readAndComparePair: what its scan found and the
// facts compared, or the failure that ended its reading.
struct ReadSide {
    std::string path;
    ScanResult found;
    FirmwareFacts facts;
    std::optional<IoError> failure;
};

struct PairReading {
    ReadSide original;
    ReadSide tuned;
    // None when either file could not be read.
    std::optional<PairComparison> comparison;
};

// Opens both files through `files` and reads each once, in one pass, for
// its identifications of `types`, its numbers, its checksums, the
// comparison of their bytes and, given a definition, of its items: files
// of at most 1 MiB (largestFileWithMaps with a definition) are held in
// memory as they are read. A file that fails is told as its failure, and
// the other file is then read on its own through its opening. A file that
// changes while it is read is told so ("File changed while being read"),
// never half compared. Stops with ScanStopped before the next block when
// `stop` is requested.
PairReading readAndComparePair(FileSystem& files, const std::string& originalPath,
                               const std::string& tunedPath, std::span<const ControlUnitType> types,
                               const maps::MapDefinition* definition, maps::MapComparison keep = {},
                               std::stop_token stop = {});

} // namespace kvarnol
