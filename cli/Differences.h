#pragma once

#include "FileDifference.h"
#include "Identify.h"
#include "KnownPlaces.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace kvarnol::cli {

// The two files of --compare: each identified as identify() identifies it,
// and where their bytes differ.
struct ComparedFiles {
    FileReport original;
    FileReport tuned;
    std::optional<FileDifference> difference; // none when a file could not be read
    // What each range kept in `difference` is, by the places that either
    // file's reading knows; nothing for a range of unknown meaning.
    std::vector<std::optional<PlaceKind>> what = {};
    // The places of known meaning in each file, for the ranges that a map
    // definition leaves unnamed.
    std::vector<KnownPlace> originalPlaces = {};
    std::vector<KnownPlace> tunedPlaces = {};
};

// What wants both files' every byte once they were compared: given them
// from that one reading, while it still holds them.
using WholeFilesUse = std::function<void(std::span<const std::uint8_t> original,
                                         std::span<const std::uint8_t> tuned)>;

// Opens both files and reads each once, for its identification, its
// checksums and the comparison alike. A file that fails is reported as
// identify() reports it; the other one is then identified on its own.
// `useWholeFiles` is called after a comparison of two files that are both
// held in memory as they are read (HeldFile, at most 1 MiB each), and not
// otherwise: a larger file's blocks are not kept.
ComparedFiles identifyAndCompare(const std::string& originalPath, const std::string& tunedPath,
                                 const IdentifyOptions& options,
                                 const WholeFilesUse& useWholeFiles = {});

// "0x07A866", as firmware is read: the hexadecimal offset from 0 of a
// byte, at least `digits` digits.
std::string hexOffset(std::int64_t offset, int digits = 6);

// "0x01C2A0–0x01C2BF", as firmware is read: the hexadecimal offsets from 0
// of the first and last byte of `range`, at least `digits` digits each.
std::string hexRange(const ByteRange& range, int digits = 6);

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
