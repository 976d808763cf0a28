#pragma once

namespace kvarnol::cli {

enum ExitStatus {
    // Identifying files: every file yielded at least one identification.
    // Comparing: the identifications agree and none of the tuned file's
    // checksums fails.
    Success = 0,
    // Identifying files: none failed, but some yielded nothing, or there was
    // no file at all. Comparing: the identifications differ, or one file
    // yielded nothing, or a checksum of the tuned file fails, or (when every
    // checksum is required) they were not all checked.
    NotEverythingIdentified = 1,
    // A usage error, or some file or folder could not be read.
    UsageErrorOrFailure = 2,
};

} // namespace kvarnol::cli
