#pragma once

#include "engine/FileLayer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kvarnol::maps {

// A definition's text in memory pages of its own, which pugixml parses in
// place. The pages are asked of the system itself (SystemMemory.h), not of
// the heap, and the text is read into them directly. A reader that has passed a part of
// the text for good gives its pages back to the system (releaseBefore), so
// that the text and what is read from it are not held whole at once.
class TextBuffer {
public:
    explicit TextBuffer(std::size_t size);
    TextBuffer(TextBuffer&& other) noexcept;
    TextBuffer& operator=(TextBuffer&& other) noexcept;
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    ~TextBuffer();

    static TextBuffer copyOf(std::string_view text);
    // The whole of `file`, which has `size` bytes; raises IoError where it
    // cannot be read, or has changed its size meanwhile.
    static TextBuffer ofFile(InputFile& file, std::int64_t size);

    char* data() { return data_; }
    std::size_t size() const { return size_; }
    std::string_view view() const { return {data_, size_}; }

    // Gives back the whole pages before `at`, a place in the text before
    // which nothing is read again. The pages go back a batch at a time:
    // a system call for each item would cost more than it saves.
    void releaseBefore(const char* at);

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0;
    // The pages before data_ + released_ are given back.
    std::size_t released_ = 0;
};

} // namespace kvarnol::maps
