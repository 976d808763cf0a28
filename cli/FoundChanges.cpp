#include "cli/FoundChanges.h"

#include "cli/Differences.h"
#include "cli/FindMaps.h"

#include <algorithm>

namespace kvarnol::cli {

namespace {

std::string changeText(const FoundMapChange& change) {
    return std::to_string(change.cellsChanged) + " of " + std::to_string(change.map.cellCount()) +
           " cells changed, the most at row " + std::to_string(change.row) + ", column " +
           std::to_string(change.column) + ": " + std::to_string(change.before) + " → " +
           std::to_string(change.after);
}

} // namespace

void printFoundChanges(const FoundChanges& changes, std::ostream& out, bool everyRange) {
    if (!changes.maps.empty()) {
        out << "Changed maps found without a definition: " << changes.maps.size() << '\n';
        for (const FoundMapChange& change : changes.maps)
            out << "  " << foundMapLine(change.map) << (change.axis ? "  axis" : "") << "  "
                << changeText(change) << '\n';
    }
    // Without a changed table the regions are the differing ranges above.
    if (changes.maps.empty() || changes.regions.empty())
        return;
    out << "Changed regions outside them: " << changes.regions.size() << '\n';
    const std::size_t listed =
        everyRange ? changes.regions.size() : std::min(changes.regions.size(), rangesListed);
    for (std::size_t i = 0; i < listed; ++i)
        out << "  "
            << rangeLine(changes.regions[i],
                         i < changes.regionWhat.size() ? changes.regionWhat[i] : std::nullopt)
            << '\n';
    if (listed < changes.regions.size())
        out << "  … " << changes.regions.size() - listed << " more\n";
}

nlohmann::ordered_json foundMapsChangedJson(const FoundChanges& changes) {
    auto maps = nlohmann::ordered_json::array();
    for (const FoundMapChange& change : changes.maps) {
        nlohmann::ordered_json map = toJson(change.map);
        map["axis"] = change.axis;
        map["cells_changed"] = change.cellsChanged;
        map["largest"] = {{"row", change.row},
                          {"column", change.column},
                          {"before", change.before},
                          {"after", change.after}};
        maps.push_back(std::move(map));
    }
    return maps;
}

nlohmann::ordered_json changedRegionsJson(const FoundChanges& changes) {
    auto regions = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < changes.regions.size(); ++i) {
        const auto& what = i < changes.regionWhat.size() ? changes.regionWhat[i] : std::nullopt;
        regions.push_back({{"first", changes.regions[i].first},
                           {"last", changes.regions[i].last},
                           {"what", what ? nlohmann::ordered_json(placeKindId(*what))
                                         : nlohmann::ordered_json(nullptr)}});
    }
    return regions;
}

} // namespace kvarnol::cli
