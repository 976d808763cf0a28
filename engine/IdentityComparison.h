#pragma once

#include "FirmwareNumbers.h"
#include "IdentityPart.h"

#include <optional>
#include <string>
#include <vector>

namespace kvarnol {

// What a workshop compares of a file before writing a tuned file to the
// car: the kind of control unit found, its identification lines, its
// numbers, and whether its checksums hold.
struct FileIdentity {
    std::optional<std::string> type; // the type found; none when nothing was
    std::vector<std::string> lines;
    FirmwareNumbers numbers;
    // Whether every checksum holds; none when the file was not checked.
    std::optional<bool> checksumsValid;
};

// How a tuned file compares with its original. Checksums that fail are no
// difference of identification: a tuned file made for the very same unit
// still does not run when its checksums were not corrected, so they are
// told apart from what differs, and both stand between the files and
// "agree".
struct IdentityVerdict {
    // In the order of IdentityPart: a type or a line that differs or that
    // only one file has, a number that differs or that only one file has.
    std::vector<IdentityPart> differing;
    bool tunedChecksumsFail = false; // checksums not checked count as holding

    bool agree() const { return differing.empty() && !tunedChecksumsFail; }
};

// Two files in which nothing was found agree on their type and
// identification; one in which something was found and one in which nothing
// was differ in their type.
IdentityVerdict compareIdentities(const FileIdentity& original, const FileIdentity& tuned);

} // namespace kvarnol
