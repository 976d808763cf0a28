#pragma once

#include "engine/FirmwareNumbers.h"
#include "engine/IdentityPart.h"
#include "engine/Me7Checksums.h"

#include <optional>
#include <string>
#include <vector>

namespace kvarnol {

// What a workshop compares of a file before writing a tuned file to the
// car: the kind of control unit found, its identification lines, its
// numbers, and what the check of its checksums says.
struct FileIdentity {
    std::optional<std::string> type; // the type found; none when nothing was
    std::vector<std::string> lines;
    FirmwareNumbers numbers;
    Me7Verdict checksums = Me7Verdict::NotChecked;
};

// How a tuned file compares with its original. Checksums that fail are no
// difference of identification: a tuned file made for the very same unit
// still does not run when its checksums were not corrected, so they are
// told apart from what differs, and both stand between the files and
// "agree". Checksums that were not checked, or not all of them, stand not
// between them, but prove nothing either: each front end tells them from
// checksums that hold by `tunedChecksums`.
struct IdentityVerdict {
    // In the order of IdentityPart: a type or a line that differs or that
    // only one file has, a number that differs or that only one file has.
    std::vector<IdentityPart> differing;
    // The tuned file's; the original's are no reason not to write it.
    Me7Verdict tunedChecksums = Me7Verdict::NotChecked;

    bool tunedChecksumsFail() const { return tunedChecksums == Me7Verdict::Failed; }
    bool agree() const { return differing.empty() && !tunedChecksumsFail(); }
};

// Two files in which nothing was found agree on their type and
// identification; one in which something was found and one in which nothing
// was differ in their type.
IdentityVerdict compareIdentities(const FileIdentity& original, const FileIdentity& tuned);

} // namespace kvarnol
