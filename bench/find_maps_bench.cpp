// The finding of an image's tables without a definition, timed beside
// reading the file:
//
//   find_maps_bench [--runs N] [--list] [--kernels NAME] IMAGE...
//
// For each IMAGE, N runs (500 by default) of each finder alternate with N
// runs of reading it: opening the file, reading it whole into a buffer
// (from the page cache after the first) and closing it. The finders work on
// bytes read once before: the inline tables (findInlineTables), the tables
// the code names (findCodeReferencedTables) and both joined (findMaps, the
// code's on a second thread in a large image; joined1 on one thread alone,
// findMapsOnOneThread).
// Medians and 90th percentiles in microseconds, each finder's median as a
// multiple of the reading's, and how many maps each finds. --list prints
// every map that findMaps finds, once, instead of the times. --kernels
// takes another way of searching and marking bytes (Kernels.h) than the
// widest this processor has.

#include "FileTiming.h"
#include "engine/CodeReferencedTables.h"
#include "engine/InlineTables.h"
#include "engine/Kernels.h"
#include "engine/MapFinder.h"

#include <CLI/CLI.hpp>

#include <iomanip>
#include <iostream>
#include <span>
#include <string>
#include <vector>

namespace {

using filetiming::Clock;
using Finder = std::vector<kvarnol::FoundMap> (*)(std::span<const std::uint8_t>);

struct NamedFinder {
    const char* name;
    Finder find;
};

const NamedFinder finders[] = {
    {"inline", kvarnol::findInlineTables},
    {"code", kvarnol::findCodeReferencedTables},
    {"joined", kvarnol::findMaps},
    {"joined1", kvarnol::findMapsOnOneThread},
};

void list(const std::string& name, const std::vector<kvarnol::FoundMap>& maps) {
    std::cout << name << "\n";
    for (const kvarnol::FoundMap& map : maps) {
        std::cout << "  cells 0x" << std::hex << map.firstCell << std::dec << " " << map.rows << "x"
                  << map.columns << " of " << map.cellBytes << " byte(s)"
                  << (map.order == kvarnol::ByteOrder::bigEndian ? ", big-endian" : "");
        for (const auto& axis : {map.rowAxis, map.columnAxis})
            if (axis)
                std::cout << ", axis 0x" << std::hex << axis->firstValue << std::dec << " of "
                          << axis->count << "x" << axis->valueBytes;
        std::cout << "\n";
    }
}

void timeImage(const std::string& image, int runs) {
    const std::vector<std::uint8_t> bytes = filetiming::bytesOf(image);
    std::vector<std::vector<double>> findTimes(std::size(finders));
    std::vector<double> readTimes;
    std::vector<std::size_t> found(std::size(finders));
    for (int run = 0; run < runs; ++run) {
        for (std::size_t finder = 0; finder < std::size(finders); ++finder) {
            const auto start = Clock::now();
            found[finder] = finders[finder].find(bytes).size();
            findTimes[finder].push_back(filetiming::microseconds(Clock::now() - start));
        }
        const auto start = Clock::now();
        filetiming::readFile(image);
        readTimes.push_back(filetiming::microseconds(Clock::now() - start));
    }
    const auto read = filetiming::spreadOf(readTimes);
    std::cout << std::filesystem::path(image).filename().string() << ": read " << read.median
              << " (p90 " << read.p90 << ")\n";
    for (std::size_t finder = 0; finder < std::size(finders); ++finder) {
        const auto find = filetiming::spreadOf(findTimes[finder]);
        std::cout << "  " << std::left << std::setw(8) << finders[finder].name << std::right
                  << std::setw(10) << find.median << " (p90 " << find.p90 << ")  "
                  << find.median / read.median << " x read  " << found[finder] << " maps\n";
    }
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times the finding of tables without a definition beside reading the file."};
    int runs = 500;
    bool listing = false;
    std::vector<std::string> images;
    app.add_option("--runs", runs, "runs of each measurement")->check(CLI::PositiveNumber);
    app.add_flag("--list", listing, "print every map found");
    std::string kernels(kvarnol::kernelsOfThisProcessor().back());
    app.add_option("--kernels", kernels, "the way of searching bytes: plain, SSE2, AVX2 or AVX-512")
        ->capture_default_str();
    app.add_option("images", images, "images to time")->required()->check(CLI::ExistingFile);
    CLI11_PARSE(app, argc, argv);
    if (!kvarnol::useKernels(kernels)) {
        std::cerr << "this processor has no " << kernels << '\n';
        return 2;
    }

    std::cout << std::fixed << std::setprecision(1);
    if (!listing)
        std::cout << runs << " runs each, each finder alternating with reading, " << kernels
                  << "; microseconds\n";
    for (const std::string& image : images) {
        if (listing)
            list(image, kvarnol::findMaps(filetiming::bytesOf(image)));
        else
            timeImage(image, runs);
    }
    return 0;
}
