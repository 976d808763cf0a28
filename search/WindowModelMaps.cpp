#include "PanelScan.h"

#include "IoError.h"
#include "KnownPlaces.h"
#include "MapTexts.h"
#include "Texts.h"
#include "XdfReader.h"

#include <stdexcept>

namespace kvarnol {

// A file larger than any held one is read again, whole, through the opening
// that its scan left open.
std::span<const std::uint8_t> WindowModel::bytesOf(ReadFile& file) {
    if (file.open && file.bytes.size() != static_cast<std::size_t>(file.size)) {
        file.bytes.resize(static_cast<std::size_t>(file.size));
        if (file.open->readAt(0, file.bytes) != file.bytes.size())
            throw IoError::readBeyondEndOfFile();
    }
    return file.bytes;
}

// Once both panels' files have been read: the maps they differ in, by the
// definition chosen, and what the differing bytes that no map covers are.
void WindowModel::showChangedMaps() {
    const std::shared_ptr<ReadFile> original = state_.upperFindings.file;
    const std::shared_ptr<ReadFile> tuned = state_.lowerFindings.file;
    if (!state_.definition || !original || !tuned)
        return;
    MapsView maps;
    try {
        state_.mapChanges =
            maps::compareMaps(*state_.definition, bytesOf(*original), bytesOf(*tuned));
        const auto placesOf = [](const PanelFindings& findings) {
            const FileDetails& details = *findings.details;
            return knownPlaces(findings.matches, details.numberPlaces,
                               details.checksums.storedValues);
        };
        const auto what = whatDiffers(state_.mapChanges->uncovered, placesOf(state_.upperFindings),
                                      placesOf(state_.lowerFindings));
        maps = changedMapsOf(state_.definitionName, *state_.mapChanges, what);
    } catch (const IoError& error) {
        state_.mapChanges.reset();
        maps = definitionChosen(state_.definitionName, *state_.definition);
        maps.note = "Mapy nelze porovnat: " + errorBoxText(error);
    }
    show([&](WindowView& view) { view.strip.maps = std::move(maps); });
}

void WindowModel::chooseDefinition(std::string path) {
    enqueue([this, path = std::move(path)](std::stop_token stop) {
        try {
            runChooseDefinition(path);
        } catch (const std::exception& error) {
            fail(error, stop);
        }
    });
}

// The definition is read through the same file layer as the firmware:
// read-only, folders and devices refused. One that cannot be read leaves
// the one chosen before.
void WindowModel::runChooseDefinition(const std::string& path) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const auto file = files_.openForReading(path);
    std::string text(static_cast<std::size_t>(file->size()), '\0');
    const std::size_t read =
        file->readAt(0, {reinterpret_cast<std::uint8_t*>(text.data()), text.size()});
    file->close();
    text.resize(read);
    std::shared_ptr<const maps::MapDefinition> definition;
    try {
        definition = std::make_shared<const maps::MapDefinition>(maps::readXdf(text));
    } catch (const maps::XdfError& error) {
        throw std::runtime_error(name + ": " + error.what());
    }
    state_.definition = std::move(definition);
    state_.definitionName = name;
    state_.mapChanges.reset();
    show([&](WindowView& view) {
        view.strip.maps = definitionChosen(name, *state_.definition);
        view.map.reset();
    });
    showChangedMaps();
}

void WindowModel::openMap(std::size_t index) {
    enqueue([this, index](std::stop_token) {
        if (!state_.mapChanges || index >= state_.mapChanges->items.size())
            return;
        MapGrid grid =
            mapGridOf(*state_.definition, state_.mapChanges->items[index],
                      state_.upperFindings.file->bytes, state_.lowerFindings.file->bytes);
        show([&](WindowView& view) {
            view.map = std::move(grid);
            ++view.mapRevision;
        });
    });
}

} // namespace kvarnol
