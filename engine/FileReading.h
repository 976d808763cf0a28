#pragma once

#include "engine/ControlUnitType.h"
#include "engine/FileLayer.h"
#include "engine/Me7Checksums.h"
#include "engine/Scan.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kvarnol {

// What one reading of a file found: its identifications and numbers, and
// the check of its ME7 checksums.
struct FileReading {
    ScanResult found;
    Me7ChecksumReport checksums; // not checked unless the file may be an ME7 image
};

// Reads `file`, which had `size` bytes when it was opened, once for
// everything: the scan of scanFileWithNumbers for `types` and the file's
// numbers, and the check of checkMe7Image. A file the check may concern
// (HeldFile::holds, at most 1 MiB) is read whole into memory, block by
// block, each block handed to the scan as it arrives and the whole image
// to the check at the end; a larger one is scanned streaming, as
// scanFileWithNumbers scans it, and answered "not checked" unread.
// The listener is told and asked as scanFileWithNumbers tells and asks it,
// and asked before each block whether to stop; every failure to read
// raises IoError, also a file found shorter than `size` ("Read beyond end
// of file"). A held file's bytes are copied to `keptBytes`, when it is
// given, for whoever wants them after the reading.
FileReading scanAndCheckFile(InputFile& file, std::int64_t size,
                             std::span<const ControlUnitType> types,
                             ScanListener* listener = nullptr,
                             std::vector<std::uint8_t>* keptBytes = nullptr);

} // namespace kvarnol
