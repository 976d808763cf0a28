#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kvarnol {

// The kinds of checksum with which a Bosch Motronic ME7 image protects its
// program and data, and which the control unit checks when it starts
// (docs/ME7-CHECKSUMS.md describes each one and where it is found).
enum class Me7ChecksumKind {
    Boot,             // the boot sector's (ROMSYS) sums of the startup section and the pages
    MainProgram,      // the word sum over the program's ranges, kept with its complement
    Multipoint,       // the table of blocks, each with its word sum and complement
    MainDataChecksum, // the byte sum over the calibration data's ranges, with its complement
    MainDataCrc,      // the CRC-32 of each calibration data range, and the table the unit uses
};

// Stable names of the kinds, for scripts: "boot", "main-program", "multipoint",
// "main-data-checksum", "main-data-crc".
std::string_view me7ChecksumKindId(Me7ChecksumKind kind);

// Why a checksum fails.
enum class Me7Fault {
    WrongValue,       // the stored value differs from the one computed over its range
    BrokenComplement, // the stored value is right, the complement stored beside it is not
    OutsideFile,      // its range or its stored value lies, wholly or partly, past the file's end
    NotStored,        // the image keeps no value equal to the one computed over its range
};

// One checksum that fails.
struct Me7ChecksumFailure {
    Me7ChecksumKind kind;
    Me7Fault fault;
    // 1-based first and last byte of the range the checksum covers; they
    // may lie past the file's end (fault OutsideFile).
    std::int64_t first;
    std::int64_t last;
    std::optional<std::uint32_t> stored;   // nothing when it lies past the end or was not found
    std::optional<std::uint32_t> computed; // nothing when its range lies past the end
    // 1-based position of the stored value's first byte; nothing when the
    // image does not tell where the value stands.
    std::optional<std::int64_t> storedAt = std::nullopt;
};

// Where the image keeps one checksum's value (and its complement, where it
// keeps one): 1-based first and last byte. A tuned file whose checksums
// were corrected differs from its original in these bytes too.
struct Me7StoredValue {
    Me7ChecksumKind kind;
    std::int64_t first;
    std::int64_t last;
};

// What the check of one file found.
struct Me7ChecksumReport {
    // The kinds whose structures the image carries, in the order of
    // Me7ChecksumKind. Empty: no ME7 structures were found and the file
    // was not checked, which says nothing about its validity.
    std::vector<Me7ChecksumKind> kindsFound;
    int checked = 0; // checksums verified, the failing ones included
    std::vector<Me7ChecksumFailure> failures;
    // The places of the values checked, valid or not, in file order; a
    // value whose place the image does not tell is not among them.
    std::vector<Me7StoredValue> storedValues;

    bool wasChecked() const { return !kindsFound.empty(); }
    bool allValid() const { return wasChecked() && failures.empty(); }
};

// The largest ME7 image: the 1 MiB of the largest flash the units carry
// (the smallest is 512 KiB). An image is exactly as long as its flash, so a
// longer file is no ME7 image, and it is answered "not checked" unread.
inline constexpr std::int64_t largestMe7ImageSize = 1024 * 1024;

// Verifies every ME7 checksum that the image `bytes` carries, finding their
// places from the image's own tables; an image that is empty, longer than
// largestMe7ImageSize or holds no ME7 structures is not checked. A kind
// whose structure is found but whose values the image keeps nowhere is a
// look-alike and is not checked: a checksum fails only where the image
// tells where its value stands, or where the real structure was found and
// its value is wrong. A file is read for it once, with its scan
// (scanAndCheckFile in FileReading.h).
Me7ChecksumReport checkMe7Image(std::span<const std::uint8_t> bytes);

} // namespace kvarnol
