#pragma once

#include "CommandLineWindow.h"

#include <optional>
#include <string>
#include <vector>

namespace kvarnol::cli {

// The identifications one type of control unit yielded.
struct TypeFinding {
    int row; // in kvarnol::ControlUnitProfiles
    std::vector<Identification> identifications;
};

// What became of one file given on the command line.
struct FileReport {
    std::string path;
    // Each type that yielded, in the order tried. At most one, unless every
    // type was asked for.
    std::vector<TypeFinding> findings;
    std::optional<std::string> error; // the error box's message, without its full stop

    bool identified() const { return !findings.empty(); }
};

// How each file is identified.
struct IdentifyOptions {
    enum class Types {
        Chosen,     // the type `chosenRow` alone, as the lower panel scans
        FirstOfAll, // as the upper panel with "Neznámý typ": its retry keeps the first that yields
        Every,      // every type, each on its own
    };
    Types types = Types::FirstOfAll;
    int chosenRow = 0;
    // Bytes of context on either side of each marker; none: no evidence.
    std::optional<int> contextBytes;
};

FileReport identify(const std::string& path, const IdentifyOptions& options);

} // namespace kvarnol::cli
