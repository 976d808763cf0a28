// Throughput of the identification engine on generated files:
//
//   scan_bench [--mib N] [--runs N] [--keep FOLDER] [--kernels NAME]
//
// Two files of N MiB (80 by default): firmware-like bytes (see
// FirmwareLike.h) with an ME7 identification in each MiB and the numbers
// of the file in its first MiB, and pseudo-random bytes without any marker,
// where every first marker byte is common. Each is scanned for the ME7 type
// alone and for every type at once, both without and with reading the
// numbers, and for every type at once with a listener of the progress, as
// the window listens. --keep writes the files to
// FOLDER and leaves them there (for comparisons with other tools); otherwise they go to a temporary
// folder that is removed. --kernels takes another way of searching bytes
// than the widest this processor has ("plain", "SSE2", "AVX2", "AVX-512").

#include "FirmwareLike.h"
#include "engine/ControlUnitType.h"
#include "engine/FileLayer.h"
#include "engine/Kernels.h"
#include "engine/Scan.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <span>
#include <stdlib.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t mebibyte = 1024 * 1024;
const kvarnol::ControlUnitType& me7 = *kvarnol::controlUnitTypeById("me7");

class CountingListener : public kvarnol::ScanListener {
public:
    std::int64_t progressPoints = 0;
    void progress(std::int64_t) override { ++progressPoints; }
};

void writeFirmwareLikeFile(const fs::path& path, std::size_t size) {
    bench::FirmwareLikeBytes generator(20261215);
    std::vector<std::uint8_t> bytes(size);
    generator.fill(bytes);
    for (std::size_t mib = 0; mib < size; mib += mebibyte)
        bench::setIdentification(bytes, mib + generator.random() % mebibyte, me7, generator);
    bench::setNumbers(bytes, 0x1A000);
    bench::writeBytes(path, bytes);
}

// Pseudo-random bytes in which no known marker occurs: a byte that would
// complete one becomes 00, which is in no marker and so cannot start or
// complete another.
void writeRandomFile(const fs::path& path, std::size_t size) {
    bench::FirmwareLikeBytes generator(20240601);
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& byte : bytes)
        byte = static_cast<std::uint8_t>(generator.random());
    for (std::size_t i = 2; i < size; ++i)
        for (const kvarnol::ControlUnitType& type : kvarnol::controlUnitTypes)
            if (bytes[i - 2] == type.marker[0] && bytes[i - 1] == type.marker[1] &&
                bytes[i] == type.marker[2])
                bytes[i] = 0x00;
    bench::writeBytes(path, bytes);
}

struct Counts {
    std::size_t identifications = 0;
    std::int64_t progressPoints = 0;
};

// How a row of the benchmark scans.
struct Way {
    std::string name;
    std::span<const kvarnol::ControlUnitType> types;
    bool numbers = false;
    bool listen = false;
};

Counts scanOnce(const fs::path& path, const Way& way) {
    kvarnol::SystemFileSystem files;
    const auto file = files.openForReading(path.string());
    CountingListener listener;
    kvarnol::ScanListener* listening = way.listen ? &listener : nullptr;
    const auto found =
        way.numbers
            ? kvarnol::scanFileWithNumbers(*file, file->size(), way.types, listening).matches
            : kvarnol::scanFile(*file, file->size(), way.types, listening);
    file->close();
    Counts counts{0, listener.progressPoints};
    for (const kvarnol::TypeMatches& ofType : found)
        counts.identifications += ofType.matches.size();
    return counts;
}

void benchmark(const Way& way, const fs::path& path, std::size_t size, int runs) {
    Counts counts = scanOnce(path, way); // warm-up: the file into the page cache
    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        counts = scanOnce(path, way);
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    const double mib = static_cast<double>(size) / static_cast<double>(mebibyte);
    std::cout << "  " << std::left << std::setw(36) << way.name << std::right << std::fixed
              << std::setprecision(1) << std::setw(8) << median * 1000 << " ms median"
              << std::setw(9) << std::setprecision(0) << mib / median << " MiB/s   "
              << counts.identifications << " identifications";
    if (way.listen)
        std::cout << ", " << counts.progressPoints << " progress points";
    std::cout << '\n';
}

void benchmarkFile(const std::string& title, const fs::path& path, std::size_t size, int runs) {
    const auto& everyType = kvarnol::typesInRetryOrder;
    std::cout << title << '\n';
    for (const Way& way :
         {Way{"ME7 alone", {&me7, 1}}, Way{"ME7 alone, numbers", {&me7, 1}, true},
          Way{"every type", everyType}, Way{"every type, numbers", everyType, true},
          Way{"every type, numbers, progress", everyType, true, true}})
        benchmark(way, path, size, runs);
}

fs::path makeTemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "scan_bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    return pattern;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Throughput of the identification engine on generated files"};
    std::size_t mib = 80;
    int runs = 7;
    std::string keep;
    app.add_option("--mib", mib, "Size of each generated file in MiB")->capture_default_str();
    app.add_option("--runs", runs, "Timed runs per scan, after one warm-up")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--keep", keep, "Write the files to this folder and keep them");
    std::string kernels(kvarnol::kernelsOfThisProcessor().back());
    app.add_option("--kernels", kernels, "The way of searching bytes: plain, SSE2, AVX2 or AVX-512")
        ->capture_default_str();
    CLI11_PARSE(app, argc, argv);
    if (!kvarnol::useKernels(kernels)) {
        std::cerr << "this processor has no " << kernels << '\n';
        return 2;
    }

    const fs::path folder = keep.empty() ? makeTemporaryFolder() : fs::path(keep);
    fs::create_directories(folder);
    const std::size_t size = mib * mebibyte;
    const fs::path firmwareLike = folder / "firmware-like.bin";
    const fs::path random = folder / "random.bin";
    writeFirmwareLikeFile(firmwareLike, size);
    writeRandomFile(random, size);

    std::cout << mib << " MiB per file, median of " << runs << " runs, " << kernels << '\n';
    benchmarkFile("firmware-like, an ME7 identification per MiB", firmwareLike, size, runs);
    benchmarkFile("pseudo-random, no marker", random, size, runs);

    if (keep.empty())
        fs::remove_all(folder);
    else
        std::cout << "files kept in " << folder.string() << '\n';
}
