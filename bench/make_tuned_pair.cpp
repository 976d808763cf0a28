// Writes an original firmware file and a tuned one for timing
// kvarnol-id --compare:
//
//   make_tuned_pair FOLDER [--mib N] [--changes N] [--sparse] [--seed N]
//
// FOLDER/original.bin is N MiB (80 by default) of firmware-like bytes (see
// FirmwareLike.h) with an ME7 identification in each MiB and its numbers
// at 0x1A000, as scan_bench's file has them. FOLDER/tuned.bin is the same
// file with N changes (1000 by default) scattered over it, as a tuner
// changes maps and limits: each 1 to 16 bytes long, none in an
// identification or the numbers. With --sparse both files are holes, which read as zero
// bytes and take no disk space, and only the tuned file's changes are
// written: a pair of large files for the peak memory. The same seed gives
// the same files on every machine.

#include "FirmwareLike.h"
#include "engine/ControlUnitType.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t mebibyte = 1024 * 1024;
constexpr std::size_t longestChange = 16;
const kvarnol::ControlUnitType& me7 = *kvarnol::controlUnitTypeById("me7");

// Bytes [first, first + length) of the file, changed to other values.
struct Change {
    std::size_t first;
    std::vector<std::uint8_t> bytes;
};

struct Span {
    std::size_t first;
    std::size_t length;

    bool overlaps(const Span& other) const {
        return first < other.first + other.length && other.first < first + length;
    }
};

constexpr std::size_t numbersAt = 0x1A000;

// Where the identifications go: one window in each MiB.
std::vector<Span> identificationWindows(std::size_t size, bench::FirmwareLikeBytes& generator) {
    std::vector<Span> windows;
    for (std::size_t mib = 0; mib < size; mib += mebibyte)
        windows.push_back(
            {mib + generator.random() % mebibyte, static_cast<std::size_t>(me7.windowLength)});
    return windows;
}

// `count` changes at pseudo-random places outside `kept`; each byte of a
// change differs from the byte it replaces in `original`.
std::vector<Change> changesOf(const std::vector<std::uint8_t>& original, std::size_t count,
                              const std::vector<Span>& kept, bench::FirmwareLikeBytes& generator) {
    std::vector<Change> changes;
    while (changes.size() < count) {
        const Span place{generator.random() % (original.size() - longestChange),
                         1 + generator.random() % longestChange};
        if (std::any_of(kept.begin(), kept.end(),
                        [&](const Span& span) { return span.overlaps(place); }))
            continue;
        Change change{place.first, {}};
        for (std::size_t i = 0; i < place.length; ++i)
            change.bytes.push_back(static_cast<std::uint8_t>(original[place.first + i] ^
                                                             (1 + generator.random() % 255)));
        changes.push_back(std::move(change));
    }
    return changes;
}

void writePair(const fs::path& folder, std::size_t size, std::size_t changeCount,
               bench::FirmwareLikeBytes& generator) {
    std::vector<std::uint8_t> bytes(size);
    generator.fill(bytes);
    std::vector<Span> kept = identificationWindows(size, generator);
    for (const Span& window : kept)
        bench::setIdentification(bytes, window.first, me7, generator);
    kept.push_back({numbersAt, bench::setNumbers(bytes, numbersAt)});
    bench::writeBytes(folder / "original.bin", bytes);
    for (const Change& change : changesOf(bytes, changeCount, kept, generator))
        std::copy(change.bytes.begin(), change.bytes.end(),
                  bytes.begin() + static_cast<long>(change.first));
    bench::writeBytes(folder / "tuned.bin", bytes);
}

// Two files of holes; the tuned file's changes are its only data.
void writeSparsePair(const fs::path& folder, std::size_t size, std::size_t changeCount,
                     bench::FirmwareLikeBytes& generator) {
    for (const char* name : {"original.bin", "tuned.bin"}) {
        std::ofstream(folder / name, std::ios::binary | std::ios::trunc);
        fs::resize_file(folder / name, size);
    }
    std::fstream tuned(folder / "tuned.bin", std::ios::binary | std::ios::in | std::ios::out);
    for (std::size_t i = 0; i < changeCount; ++i) {
        const std::size_t first = generator.random() % (size - longestChange);
        const std::string bytes(1 + generator.random() % longestChange, '\xA5');
        tuned.seekp(static_cast<std::streamoff>(first));
        tuned.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    if (!tuned.flush())
        throw std::runtime_error("cannot write " + (folder / "tuned.bin").string());
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Writes an original firmware file and a tuned one that differs in scattered places"};
    std::string folder;
    std::size_t mib = 80;
    std::size_t changes = 1000;
    bool sparse = false;
    std::uint64_t seed = 20261215;
    app.add_option("FOLDER", folder, "Where original.bin and tuned.bin go (made if missing)")
        ->required();
    app.add_option("--mib", mib, "Size of each file in MiB")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--changes", changes, "Places where the tuned file differs")
        ->capture_default_str();
    app.add_flag("--sparse", sparse, "Files of holes, with only the changes written");
    app.add_option("--seed", seed, "Seed of the pseudo-random bytes")->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    fs::create_directories(folder);
    bench::FirmwareLikeBytes generator(seed);
    if (sparse)
        writeSparsePair(folder, mib * mebibyte, changes, generator);
    else
        writePair(folder, mib * mebibyte, changes, generator);
    std::cout << "original.bin and tuned.bin of " << mib << " MiB, " << changes << " changes, in "
              << folder << '\n';
}
