#pragma once

namespace kvarnol {

// The parts of its identification in which a tuned file may differ from
// its original (IdentityComparison.h): the type found, the identification
// lines, and each of the file's numbers (FirmwareNumbers.h).
enum class IdentityPart {
    Type,
    Identification, // the identification lines
    Hardware,
    Software,
    Part,
    Component,
    Version,
};

} // namespace kvarnol
