#pragma once

#include "engine/FileDifference.h"
#include "engine/FirmwareNumbers.h"
#include "engine/Me7Checksums.h"
#include "engine/Scan.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kvarnol {

// What bytes of a file the reading knows the meaning of. A tuned file
// differs from its original in its calibration data, which the reading
// does not know, and in the values of the checksums corrected after it;
// a change of its identification or numbers marks another file.
enum class PlaceKind {
    Checksum,       // a stored checksum value, or its complement
    Identification, // an identification's text
    Numbers,        // the field of one of the file's numbers
};

// Stable names of the kinds, for scripts: "checksum", "identification",
// "numbers".
std::string_view placeKindId(PlaceKind kind);

// Bytes of known meaning and their kind.
struct KnownPlace {
    PlaceKind kind;
    ByteRange bytes;

    bool operator==(const KnownPlace&) const = default;
};

// The places that one reading of a file found: its identifications, each
// from the first byte of its text to the last (not the whole window, whose
// other bytes may be calibration data placed in free space after the
// text), the fields of its numbers and the stored values of its ME7
// checksums (Me7ChecksumReport::storedValues).
std::vector<KnownPlace> knownPlaces(std::span<const Match> identifications,
                                    const FirmwareNumberPlaces& numbers,
                                    std::span<const Me7StoredValue> checksumValues);

// What each of `ranges` is, given the places known in the original and the
// tuned file: the kind whose places, of either file, hold every byte of
// the range; nothing when no kind does, so that a range reaching past its
// places, or partly into places of another kind, is not given a meaning
// it may not have. Where places of several kinds hold it all, the
// narrowest meaning counts: a checksum value, then a number field (which
// may stand inside an identification window), then the identification.
std::vector<std::optional<PlaceKind>> whatDiffers(std::span<const ByteRange> ranges,
                                                  std::span<const KnownPlace> original,
                                                  std::span<const KnownPlace> tuned);

} // namespace kvarnol
