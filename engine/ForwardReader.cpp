#include "engine/ForwardReader.h"
#include "engine/SpareBuffers.h"

#include <algorithm>

namespace kvarnol {

namespace {

SpareBuffers& spareBlocks() {
    static SpareBuffers spares(forwardBlockSize);
    return spares;
}

} // namespace

ForwardReader::ForwardReader(InputFile& file, std::int64_t size)
    : file_(file), size_(size), buffer_(spareBlocks().take()) {}

ForwardReader::~ForwardReader() {
    spareBlocks().giveBack(std::move(buffer_));
}

std::span<const std::uint8_t> ForwardReader::buffered() {
    if (begin_ == end_)
        fill();
    return {buffer_.get() + begin_, end_ - begin_};
}

void ForwardReader::consume(std::size_t count) {
    begin_ += count;
    position_ += static_cast<std::int64_t>(count);
}

void ForwardReader::fill() {
    const auto wanted = static_cast<std::size_t>(std::min(forwardBlockSize, size_ - position_));
    begin_ = 0;
    end_ = wanted == 0 ? 0 : file_.readAt(position_, {buffer_.get(), wanted});
}

} // namespace kvarnol
