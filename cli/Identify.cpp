#include "Identify.h"
#include "FileLayer.h"
#include "OpenAndScan.h"
#include "TypeSelection.h"

#include <array>
#include <exception>

namespace kvarnol::cli {

namespace {

// The unknown-type retry's order: "Magnetti Marelli", "Siemens",
// "Bosch Motronic ME7.xx", "Bosch EDCxxx".
constexpr std::array retryOrder{3, 2, 1, 0};

// One scan of the lower panel with `row` chosen in its drop-down. The
// window's result box holds the identifications afterwards.
void scanAsType(SearchState& state, CommandLineWindow& window, int row) {
    PosixFileSystem files;
    ComboBox2Change(state, window, row);
    OpenAndScan(state, window, files).run(Panel::Lower);
}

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

} // namespace

FileReport identifyAsType(const std::string& path, int row) {
    return identify(path, [row](SearchState& state, CommandLineWindow& window) {
        scanAsType(state, window, row);
        return window.identifications().empty() ? std::nullopt : std::optional(row);
    });
}

FileReport identifyTryingEachKnownType(const std::string& path) {
    return identify(path, [](SearchState& state, CommandLineWindow& window) -> std::optional<int> {
        for (const int row : retryOrder) {
            scanAsType(state, window, row);
            if (!window.identifications().empty())
                return row;
        }
        return std::nullopt;
    });
}

} // namespace kvarnol::cli
