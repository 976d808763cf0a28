#include "engine/FileReading.h"
#include "engine/ForwardReader.h"
#include "engine/HeldFile.h"
#include "engine/IoError.h"

#include <algorithm>

namespace kvarnol {

namespace {

// The scan takes each block while it needs bytes; the file is read to its
// end whatever the scan needs, since the check needs every byte.
ScanResult scanWhileHolding(HeldFile& held, std::int64_t size, BlockScan& scan) {
    for (std::int64_t offset = 0; offset < size; offset += forwardBlockSize) {
        scan.stopIfAsked();
        const auto wanted = static_cast<std::size_t>(std::min(forwardBlockSize, size - offset));
        const auto block = held.bytes(offset, wanted);
        if (scan.needsMore())
            scan.examine(block);
        if (block.size() < wanted) { // the file has become shorter than it was
            if (scan.needsMore())
                scan.endedEarly();
            throw IoError::readBeyondEndOfFile();
        }
    }
    return scan.takeResult();
}

} // namespace

FileReading scanAndCheckFile(InputFile& file, std::int64_t size,
                             std::span<const ControlUnitType> types, ScanListener* listener,
                             std::vector<std::uint8_t>* keptBytes) {
    if (!HeldFile::holds(size))
        return {scanFileWithNumbers(file, size, types, listener), {}};
    HeldFile held(file, size);
    // The scan reads its windows and numbers through the held file too, so
    // the bytes astride two blocks are not read twice.
    BlockScan scan(held, size, types, listener);
    scan.readNumbers();
    ScanResult found = scanWhileHolding(held, size, scan);
    const std::span<const std::uint8_t> image = held.whole();
    if (keptBytes)
        keptBytes->assign(image.begin(), image.end());
    return {std::move(found), checkMe7Image(image)};
}

} // namespace kvarnol
