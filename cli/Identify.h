#pragma once

#include "CommandLineWindow.h"

#include <optional>
#include <string>
#include <vector>

namespace kvarnol::cli {

// What became of one file given on the command line.
struct FileReport {
    std::string path;
    std::optional<int> typeRow; // the profile row that yielded, if any
    std::vector<Identification> identifications;
    std::optional<std::string> error; // the error box's message, without its full stop
};

// Scans `path` as the lower panel does with profile row `row` chosen in its drop-down.
FileReport identifyAsType(const std::string& path, int row);

// Scans `path` as the upper panel does with "Neznámý typ" chosen: its retry
// tries the known types in turn and keeps the first that yields.
FileReport identifyTryingEachKnownType(const std::string& path);

} // namespace kvarnol::cli
