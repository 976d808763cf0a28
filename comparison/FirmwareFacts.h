#pragma once

#include "engine/FirmwareNumbers.h"
#include "engine/IdentityComparison.h"
#include "engine/KnownPlaces.h"
#include "engine/Me7Checksums.h"
#include "engine/Scan.h"

#include <string>
#include <vector>

namespace kvarnol {

// What one reading of a firmware file found that its comparison with
// another file takes: the identifications of the type that yielded, the
// numbers with where they stand, and the check of its checksums.
struct FirmwareFacts {
    std::string typeId = {}; // the type whose identifications were found; empty where none was
    std::vector<Match> identifications = {};
    FirmwareNumbers numbers = {};
    FirmwareNumberPlaces numberPlaces = {};
    Me7ChecksumReport checksums = {};
};

// The facts of a reading that scanned for one type or several: the first
// type that yielded, in the order they were scanned for.
FirmwareFacts factsOf(const ScanResult& found, Me7ChecksumReport checksums);

// What a workshop compares of the file before writing a tuned file to the
// car.
FileIdentity identityOf(const FirmwareFacts& facts);

// The bytes of the file whose meaning its reading knows.
std::vector<KnownPlace> placesOf(const FirmwareFacts& facts);

} // namespace kvarnol
