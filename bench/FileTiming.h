#pragma once

// What the benchmarks that time work on a file beside reading it share:
// the floor (the file opened, read whole and closed), microseconds, and
// the median and 90th percentile of a run of times.

#include "engine/FileLayer.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace filetiming {

using Clock = std::chrono::steady_clock;

// The floor: the file opened, read whole into a buffer and closed.
inline std::size_t readFile(const std::filesystem::path& path) {
    kvarnol::SystemFileSystem files;
    const auto file = files.openForReading(path.string());
    const auto size = static_cast<std::size_t>(file->size());
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    const std::size_t count = file->readAt(0, {buffer.get(), size});
    file->close();
    return count;
}

// The file's bytes, read once.
inline std::vector<std::uint8_t> bytesOf(const std::filesystem::path& path) {
    kvarnol::SystemFileSystem files;
    const auto file = files.openForReading(path.string());
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file->size()));
    bytes.resize(file->readAt(0, bytes));
    file->close();
    return bytes;
}

inline double microseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::micro>(duration).count();
}

struct Spread {
    double median;
    double p90;
};

inline Spread spreadOf(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[times.size() * 9 / 10]};
}

} // namespace filetiming
