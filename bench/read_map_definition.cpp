// Reads a map definition and places its items in a file of 1 MiB, the
// work of kvarnol-id --compare --maps before it compares anything; for
// timing beside xmllint --noout (bench/compare_map_reading.sh):
//
//   read_map_definition DEFINITION [--peak] [--without-reading]
//
// It prints how many items it read and how many it placed. --peak then
// prints the peak resident size of the run (VmHWM, in KiB), and
// --without-reading does everything but read the definition: the run to
// set beside it for the memory the reading takes.

#include "maps/CellPlacement.h"
#include "maps/XdfReader.h"

#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <string>

namespace {

constexpr std::int64_t fileSize = 1024 * 1024;

int placedItems(const kvarnol::maps::MapDefinition& definition) {
    int placed = 0;
    for (const kvarnol::maps::MapItem& item : definition.items) {
        placed += kvarnol::maps::placeItem(item, fileSize).placed() ? 1 : 0;
        kvarnol::maps::placeCells(item.x().cells, fileSize);
        kvarnol::maps::placeCells(item.y().cells, fileSize);
    }
    return placed;
}

long peakKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Reads a map definition and places its items in a 1 MiB file"};
    std::string path;
    bool peak = false;
    bool withoutReading = false;
    app.add_option("DEFINITION", path, "The XDF file")->required()->check(CLI::ExistingFile);
    app.add_flag("--peak", peak, "Print the run's peak resident size in KiB");
    app.add_flag("--without-reading", withoutReading, "Do not read the definition");
    CLI11_PARSE(app, argc, argv);

    if (!withoutReading) {
        const kvarnol::maps::MapDefinition definition = kvarnol::maps::readXdfFile(path);
        std::cout << definition.items.size() << " items, " << placedItems(definition)
                  << " placed\n";
    }
    if (peak)
        std::cout << "peak " << peakKiB() << " KiB\n";
    return 0;
}
