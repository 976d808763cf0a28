#include "maps/TextBuffer.h"

#include "engine/IoError.h"
#include "maps/SystemMemory.h"

#include <cstring>
#include <utility>

namespace kvarnol::maps {

namespace {

// Pages are given back once this much of the text lies behind the reader.
constexpr std::size_t releaseBatch = 256 * 1024;

using system_memory::pageSize;

} // namespace

TextBuffer::TextBuffer(std::size_t size) : size_(size) {
    // A mapping of no length is refused; an empty text still has a page.
    mapped_ = (size + pageSize()) / pageSize() * pageSize();
    data_ = system_memory::takePages(mapped_);
}

TextBuffer::TextBuffer(TextBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)), released_(std::exchange(other.released_, 0)) {}

TextBuffer& TextBuffer::operator=(TextBuffer&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(mapped_, other.mapped_);
    std::swap(released_, other.released_);
    return *this;
}

TextBuffer::~TextBuffer() {
    if (data_ != nullptr)
        system_memory::giveBackPages(data_, mapped_);
}

TextBuffer TextBuffer::copyOf(std::string_view text) {
    TextBuffer buffer(text.size());
    std::memcpy(buffer.data_, text.data(), text.size());
    return buffer;
}

// The file's `size` bytes, read in one call; a file that has become
// shorter or longer meanwhile was not read as it is.
TextBuffer TextBuffer::ofFile(InputFile& file, std::int64_t size) {
    TextBuffer buffer(static_cast<std::size_t>(size));
    const std::size_t read =
        file.readAt(0, {reinterpret_cast<std::uint8_t*>(buffer.data_), buffer.size_});
    if (read < buffer.size_)
        throw IoError::readBeyondEndOfFile();
    if (file.size() != size)
        throw IoError::changedWhileRead();
    return buffer;
}

void TextBuffer::releaseBefore(const char* at) {
    if (at < data_ || at > data_ + size_)
        return;
    const std::size_t end = static_cast<std::size_t>(at - data_) / pageSize() * pageSize();
    if (end < released_ + releaseBatch)
        return;
    // Nothing is meant to touch the pages again.
    system_memory::discardPages(data_ + released_, end - released_);
    released_ = end;
}

} // namespace kvarnol::maps
