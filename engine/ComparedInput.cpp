#include "engine/ComparedInput.h"
#include "engine/Scan.h"

#include <algorithm>

namespace kvarnol {

BlockBuffer newBlockBuffer() {
    return newAlignedBuffer(comparisonBlockSize);
}

bool ComparedInput::scanNeedsMore() const {
    return scan_ && scan_->needsMore();
}

bool ComparedInput::wantsBlockAt(std::int64_t offset, std::int64_t comparedEnd) const {
    return offset < comparedEnd || scanNeedsMore();
}

std::span<const std::uint8_t> ComparedInput::readBytes(std::int64_t offset,
                                                       std::span<std::uint8_t> block) {
    if (held_)
        return held_->bytes(offset, block.size());
    return block.first(block.empty() ? 0 : file_.readAt(offset, block));
}

std::span<const std::uint8_t> ComparedInput::readBlock(std::int64_t offset,
                                                       std::span<std::uint8_t> buffer) {
    if (scanNeedsMore())
        scan_->stopIfAsked();
    return onComparedFile(which_, [&] {
        const auto wanted = static_cast<std::size_t>(
            std::clamp<std::int64_t>(size_ - offset, 0, static_cast<std::int64_t>(buffer.size())));
        const auto bytes = readBytes(offset, buffer.first(wanted));
        if (scanNeedsMore())
            scan_->examine(bytes);
        if (bytes.size() < wanted) { // the file has become shorter than it was
            if (scanNeedsMore())
                scan_->endedEarly();
            throw IoError::readBeyondEndOfFile();
        }
        return std::span<const std::uint8_t>(bytes);
    });
}

void ComparedInput::requireSizeUnchanged() {
    onComparedFile(which_, [&] {
        if (file_.size() != size_)
            throw IoError::changedWhileRead();
    });
}

} // namespace kvarnol
