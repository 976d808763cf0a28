// The check of an ME7 image's checksums, timed as kvarnol-id runs it on a
// file: open, check, close.
//
//   me7_checksum_bench [--runs N] [--keep FOLDER] [IMAGE...]
//
// Three files: a valid 1 MiB image with every kind of checksum
// (tests/support/Me7ImageBuilder), 1 MiB of random bytes (no ME7
// structures, not checked) and an 8 MiB file (answered unread); then each
// IMAGE given, such as the real ones in ../shared/real-firmware/me7. For each,
// N runs (2000 by default) of the check alternate with N runs of the floor
// under it: opening the file, reading it whole into a buffer and closing
// it. Medians and 90th percentiles in microseconds. Then the peak memory:
// the largest resident size of a fresh run of this program that checks the
// valid image once, beside one that only opens it. --keep writes the files to FOLDER
// and leaves them there; otherwise they go to a temporary folder that is
// removed.

#include "FileTiming.h"
#include "FirmwareLike.h"
#include "Me7ImageBuilder.h"
#include "engine/FileLayer.h"
#include "engine/HeldFile.h"
#include "engine/Me7Checksums.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <random>
#include <span>
#include <stdlib.h>
#include <vector>

namespace {

using filetiming::microseconds;
using filetiming::readFile;
using filetiming::Spread;
using filetiming::spreadOf;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t mebibyte = 1024 * 1024;

std::vector<std::uint8_t> randomBytes(std::size_t size) {
    std::mt19937 random(20240611);
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}

// The file read whole into memory, as the engine's one reading holds a
// small file, and its image checked; a larger file is answered unread.
kvarnol::Me7ChecksumReport checkFile(const fs::path& path) {
    kvarnol::SystemFileSystem files;
    const auto file = files.openForReading(path);
    const std::int64_t size = file->size();
    kvarnol::Me7ChecksumReport report;
    if (kvarnol::HeldFile::holds(size)) {
        kvarnol::HeldFile held(*file, size);
        report = kvarnol::checkMe7Image(held.whole());
    }
    file->close();
    return report;
}

// The peak resident size, in KiB, of a fresh run of this program that
// only does `what` ("open" or "check") with `path`: it tells it itself,
// see runOnce.
long peakKiBOfARun(const std::string& what, const fs::path& path) {
    const std::string command = "'" + fs::read_symlink("/proc/self/exe").string() + "' --once " +
                                what + " '" + path.string() + "'";
    FILE* run = popen(command.c_str(), "r");
    long kib = -1;
    if (!run || std::fscanf(run, "%ld", &kib) != 1 || pclose(run) != 0)
        throw std::runtime_error("the measured run failed");
    return kib;
}

// What a measured run does: open the file, or open and check it; then it
// prints the peak resident size of its memory (VmHWM, which unlike the
// rusage figure counts nothing from before the program started).
int runOnce(const std::string& what, const fs::path& path) {
    if (what == "open")
        kvarnol::SystemFileSystem().openForReading(path)->close();
    else
        checkFile(path);
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            std::cout << std::stol(line.substr(6)) << "\n";
    return 0;
}

std::string describe(const kvarnol::Me7ChecksumReport& report) {
    if (!report.wasChecked())
        return "not checked";
    return std::to_string(report.checked) + " checked, " + std::to_string(report.failures.size()) +
           " fail";
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Times the check of ME7 checksums beside reading the file."};
    int runs = 2000;
    std::string keep;
    app.add_option("--runs", runs, "runs of each measurement")->check(CLI::PositiveNumber);
    app.add_option("--keep", keep, "write the files to this folder and leave them there");
    std::vector<std::string> once;
    app.add_option("--once", once, "(for the memory measurement) open|check FILE")->expected(2);
    std::vector<std::string> images;
    app.add_option("images", images, "more images to time, such as real ones")
        ->check(CLI::ExistingFile);
    CLI11_PARSE(app, argc, argv);
    if (!once.empty())
        return runOnce(once[0], once[1]);

    fs::path folder = keep;
    if (keep.empty()) {
        std::string pattern = (fs::temp_directory_path() / "me7-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
    }
    fs::create_directories(folder);
    std::vector<std::pair<std::string, fs::path>> files{
        {"valid 1 MiB ME7 image", folder / "me7-valid.bin"},
        {"random 1 MiB", folder / "random-1mib.bin"},
        {"random 8 MiB", folder / "random-8mib.bin"},
    };
    bench::writeBytes(files[0].second, me7test::buildMe7Image());
    bench::writeBytes(files[1].second, randomBytes(mebibyte));
    bench::writeBytes(files[2].second, randomBytes(8 * mebibyte));
    for (const std::string& image : images)
        files.emplace_back(fs::path(image).filename().string(), image);

    std::cout << std::fixed << std::setprecision(1) << runs
              << " runs each, check alternating with read; microseconds\n"
              << std::left << std::setw(24) << "file" << std::right << std::setw(14)
              << "check median" << std::setw(8) << "p90" << std::setw(14) << "read median"
              << std::setw(8) << "p90"
              << "  result\n";
    for (const auto& [name, path] : files) {
        std::vector<double> checkTimes;
        std::vector<double> readTimes;
        kvarnol::Me7ChecksumReport report;
        for (int run = 0; run < runs; ++run) {
            auto start = Clock::now();
            report = checkFile(path);
            checkTimes.push_back(microseconds(Clock::now() - start));
            start = Clock::now();
            readFile(path);
            readTimes.push_back(microseconds(Clock::now() - start));
        }
        const Spread check = spreadOf(checkTimes);
        const Spread read = spreadOf(readTimes);
        std::cout << std::left << std::setw(24) << name.substr(0, 23) << std::right << std::setw(14)
                  << check.median << std::setw(8) << check.p90 << std::setw(14) << read.median
                  << std::setw(8) << read.p90 << "  " << describe(report) << "\n";
    }

    const long opened = peakKiBOfARun("open", files[0].second);
    const long checked = peakKiBOfARun("check", files[0].second);
    std::cout << "peak resident size of a run that opens the valid image: " << opened
              << " KiB, that checks it: " << checked << " KiB (+" << checked - opened << " KiB)\n";

    if (keep.empty())
        fs::remove_all(folder);
    return 0;
}
