#pragma once

#include "cli/ExitStatus.h"
#include "cli/Output.h"
#include "engine/FileLayer.h"
#include "engine/FoundMap.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kvarnol::cli {

// The calibration tables found in one file given to --find-maps, without a
// map definition, or why the file could not be read.
struct FoundMapsReport {
    std::string path;
    std::vector<FoundMap> maps = {};
    std::optional<std::string> error = std::nullopt;
};

FoundMapsReport findMapsOf(FileSystem& files, const std::string& path);

// "  0x011C72  16 × 12  8 bit  axes 0x0100C2, 0x0100FF": the first cell, the
// rows and columns, the cell size (and "big-endian" for such cells), and
// the first value of the column axis, then of the row axis, each as its
// hexadecimal offset from 0.
std::string foundMapLine(const FoundMap& map);

// {"first", "last", "rows", "cols", "cell_bits", "byte_order", "x_axis",
// "y_axis"}: the first and last cell's first byte and last byte, and each
// axis' first value (null without one), all 1-based.
nlohmann::ordered_json toJson(const FoundMap& map);

// kvarnol-id --find-maps: each file's found tables, in plain text ("FILE:
// N maps found" and a line for each) or one JSON object per file,
// {"file", "found_maps": [...]}, or {"file", "error"}. Success when every
// file was read and each has at least one table.
ExitStatus runFindMaps(const std::vector<std::string>& paths, OutputFormat format);

} // namespace kvarnol::cli
