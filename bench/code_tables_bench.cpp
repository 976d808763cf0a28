// The search for an ME7 image's tables through its code, timed beside
// reading the file.
//
//   code_tables_bench [--runs N] [--list] IMAGE...
//
// For each IMAGE, N runs (1000 by default) of findCodeReferencedTables on
// the bytes held in memory alternate with N runs of the floor beside it:
// opening the file, reading it whole into a buffer and closing it. Medians
// and 90th percentiles in microseconds, and how many tables were found, of
// them how many of two dimensions. --list prints each table found: its
// first cell, rows, columns and cell width, and its axes' first values.

#include "engine/CodeReferencedTables.h"
#include "engine/FileLayer.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::vector<std::uint8_t> bytesOf(const fs::path& path) {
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

std::string axisText(const std::optional<kvarnol::FoundAxis>& axis) {
    if (!axis)
        return "-";
    std::ostringstream text;
    text << "0x" << std::hex << axis->firstValue << std::dec << "x" << axis->count << "/"
         << axis->valueBytes;
    return text.str();
}

void list(const std::vector<kvarnol::FoundMap>& maps) {
    for (const kvarnol::FoundMap& map : maps)
        std::cout << "  0x" << std::hex << map.firstCell << std::dec << " " << map.rows << "x"
                  << map.columns << "/" << map.cellBytes << " rows " << axisText(map.rowAxis)
                  << " columns " << axisText(map.columnAxis) << "\n";
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times the search for an ME7 image's tables through its code beside reading it."};
    int runs = 1000;
    bool listMaps = false;
    std::vector<std::string> images;
    app.add_option("--runs", runs, "runs of each measurement")->check(CLI::PositiveNumber);
    app.add_flag("--list", listMaps, "print each table found");
    app.add_option("images", images, "the images to time")->required()->check(CLI::ExistingFile);
    CLI11_PARSE(app, argc, argv);

    std::cout << std::fixed << std::setprecision(1) << runs
              << " runs each, search alternating with read; microseconds\n"
              << std::left << std::setw(32) << "file" << std::right << std::setw(14)
              << "find median" << std::setw(8) << "p90" << std::setw(14) << "read median"
              << std::setw(8) << "p90" << std::setw(8) << "tables" << std::setw(6) << "2D"
              << "\n";
    for (const std::string& image : images) {
        const std::vector<std::uint8_t> bytes = bytesOf(image);
        std::vector<double> findTimes;
        std::vector<double> readTimes;
        std::vector<kvarnol::FoundMap> maps;
        for (int run = 0; run < runs; ++run) {
            auto start = Clock::now();
            maps = kvarnol::findCodeReferencedTables(bytes);
            findTimes.push_back(microseconds(Clock::now() - start));
            start = Clock::now();
            readFile(image);
            readTimes.push_back(microseconds(Clock::now() - start));
        }
        const Spread find = spreadOf(findTimes);
        const Spread read = spreadOf(readTimes);
        const auto twoAxes = std::count_if(maps.begin(), maps.end(),
                                           [](const auto& map) { return map.rowAxis.has_value(); });
        std::cout << std::left << std::setw(32) << fs::path(image).filename().string().substr(0, 31)
                  << std::right << std::setw(14) << find.median << std::setw(8) << find.p90
                  << std::setw(14) << read.median << std::setw(8) << read.p90 << std::setw(8)
                  << maps.size() << std::setw(6) << twoAxes << "\n";
        if (listMaps)
            list(maps);
    }
    return 0;
}
