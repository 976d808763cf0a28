#pragma once

#include "cli/Evidence.h"
#include "engine/ControlUnitType.h"
#include "engine/Me7Checksums.h"
#include "engine/Scan.h"

#include <exception>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kvarnol::cli {

struct Identification {
    Match match;
    std::optional<Evidence> evidence = std::nullopt; // with --context
};

// The identifications one type of control unit yielded.
struct TypeFinding {
    ControlUnitType type;
    std::vector<Identification> identifications;
};

// What became of one file given on the command line.
struct FileReport {
    std::string path;
    // Each type that yielded, in the retry's order. At most one, unless
    // every type was asked for.
    std::vector<TypeFinding> findings = {};
    FirmwareNumbers numbers = {};                    // read in the same reading, whatever the types
    Me7ChecksumReport checksums = {};                // not checked unless the file is an ME7 image
    std::optional<std::string> error = std::nullopt; // why it could not be read (reasonOf)

    bool identified() const { return !findings.empty(); }
};

// How each file is identified.
struct IdentifyOptions {
    enum class Types {
        Chosen,     // the type `chosen` alone
        FirstOfAll, // as "Neznámý typ" does: the first type in the retry's order that yields
        Every,      // every type that yields
    };
    Types types = Types::FirstOfAll;
    const ControlUnitType* chosen = &controlUnitTypes[0];
    // Bytes of context on either side of each marker; none: no evidence.
    std::optional<int> contextBytes;
};

// Opens the file once and reads it once for every type asked for, its
// numbers and its ME7 checksums (scanAndCheckFile); only the evidence of
// --context reads the bytes around each marker again.
FileReport identify(const std::string& path, const IdentifyOptions& options);

// What kvarnol-id tells of a failure: an IoError's plain reason, else the
// error's message.
std::string reasonOf(const std::exception& error);

// The types identify() scans a file for, and what it makes of the scan's
// matches (without evidence).
std::span<const ControlUnitType> typesToScanFor(const IdentifyOptions& options);
std::vector<TypeFinding> findingsOf(const std::vector<TypeMatches>& found,
                                    const IdentifyOptions& options);

} // namespace kvarnol::cli
