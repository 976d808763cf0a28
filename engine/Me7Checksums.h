#pragma once

#include "engine/ByteRange.h"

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
    MainDataCrc,      // the CRC-32 of each calibration data range
    RsaSignature,     // the RSA signature over the MD5 of the calibration data's ranges
};

// Stable names of the kinds, for scripts: "boot", "main-program", "multipoint",
// "main-data-checksum", "main-data-crc", "rsa-signature".
std::string_view me7ChecksumKindId(Me7ChecksumKind kind);

// The structures that an ME7 image carries as a rule, and the signature's
// key and ranges where the image carries a signature: each one that the
// check does not find is said, so that an image with a gap is never just
// "valid".
enum class Me7Structure {
    Boot,         // the boot sector's descriptor of its sums
    Multipoint,   // the table of blocks
    MainProgram,  // the table of the program's ranges
    MainData,     // the check of the calibration data: neither its CRCs nor its sum found
    RsaSignature, // a signature's key found, but not the ranges it signs, or the reverse
};

// Stable names, for scripts: "boot", "multipoint", "main-program",
// "main-data", "rsa-signature".
std::string_view me7StructureId(Me7Structure structure);

// Why a checksum fails.
enum class Me7Fault {
    WrongValue,       // the stored value differs from the one computed over its range
    BrokenComplement, // the stored value is right, the complement stored beside it is not
    OutsideFile,      // its range or its stored value lies, wholly or partly, past the file's end
    UnusableKey,      // the signature's key can sign nothing: its exponent is 0 or 1, or its
                      // modulus is too small to hold the signed digest
};

// One checksum that fails.
struct Me7ChecksumFailure {
    Me7ChecksumKind kind;
    Me7Fault fault;
    // The range the checksum covers; it may lie past the file's end (fault
    // OutsideFile).
    ByteRange range;
    // The values of a sum or a CRC; nothing when it lies past the end, and
    // for the signature, whose values are 128 bytes long.
    std::optional<std::uint32_t> stored;
    std::optional<std::uint32_t> computed;
    // 1-based position of the stored value's first byte; nothing when the
    // image does not tell where the value stands.
    std::optional<std::int64_t> storedAt = std::nullopt;
};

// Where the image keeps one checksum's value (and its complement, where it
// keeps one): 1-based first and last byte. A tuned file whose checksums
// were corrected differs from its original in these bytes too.
struct Me7StoredValue {
    Me7ChecksumKind kind;
    ByteRange bytes;
};

// What the check says of a file, as a whole.
enum class Me7Verdict {
    NotChecked, // no ME7 structure was found: the file's validity is not known
    Valid,      // every check holds and every structure an image carries was found
    Incomplete, // no check fails, but a structure that the image should have was not found
    Failed,     // at least one check fails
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
    // The structures an image carries that were not found, in the order of
    // Me7Structure; empty when the file was not checked.
    std::vector<Me7Structure> notFound;

    bool wasChecked() const { return !kindsFound.empty(); }
    Me7Verdict verdict() const {
        if (!wasChecked())
            return Me7Verdict::NotChecked;
        if (!failures.empty())
            return Me7Verdict::Failed;
        return notFound.empty() ? Me7Verdict::Valid : Me7Verdict::Incomplete;
    }
    bool allValid() const { return verdict() == Me7Verdict::Valid; }
};

// The largest ME7 image: the 1 MiB of the largest flash the units carry
// (the smallest is 512 KiB). An image is exactly as long as its flash, so a
// longer file is no ME7 image, and it is answered "not checked" unread.
inline constexpr std::int64_t largestMe7ImageSize = 1024 * 1024;

// Verifies every ME7 checksum that the image `bytes` carries, each value
// where the image's own tables and code say it stands; an image that is
// empty, longer than largestMe7ImageSize or holds no ME7 structures is not
// checked. A value found at some other place proves nothing, and a value
// that is wrong at its place fails; a structure that is not found is named
// in notFound. A file is read for it once, with its scan (scanAndCheckFile
// in FileReading.h).
Me7ChecksumReport checkMe7Image(std::span<const std::uint8_t> bytes);

} // namespace kvarnol
