#pragma once

#include "Me7Checksums.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace kvarnol::cli {

// "ME7: 70 checked, all valid" or "ME7: 3 of 70 fail"; empty when the file
// was not checked.
std::string checksumSummary(const Me7ChecksumReport& report);

// One line per failing checksum: its kind, its range as hexadecimal
// offsets from 0, the stored value with where it stands, and the computed
// value, "multipoint  0x010000–0x013FFF  stored 0x1A2B at 0x01FC1A
// computed 0x1A2C".
std::vector<std::string> checksumFailureLines(const Me7ChecksumReport& report);

// {"kind": "me7", "kinds": [...], "checked": N, "errors": M, "failed":
// [{"kind", "fault", "first", "last", "stored", "stored_at", "computed"},
// ...]}, first, last and stored_at 1-based; null when the file was not
// checked.
nlohmann::ordered_json checksumsJson(const Me7ChecksumReport& report);

} // namespace kvarnol::cli
