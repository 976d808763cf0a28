#include "search/WindowModel.h"

#include "comparison/PairComparison.h"
#include "search/Strip.h"
#include "search/Verdict.h"

#include "engine/IoError.h"
#include "engine/KnownPlaces.h"
#include "maps/XdfReader.h"
#include "search/MapTexts.h"
#include "search/Texts.h"

#include <stdexcept>

namespace kvarnol {

// Once both panels' files have been read: how they compare, the upper
// one's the original, and by the definition chosen, the maps they differ
// in. A failure to read them ends nothing, as with the numbers and
// checksums: the strip tells it.
void WindowModel::comparePanels(std::stop_token stop) {
    const std::shared_ptr<KeptFile> original = state_.upperFindings.file;
    const std::shared_ptr<KeptFile> tuned = state_.lowerFindings.file;
    if (!original || !tuned)
        return;
    const PairComparison pair =
        comparePair(factsOf(state_.upperFindings), *original, factsOf(state_.lowerFindings), *tuned,
                    state_.definition.get(), std::move(stop));
    state_.verdict = pair.verdict;
    if (pair.failure) {
        show([&](WindowView& view) {
            view.strip.bytesText = notComparedText(errorBoxText(*pair.failure));
        });
        return;
    }
    show([&](WindowView& view) {
        view.strip.bytesText = byteDifferenceText(*pair.difference);
        view.strip.difference = *pair.difference;
    });
    showComparedMaps(pair);
}

// The maps the two files differ in, and what the differing bytes that no
// map covers are.
void WindowModel::showComparedMaps(const PairComparison& pair) {
    if (!pair.maps)
        return;
    MapsView maps;
    if (pair.maps->failure) {
        state_.mapChanges.reset();
        state_.listedChanges.clear();
        maps = definitionChosen(state_.definitionName, *state_.definition);
        maps.note = "Mapy nelze porovnat: " + errorBoxText(*pair.maps->failure);
    } else {
        state_.mapChanges = pair.maps->changes;
        maps = changedMapsOf(state_.definitionName, *state_.mapChanges, pair.maps->uncoveredWhat,
                             pair.maps->misfits);
        state_.listedChanges.clear();
        for (const ChangedMapRow& row : maps.changed)
            state_.listedChanges.push_back(row.item);
    }
    show([&](WindowView& view) { view.strip.maps = std::move(maps); });
}

void WindowModel::chooseDefinition(std::string path) {
    enqueue([this, path = std::move(path)](std::stop_token stop) {
        try {
            runChooseDefinition(path, stop);
        } catch (const ScanStopped&) { // the program is ending
        } catch (const std::exception& error) {
            fail(error, stop);
        }
    });
}

// The definition is read through the same file layer as the firmware:
// read-only, folders and devices refused. One that cannot be read leaves
// the one chosen before.
void WindowModel::runChooseDefinition(const std::string& path, std::stop_token stop) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    std::shared_ptr<const maps::MapDefinition> definition;
    try {
        definition = std::make_shared<const maps::MapDefinition>(maps::readXdfFile(files_, path));
    } catch (const maps::XdfError& error) {
        throw std::runtime_error(name + ": " + error.what());
    } catch (const maps::DefinitionTooLarge& error) {
        throw std::runtime_error(name + ": " + error.what());
    }
    state_.definition = std::move(definition);
    state_.definitionName = name;
    state_.mapChanges.reset();
    show([&](WindowView& view) {
        view.strip.maps = definitionChosen(name, *state_.definition);
        view.map.reset();
    });
    comparePanels(std::move(stop));
}

void WindowModel::openMap(std::size_t index) {
    enqueue([this, index](std::stop_token) {
        if (!state_.mapChanges || index >= state_.listedChanges.size())
            return;
        MapGrid grid =
            mapGridOf(*state_.definition, state_.mapChanges->items[state_.listedChanges[index]],
                      state_.upperFindings.file->bytes, state_.lowerFindings.file->bytes);
        show([&](WindowView& view) {
            view.map = std::move(grid);
            ++view.mapRevision;
        });
    });
}

} // namespace kvarnol
