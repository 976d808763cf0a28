/*
 * Compares the files of the two panels, lists the maps they differ in, and turns one entry of that
 * list into a grid. The public calls only queue an action; the work runs on the model's thread, so
 * state_ needs no lock there, while the view is changed through show(). The list is kept twice in
 * the same order, as rows in the view and as kind and index in state_.listedChanges, so a row
 * number from the window finds its change. A newly chosen definition runs the comparison again.
 */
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
    // Kept before the failure is looked at, so the state has this pair's verdict even when the
    // bytes could not be compared.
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
// map covers are; the tables found without a definition and, without one,
// the regions outside them.
void WindowModel::showComparedMaps(const PairComparison& pair) {
    using Listed = SearchState::ListedChange;
    // The indexes in listedChanges point into mapChanges and foundChanges, so the three are
    // renewed together.
    state_.mapChanges.reset();
    state_.foundChanges = pair.found;
    state_.listedChanges.clear();
    MapsView maps = state_.definition ? definitionChosen(state_.definitionName, *state_.definition)
                                      : noDefinitionChosen();
    if (pair.maps && pair.maps->failure) {
        maps.note = "Mapy nelze porovnat: " + errorBoxText(*pair.maps->failure);
    } else if (pair.maps) {
        state_.mapChanges = pair.maps->changes;
        // A row can stand for several items over the same bytes, so its place in the list is not
        // its item's index. That is why each row's own item is stored beside its kind.
        maps = changedMapsOf(state_.definitionName, *state_.mapChanges, pair.maps->uncoveredWhat,
                             pair.maps->misfits);
        for (const ChangedMapRow& row : maps.changed)
            state_.listedChanges.push_back({Listed::Kind::Item, row.item});
    } else if (state_.foundChanges && !state_.foundChanges->maps.empty()) {
        maps.summary = foundSummaryOf(*state_.foundChanges);
    }
    if (state_.foundChanges) {
        const auto original = state_.upperFindings.file->bytes;
        const auto tuned = state_.lowerFindings.file->bytes;
        // The rows come with the found maps first and the regions after them. With 2 maps and 3
        // regions, rows 0 and 1 are FoundMap and rows 2 to 4 are Region, each with an index into
        // its own vector.
        const std::vector<ChangedMapRow> rows = foundRowsOf(*state_.foundChanges, original, tuned);
        for (std::size_t row = 0; row < rows.size(); ++row) {
            const bool isMap = row < state_.foundChanges->maps.size();
            state_.listedChanges.push_back(
                {isMap ? Listed::Kind::FoundMap : Listed::Kind::Region, rows[row].item});
            maps.changed.push_back(rows[row]);
        }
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
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
    // name: both "maps/a.xdf" and "a.xdf" give "a.xdf".
    const std::string name = path.substr(path.find_last_of('/') + 1);
    // Read into a local first: whatever is thrown below leaves state_ as it was.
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
    // Shown before comparing, because comparePanels returns without a change while a panel has no
    // file. The open map goes, since it came from the list made with the earlier definition.
    show([&](WindowView& view) {
        view.strip.maps = definitionChosen(name, *state_.definition);
        view.map.reset();
    });
    comparePanels(std::move(stop));
}

void WindowModel::openMap(std::size_t index) {
    enqueue([this, index](std::stop_token) {
        // Checked when the action runs, not when it is queued: an action ahead of it may have put
        // a shorter list in place.
        if (index >= state_.listedChanges.size())
            return;
        const SearchState::ListedChange listed = state_.listedChanges[index];
        // Stays empty for a named or found map, which makes changeRegionLayout do nothing while
        // one is shown.
        state_.shownRegion.reset();
        if (listed.kind == SearchState::ListedChange::Kind::Region) {
            state_.shownRegion = listed.index;
            state_.regionLayout = proposeLayout(regionBytes(listed.index));
        }
        showOpenMap(listed);
    });
}

void WindowModel::changeRegionLayout(RegionLayout layout) {
    enqueue([this, layout](std::stop_token) {
        if (!state_.shownRegion)
            return;
        state_.regionLayout = layout;
        showOpenMap({SearchState::ListedChange::Kind::Region, *state_.shownRegion});
    });
}

// The tuned file's bytes of the region at `index`.
std::span<const std::uint8_t> WindowModel::regionBytes(std::size_t index) const {
    const ByteRange& region = state_.foundChanges->regions[index];
    const std::span<const std::uint8_t> tuned = state_.lowerFindings.file->bytes;
    // Both ends are cut to the tuned file, which may be the shorter one. A region at 300 of length
    // 50 gives 20 bytes in a file of 320, and none in a file of 200; limiting first also keeps the
    // subtraction below from wrapping.
    const auto first =
        std::min<std::size_t>(static_cast<std::size_t>(region.firstOffset()), tuned.size());
    const auto length =
        std::min<std::size_t>(static_cast<std::size_t>(region.length()), tuned.size() - first);
    return tuned.subspan(first, length);
}

void WindowModel::showOpenMap(const SearchState::ListedChange& listed) {
    using Kind = SearchState::ListedChange::Kind;
    const auto original = std::span<const std::uint8_t>(state_.upperFindings.file->bytes);
    const auto tuned = std::span<const std::uint8_t>(state_.lowerFindings.file->bytes);
    MapGrid grid;
    if (listed.kind == Kind::Item && state_.mapChanges)
        grid =
            mapGridOf(*state_.definition, state_.mapChanges->items[listed.index], original, tuned);
    else if (listed.kind == Kind::FoundMap && state_.foundChanges)
        grid = foundMapGridOf(state_.foundChanges->maps[listed.index], original, tuned);
    else if (listed.kind == Kind::Region && state_.foundChanges)
        grid = regionGridOf(state_.foundChanges->regions[listed.index], state_.regionLayout,
                            original, tuned);
    else
        return;
    // The revision rises even when the grid is equal to the last one, so the window shows it again
    // on each choice.
    show([&](WindowView& view) {
        view.map = std::move(grid);
        ++view.mapRevision;
    });
}

} // namespace kvarnol
