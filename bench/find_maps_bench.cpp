// The finding of an image's inline tables (findInlineTables), timed beside
// reading the file:
//
//   find_maps_bench [--runs N] [--list] IMAGE...
//
// For each IMAGE, N runs (500 by default) of finding its maps alternate
// with N runs of reading it: opening the file, reading it whole into a
// buffer (from the page cache after the first) and closing it. The finding
// works on bytes read once before. Medians and 90th percentiles in
// microseconds, and how many maps each image has, of one and of two
// dimensions. --list prints every map found, once, before the times.

#include "engine/FileLayer.h"
#include "engine/InlineTables.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::vector<std::uint8_t> readWhole(const fs::path& path) {
    kvarnol::SystemFileSystem files;
    const auto file = files.openForReading(path);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file->size()));
    bytes.resize(file->readAt(0, bytes));
    file->close();
    return bytes;
}

// The floor: the file opened, read whole and closed.
std::size_t readFile(const fs::path& path) {
    kvarnol::SystemFileSystem files;
    const auto file = files.openForReading(path);
    const auto size = static_cast<std::size_t>(file->size());
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    const std::size_t count = file->readAt(0, {buffer.get(), size});
    file->close();
    return count;
}

double microseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::micro>(duration).count();
}

struct Spread {
    double median;
    double p90;
};

Spread spreadOf(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[times.size() * 9 / 10]};
}

void list(const std::string& name, const std::vector<kvarnol::FoundMap>& maps) {
    std::cout << name << "\n" << std::hex;
    for (const kvarnol::FoundMap& map : maps) {
        std::cout << "  cells 0x" << map.firstCell << std::dec << " " << map.rows << "x"
                  << map.columns << " of " << map.cellBytes << " byte(s)"
                  << (map.order == kvarnol::ByteOrder::bigEndian ? ", big-endian" : "");
        for (const auto& axis : {map.rowAxis, map.columnAxis})
            if (axis)
                std::cout << std::hex << ", axis 0x" << axis->firstValue << std::dec << " of "
                          << axis->valueBytes;
        std::cout << std::hex << "\n";
    }
    std::cout << std::dec;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times the finding of inline tables beside reading the file."};
    int runs = 500;
    bool listing = false;
    std::vector<std::string> images;
    app.add_option("--runs", runs, "runs of each measurement")->check(CLI::PositiveNumber);
    app.add_flag("--list", listing, "print every map found");
    app.add_option("images", images, "images to time")->required()->check(CLI::ExistingFile);
    CLI11_PARSE(app, argc, argv);

    std::cout << std::fixed << std::setprecision(1);
    if (!listing)
        std::cout << runs << " runs each, finding alternating with reading; microseconds\n"
                  << std::left << std::setw(36) << "file" << std::right << std::setw(12)
                  << "find median" << std::setw(8) << "p90" << std::setw(12) << "read median"
                  << std::setw(8) << "p90" << std::setw(8) << "ratio"
                  << "  maps (1D + 2D)\n";
    for (const std::string& image : images) {
        const fs::path path = image;
        const std::vector<std::uint8_t> bytes = readWhole(path);
        if (listing) {
            list(path.filename().string(), kvarnol::findInlineTables(bytes));
            continue;
        }
        std::vector<double> findTimes;
        std::vector<double> readTimes;
        std::vector<kvarnol::FoundMap> maps;
        for (int run = 0; run < runs; ++run) {
            auto start = Clock::now();
            maps = kvarnol::findInlineTables(bytes);
            findTimes.push_back(microseconds(Clock::now() - start));
            start = Clock::now();
            readFile(path);
            readTimes.push_back(microseconds(Clock::now() - start));
        }
        const auto curves =
            std::count_if(maps.begin(), maps.end(), [](const auto& map) { return map.rows == 1; });
        const Spread find = spreadOf(findTimes);
        const Spread read = spreadOf(readTimes);
        std::cout << std::left << std::setw(36) << path.filename().string().substr(0, 35)
                  << std::right << std::setw(12) << find.median << std::setw(8) << find.p90
                  << std::setw(12) << read.median << std::setw(8) << read.p90 << std::setw(8)
                  << find.median / read.median << "  " << maps.size() << " (" << curves << " + "
                  << maps.size() - curves << ")\n";
    }
    return 0;
}
