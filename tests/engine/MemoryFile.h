#pragma once

#include "engine/FileLayer.h"
#include "engine/IoError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

// A file held in memory. Reads may see it cut short after `readable` bytes,
// as if it had become shorter after it was opened, and a read that reaches
// `failFrom` fails as a broken disk does.
class MemoryFile : public kvarnol::InputFile {
public:
    explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)), readable(bytes_.size()) {}

private:
    std::string bytes_;

public:
    std::size_t readable;
    std::optional<std::size_t> failFrom;

    std::int64_t size() override { return static_cast<std::int64_t>(bytes_.size()); }

    std::size_t readAt(std::int64_t offset, std::span<std::uint8_t> buffer) override {
        const auto from = static_cast<std::size_t>(offset);
        if (failFrom && from + buffer.size() > *failFrom)
            throw kvarnol::IoError::fromErrno(EIO, "memory");
        const std::size_t count = std::min(buffer.size(), readable - std::min(readable, from));
        std::memcpy(buffer.data(), bytes_.data() + from, count);
        return count;
    }

    void close() override {}
};

// A file held in memory that counts how often each of its bytes is read,
// to show that a reading reads each byte once.
class CountingFile : public MemoryFile {
public:
    explicit CountingFile(const std::string& bytes) : MemoryFile(bytes), reads_(bytes.size()) {}

    std::size_t readAt(std::int64_t offset, std::span<std::uint8_t> buffer) override {
        const std::size_t count = MemoryFile::readAt(offset, buffer);
        for (std::size_t i = 0; i < count; ++i)
            ++reads_[static_cast<std::size_t>(offset) + i];
        return count;
    }

    // The first byte not read exactly once, as "byte N read K times", or "".
    std::string byteNotReadOnce() const {
        const auto found =
            std::find_if(reads_.begin(), reads_.end(), [](int reads) { return reads != 1; });
        if (found == reads_.end())
            return "";
        return "byte " + std::to_string(found - reads_.begin()) + " read " +
               std::to_string(*found) + " times";
    }

private:
    std::vector<int> reads_;
};
