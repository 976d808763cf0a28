#pragma once

#include "engine/FileLayer.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace kvarnol {

// Bytes already read, read again as a file: what one reading kept serves a
// later scan or comparison without opening the file again.
class MemoryInput final : public InputFile {
public:
    explicit MemoryInput(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::int64_t size() override { return static_cast<std::int64_t>(bytes_.size()); }

    std::size_t readAt(std::int64_t offset, std::span<std::uint8_t> buffer) override {
        const auto from = std::min(bytes_.size(), static_cast<std::size_t>(offset));
        const std::size_t count = std::min(buffer.size(), bytes_.size() - from);
        if (count > 0)
            std::memcpy(buffer.data(), bytes_.data() + from, count);
        return count;
    }

    void close() override {}

private:
    std::span<const std::uint8_t> bytes_;
};

} // namespace kvarnol
