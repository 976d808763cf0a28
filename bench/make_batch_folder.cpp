// Writes a folder of control-unit files for timing kvarnol-id's batch mode:
//
//   make_batch_folder FOLDER [--files N] [--mib N] [--seed N]
//
// N files (200 by default) of N MiB (2 by default), in one subfolder per
// kind of control unit with the kinds taking turns, so that a walk of
// FOLDER meets every kind and some recursion. Each file is firmware-like
// bytes (see FirmwareLike.h) with one identification of its kind set in at
// a pseudo-random place, and one more for each further MiB. The same seed
// gives the same files on every machine.

#include "FirmwareLike.h"
#include "engine/ControlUnitType.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t mebibyte = 1024 * 1024;

// The file name extensions taking turns (firmware files come in either
// letter case).
const std::vector<std::string> extensions{".bin", ".BIN"};

void writeFile(const fs::path& path, std::size_t size, const kvarnol::ControlUnitType& type,
               bench::FirmwareLikeBytes& generator) {
    std::vector<std::uint8_t> bytes(size);
    generator.fill(bytes);
    for (std::size_t mib = 0; mib < size; mib += mebibyte)
        bench::setIdentification(bytes, mib + generator.random() % mebibyte, type, generator);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
    if (!file.flush())
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes a folder of firmware-like control-unit files, one identification per MiB"};
    std::string folder;
    int files = 200;
    std::size_t mib = 2;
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

    bench::FirmwareLikeBytes generator(seed);
    const auto& types = kvarnol::controlUnitTypes;
    for (int i = 0; i < files; ++i) {
        const kvarnol::ControlUnitType& type = types[static_cast<std::size_t>(i) % types.size()];
        const fs::path kindFolder = fs::path(folder) / std::string(type.id);
        fs::create_directories(kindFolder);
        const std::string name = "unit-" + std::to_string(1000 + i) +
                                 extensions[static_cast<std::size_t>(i / 4) % extensions.size()];
        writeFile(kindFolder / name, mib * mebibyte, type, generator);
    }
    std::cout << files << " files of " << mib << " MiB in " << folder << '\n';
}
