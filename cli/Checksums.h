#pragma once

#include "engine/Me7Checksums.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace kvarnol::cli {

// "ME7: 70 checked, all valid" or "ME7: 3 of 70 fail"; where a structure
// the image should carry was not found, that is said after it and the
// checksums are never "all valid": "ME7: 36 checked, none fails; not
// found: main data CRC or sum". Empty when the file was not checked.
std::string checksumSummary(const Me7ChecksumReport& report);

// The checksums of a compared file as a verdict: "valid (71)", "4 of 71
// fail", "incomplete: 36 valid, not found: main data CRC or sum", or "not
// checked (no check for this kind of file)".
std::string checksumVerdictText(const Me7ChecksumReport& report);

// One line per failing checksum: its kind, its range as hexadecimal
// offsets from 0, the stored value with where it stands, and the computed
// value, "multipoint  0x010000–0x013FFF  stored 0x1A2B at 0x01FC1A
// computed 0x1A2C"; for the signature, whose values are too long to show,
// what is wrong with it, "rsa-signature  0x010000–0x01FFFF  the signature
// at 0x0AB6A0 does not sign the data's MD5".
std::vector<std::string> checksumFailureLines(const Me7ChecksumReport& report);

// {"kind": "me7", "kinds": [...], "checked": N, "errors": M, "not_found":
// [...], "failed": [{"kind", "fault", "first", "last", "stored",
// "stored_at", "computed"}, ...]}, first, last and stored_at 1-based; null
// when the file was not checked.
nlohmann::ordered_json checksumsJson(const Me7ChecksumReport& report);

// The check's verdict for scripts: "valid", "incomplete", "failed",
// "not-checked".
std::string_view checksumVerdictId(Me7Verdict verdict);

} // namespace kvarnol::cli
