// Writes a folder of control-unit files for timing kvarnol-id's batch mode:
//
//   make_batch_folder FOLDER [--files N] [--mib N] [--seed N]
//
// N files (200 by default) of N MiB (2 by default), in one subfolder per
// kind of control unit with the kinds taking turns, so that a walk of
// FOLDER meets every kind and some recursion. Each file is pseudo-random
// bytes, as a firmware image looks from outside, with one identification of
// its kind set in at a pseudo-random place: the marker inside a window of
// digits, capitals and spaces, where the profile puts it. Random bytes may
// hold a stray marker now and then, just as real images do. The same seed
// gives the same files on every machine.

#include "ControlUnitProfile.h"
#include "IdCharTable.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t mebibyte = 1024 * 1024;

// Folder names by profile row, and the file name extensions taking turns
// (firmware files come in either letter case).
const std::vector<std::string> kindFolders{"edc", "me7", "siemens", "marelli"};
const std::vector<std::string> extensions{".bin", ".BIN"};

std::vector<std::uint8_t> randomBytes(std::mt19937_64& random, std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; i += 8) {
        const std::uint64_t word = random();
        for (std::size_t j = 0; j < 8 && i + j < count; ++j)
            bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
    }
    return bytes;
}

// The identification window of `profile`: order numbers and versions in
// digits, capitals and spaces, with the marker at its place in the window.
std::string identificationWindow(const kvarnol::ControlUnitProfile& profile,
                                 std::mt19937_64& random) {
    static constexpr std::string_view characters = "0123456789ABCDEFGHJKLMNPRSTUVWXYZ    ";
    std::string window(static_cast<std::size_t>(profile.IdLength), ' ');
    for (char& character : window)
        character = characters[random() % characters.size()];
    const auto markerAt = static_cast<std::size_t>(profile.BackOffset - 1);
    // A space before the marker: a marker byte there could use up the
    // marker's first byte as its second one, and hide the marker.
    window[markerAt - 1] = ' ';
    window[markerAt] = static_cast<char>(*kvarnol::byteOfHexText(profile.Marker1));
    window[markerAt + 1] = static_cast<char>(*kvarnol::byteOfHexText(profile.Marker2));
    window[markerAt + 2] = static_cast<char>(*kvarnol::byteOfHexText(profile.Marker3));
    return window;
}

void writeFile(const fs::path& path, std::size_t size, int row, std::mt19937_64& random) {
    const kvarnol::ControlUnitProfile& profile =
        kvarnol::ControlUnitProfiles[static_cast<std::size_t>(row)];
    std::vector<std::uint8_t> bytes = randomBytes(random, size);
    const std::string window = identificationWindow(profile, random);
    if (window.size() <= size) {
        const std::size_t windowStart = random() % (size - window.size() + 1);
        std::copy(window.begin(), window.end(), bytes.begin() + static_cast<long>(windowStart));
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
    if (!file.flush())
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes a folder of pseudo-random control-unit files, one identification each"};
    std::string folder;
    int files = 200;
    std::int64_t mib = 2;
    std::uint64_t seed = 20261215;
    app.add_option("FOLDER", folder, "Where the files go (made if missing)")->required();
    app.add_option("--files", files, "Number of files")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--mib", mib, "Size of each file in MiB")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--seed", seed, "Seed of the pseudo-random bytes")->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    std::mt19937_64 random(seed);
    for (int i = 0; i < files; ++i) {
        const int row = i % static_cast<int>(kindFolders.size());
        const fs::path kindFolder = fs::path(folder) / kindFolders[static_cast<std::size_t>(row)];
        fs::create_directories(kindFolder);
        const std::string name = "unit-" + std::to_string(1000 + i) +
                                 extensions[static_cast<std::size_t>(i / 4) % extensions.size()];
        writeFile(kindFolder / name, static_cast<std::size_t>(mib * mebibyte), row, random);
    }
    std::cout << files << " files of " << mib << " MiB in " << folder << '\n';
}
