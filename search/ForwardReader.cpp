#include "ForwardReader.h"
#include "IoError.h"

#include <algorithm>

namespace kvarnol {

namespace {
// Large enough to keep system calls rare, small enough to stay in cache.
constexpr std::size_t blockSize = 256 * 1024;
} // namespace

ForwardReader::ForwardReader(InputFile& file, std::int64_t size)
    : file_(file), size_(size), buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(blockSize)) {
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

std::uint8_t ForwardReader::readByte() {
    const auto bytes = buffered();
    if (bytes.empty())
        throw IoError::readBeyondEndOfFile();
    consume(1);
    return bytes.front();
}

void ForwardReader::rewind() {
    position_ = 0;
    begin_ = end_ = 0;
}

void ForwardReader::fill() {
    const auto wanted = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(blockSize), size_ - position_));
    begin_ = 0;
    end_ = wanted == 0 ? 0 : file_.readAt(position_, {buffer_.get(), wanted});
}

} // namespace kvarnol
