/*
 * Serves ranges of a file's bytes without copying where the block holds them; the span returned
 * borrows the block's memory or else the caller's `spare`, and lasts no longer than that.
 */
#include "engine/BlockAtHand.h"
#include "engine/IoError.h"

namespace kvarnol {

std::span<const std::uint8_t> BlockAtHand::bytesAt(std::int64_t begin, std::int64_t end,
                                                   std::vector<std::uint8_t>& spare) const {
    const std::int64_t blockEnd = begin_ + static_cast<std::int64_t>(block_.size());
    // A range only partly in the block is read whole from the file.
    if (begin >= begin_ && end <= blockEnd)
        return block_.subspan(static_cast<std::size_t>(begin - begin_),
                              static_cast<std::size_t>(end - begin));
    spare.resize(static_cast<std::size_t>(end - begin));
    if (file_.readAt(begin, spare) < spare.size())
        throw IoError::readBeyondEndOfFile();
    return spare;
}

} // namespace kvarnol
