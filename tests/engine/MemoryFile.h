#pragma once

#include "FileLayer.h"
#include "IoError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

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
