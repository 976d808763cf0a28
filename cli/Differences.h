#pragma once

#include "engine/FileDifference.h"
#include "engine/KnownPlaces.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>

namespace kvarnol::cli {

// "0x07A866", as firmware is read: the hexadecimal offset from 0 of a
// byte, at least `digits` digits.
std::string hexOffset(std::int64_t offset, int digits = 6);

// "0x01C2A0–0x01C2BF", as firmware is read: the hexadecimal offsets from 0
// of the first and last byte of `range`, at least `digits` digits each.
std::string hexRange(const ByteRange& range, int digits = 6);

// "0x01FBEA–0x01FBF1  8 bytes  checksum": a range of differing bytes, with
// what it is where known.
std::string rangeLine(const ByteRange& range, std::optional<PlaceKind> what, int digits = 6);

// The ranges that plain output lists unless it is asked for every one.
constexpr std::size_t rangesListed = 20;

// For a person, as firmware is read: "Differing bytes: N in M ranges" and
// each range as the hexadecimal offsets from 0 of its first and last byte
// with its length and what it is, if known (`what`, parallel to the
// ranges kept), the first `rangesListed` of them unless `everyRange`; or
// "The files are identical.". Sizes that differ are told first.
void printDifference(const FileDifference& difference,
                     std::span<const std::optional<PlaceKind>> what, std::ostream& out,
                     bool everyRange);

// {"bytes", "ranges": [[FIRST, LAST], ...], "what": ["checksum" |
// "identification" | "numbers" | null, ...], "ranges_total", "sizes":
// [ORIGINAL, TUNED]} with 1-based positions, every range kept; null for
// none.
nlohmann::ordered_json toJson(const std::optional<FileDifference>& difference,
                              std::span<const std::optional<PlaceKind>> what);

} // namespace kvarnol::cli
