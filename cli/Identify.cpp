#include "Identify.h"
#include "ControlUnitProfile.h"
#include "FileLayer.h"
#include "OpenAndScan.h"
#include "TypeSelection.h"

#include <exception>

namespace kvarnol::cli {

namespace {

// Runs `scans` on a fresh state and window for `path`; they answer the
// profile row that yielded, if any. A failure ends the file as the error
// box would, with its message.
template <typename Scans> FileReport identify(const std::string& path, Scans scans) {
    SearchState state;
    CommandLineWindow window(state, path);
    try {
        const std::optional<int> row = scans(state, window);
        return {path, row, window.identifications(), std::nullopt};
    } catch (const std::exception& error) { // IoError, and anything unforeseen alike
        return {path, std::nullopt, {}, error.what()};
    }
}

// One scan of `panel` with item `index` chosen in its drop-down; answers
// the item the drop-down shows afterwards if the scan yielded.
std::optional<int> scanChoosing(SearchState& state, CommandLineWindow& window, Panel panel,
                                int index) {
    PosixFileSystem files;
    window.setTypeIndex(panel, index);
    if (panel == Panel::Upper)
        ComboBox1Change(state, window, index);
    else
        ComboBox2Change(state, window, index);
    OpenAndScan(state, window, files).run(panel);
    if (window.identifications().empty())
        return std::nullopt;
    return window.typeIndex(panel);
}

} // namespace

FileReport identifyAsType(const std::string& path, int row) {
    return identify(path, [row](SearchState& state, CommandLineWindow& window) {
        return scanChoosing(state, window, Panel::Lower, row);
    });
}

FileReport identifyTryingEachKnownType(const std::string& path) {
    return identify(path, [](SearchState& state, CommandLineWindow& window) {
        return scanChoosing(state, window, Panel::Upper, UnknownTypeIndex);
    });
}

} // namespace kvarnol::cli
