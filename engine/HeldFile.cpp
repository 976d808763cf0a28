#include "engine/HeldFile.h"
#include "engine/IoError.h"
#include "engine/SpareBuffers.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kvarnol {

namespace {

SpareBuffers& spareBuffers() {
    static SpareBuffers spares(static_cast<std::size_t>(HeldFile::largestSize));
    return spares;
}

} // namespace

HeldFile::HeldFile(InputFile& file, std::int64_t size, std::int64_t capacity)
    : file_(file), size_(std::clamp<std::int64_t>(size, 0, capacity)),
      bufferIsSpare_(size_ <= largestSize) {
    buffer_ =
        bufferIsSpare_ ? spareBuffers().take() : newAlignedBuffer(static_cast<std::size_t>(size_));
}

HeldFile::~HeldFile() {
    if (bufferIsSpare_)
        spareBuffers().giveBack(std::move(buffer_));
}

// One read from the first byte not held: the file's readAt gives fewer
// bytes only at the file's end.
void HeldFile::readUpTo(std::int64_t end) {
    if (end <= held_)
        return;
    const auto wanted = static_cast<std::size_t>(end - held_);
    held_ += static_cast<std::int64_t>(
        file_.readAt(held_, {buffer_.get() + static_cast<std::size_t>(held_), wanted}));
}

std::span<const std::uint8_t> HeldFile::bytes(std::int64_t offset, std::size_t length) {
    const std::int64_t begin = std::clamp<std::int64_t>(offset, 0, size_);
    const std::int64_t end =
        std::min<std::int64_t>(size_ - begin, static_cast<std::int64_t>(length)) + begin;
    readUpTo(end);
    const std::int64_t available = std::clamp<std::int64_t>(held_, begin, end);
    return {buffer_.get() + static_cast<std::size_t>(begin),
            static_cast<std::size_t>(available - begin)};
}

std::span<const std::uint8_t> HeldFile::whole() {
    readUpTo(size_);
    if (held_ < size_) // the file has become shorter than it was
        throw IoError::readBeyondEndOfFile();
    return {buffer_.get(), static_cast<std::size_t>(size_)};
}

std::size_t HeldFile::readAt(std::int64_t offset, std::span<std::uint8_t> buffer) {
    const auto held = bytes(offset, buffer.size());
    std::memcpy(buffer.data(), held.data(), held.size());
    return held.size();
}

} // namespace kvarnol
