// Throughput of the search core on generated files, scanned with the
// "Bosch Motronic ME7.xx" profile through the open-and-scan operation, as
// the lower panel and kvarnol-id run it.
//
//   scan_bench [--mib N] [--runs N] [--keep FOLDER]
//
// Two files of N MiB (64 by default): pseudo-random bytes with every marker
// of every known type broken up, and the same with a few ME7 markers set in.
// --keep writes them to FOLDER and leaves them there (for comparisons with
// other tools); otherwise they go to a temporary folder that is removed.

#include "CommandLineWindow.h"
#include "ControlUnitProfile.h"
#include "FileLayer.h"
#include "IdCharTable.h"
#include "OpenAndScan.h"
#include "TypeSelection.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <random>
#include <stdlib.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t mebibyte = 1024 * 1024;
constexpr int me7Row = 1;
constexpr int insertedMe7Markers = 8;

// The command line's window, counting the status texts it is given besides.
class CountingWindow : public kvarnol::cli::CommandLineWindow {
public:
    struct Counts {
        std::int64_t resultLines = 0;
        std::int64_t statusTexts = 0;
    };

    CountingWindow(const kvarnol::SearchState& state, std::string path)
        : CommandLineWindow(state, std::move(path)) {}

    Counts counts() const {
        return {static_cast<std::int64_t>(identifications().size()), statusTexts_};
    }

    void setStatus(const std::string&) override { ++statusTexts_; }

private:
    std::int64_t statusTexts_ = 0;
};

using Marker = std::array<std::uint8_t, 3>;

std::vector<Marker> knownMarkers() {
    std::vector<Marker> markers;
    for (const kvarnol::ControlUnitProfile& profile : kvarnol::ControlUnitProfiles)
        markers.push_back({*kvarnol::byteOfHexText(profile.Marker1),
                           *kvarnol::byteOfHexText(profile.Marker2),
                           *kvarnol::byteOfHexText(profile.Marker3)});
    return markers;
}

// The same pseudo-random bytes on every run and machine, in which no known
// marker occurs: a byte that would complete one becomes 00, which is in no
// marker and so cannot start or complete another.
class BytesWithoutMarkers {
public:
    std::uint8_t next() {
        std::uint8_t byte = static_cast<std::uint8_t>(random_());
        for (const Marker& marker : markers_)
            if (beforeLast_ == marker[0] && last_ == marker[1] && byte == marker[2])
                byte = 0x00;
        beforeLast_ = last_;
        last_ = byte;
        return byte;
    }

private:
    std::mt19937 random_{20240601};
    std::vector<Marker> markers_ = knownMarkers();
    std::uint8_t beforeLast_ = 0;
    std::uint8_t last_ = 0;
};

// Writes `size` bytes; with `me7Markers`, that many "ME7" markers are set in
// at even distances.
void writeFile(const fs::path& path, std::int64_t size, int me7Markers) {
    BytesWithoutMarkers bytes;
    std::vector<std::int64_t> markerPositions;
    for (int i = 0; i < me7Markers; ++i)
        markerPositions.push_back(size / (me7Markers + 1) * (i + 1));

    std::ofstream file(path, std::ios::binary);
    std::vector<char> block(static_cast<std::size_t>(mebibyte));
    for (std::int64_t blockStart = 0; blockStart < size; blockStart += mebibyte) {
        const auto length = static_cast<std::size_t>(std::min(mebibyte, size - blockStart));
        for (std::size_t i = 0; i < length; ++i)
            block[i] = static_cast<char>(bytes.next());
        for (const std::int64_t at : markerPositions)
            for (std::int64_t i = 0; i < 3; ++i)
                if (at + i >= blockStart && at + i < blockStart + static_cast<std::int64_t>(length))
                    block[static_cast<std::size_t>(at + i - blockStart)] = "ME7"[i];
        file.write(block.data(), static_cast<std::streamsize>(length));
    }
    if (!file.flush())
        throw std::runtime_error("cannot write " + path.string());
}

struct ScanResult {
    double seconds;
    CountingWindow::Counts counts;
};

ScanResult scanWithMe7Profile(const fs::path& path) {
    kvarnol::SearchState state;
    CountingWindow window(state, path.string());
    kvarnol::PosixFileSystem files;
    const auto start = Clock::now();
    kvarnol::ComboBox2Change(state, window, me7Row);
    kvarnol::OpenAndScan(state, window, files).run(kvarnol::Panel::Lower);
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    return {elapsed.count(), window.counts()};
}

void benchmark(const std::string& name, const fs::path& path, std::int64_t size, int runs) {
    scanWithMe7Profile(path); // warm-up: the file into the page cache
    std::vector<double> seconds;
    CountingWindow::Counts counts;
    for (int run = 0; run < runs; ++run) {
        const ScanResult result = scanWithMe7Profile(path);
        seconds.push_back(result.seconds);
        counts = result.counts;
    }
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    const double mib = static_cast<double>(size) / static_cast<double>(mebibyte);
    std::cout << std::left << std::setw(14) << name << std::right << std::fixed
              << std::setprecision(1) << std::setw(8) << median * 1000 << " ms median"
              << std::setw(9) << mib / median << " MiB/s" << std::setw(9) << mib / seconds.front()
              << " MiB/s best   " << counts.resultLines << " identifications, "
              << counts.statusTexts << " status texts\n";
}

fs::path makeTemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "scan_bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    return pattern;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Throughput of the search core with the ME7 profile on generated files"};
    std::int64_t mib = 64;
    int runs = 7;
    std::string keep;
    app.add_option("--mib", mib, "Size of each generated file in MiB")->capture_default_str();
    app.add_option("--runs", runs, "Timed runs per file, after one warm-up")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--keep", keep, "Write the files to this folder and keep them");
    CLI11_PARSE(app, argc, argv);

    const fs::path folder = keep.empty() ? makeTemporaryFolder() : fs::path(keep);
    fs::create_directories(folder);
    const std::int64_t size = mib * mebibyte;
    const fs::path noMarker = folder / "no-marker.bin";
    const fs::path me7Markers = folder / "me7-markers.bin";
    writeFile(noMarker, size, 0);
    writeFile(me7Markers, size, insertedMe7Markers);

    std::cout << "ME7 profile, " << mib << " MiB per file, median of " << runs << " runs\n";
    benchmark("no marker", noMarker, size, runs);
    benchmark("8 ME7 markers", me7Markers, size, runs);

    if (keep.empty())
        fs::remove_all(folder);
    else
        std::cout << "files kept in " << folder.string() << '\n';
}
