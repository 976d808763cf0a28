#include "Identify.h"
#include "ControlUnitProfile.h"
#include "FileLayer.h"
#include "OpenAndScan.h"
#include "TypeSelection.h"

#include <exception>

namespace kvarnol::cli {

namespace {

// One scan of `path` in `panel` on a fresh state and window, after `choose`
// has made the type choice; the finding of the type the panel's drop-down
// shows afterwards, if the scan yielded. A file failure raises IoError.
template <typename Choose>
std::optional<TypeFinding> scanIn(const std::string& path, Panel panel, Choose choose) {
    SearchState state;
    CommandLineWindow window(state, path);
    PosixFileSystem files;
    choose(state, window);
    OpenAndScan(state, window, files).run(panel);
    if (window.identifications().empty())
        return std::nullopt;
    return TypeFinding{window.typeIndex(panel), window.identifications()};
}

// As the lower panel scans with profile row `row` chosen in its drop-down.
std::optional<TypeFinding> scanAsType(const std::string& path, int row) {
    return scanIn(path, Panel::Lower, [row](SearchState& state, CommandLineWindow& window) {
        window.setTypeIndex(Panel::Lower, row);
        ComboBox2Change(state, window, row);
    });
}

// As the upper panel scans in unknown-type mode: its retry tries the known
// types up the list and keeps the first that yields. The panel starts where
// its retry stands after a pass with the empty markers of "Neznámý typ":
// the drop-down on the type above it, with that type's row loaded, which is
// also how a retry that stopped at that type leaves the panel for its next
// file. The pass with empty markers never yields, so the identifications are
// the same, and the whole file is read once less.
std::optional<TypeFinding> scanTryingEachKnownType(const std::string& path) {
    return scanIn(path, Panel::Upper, [](SearchState& state, CommandLineWindow& window) {
        constexpr int firstTypeTried = UnknownTypeIndex - 1;
        window.setTypeIndex(Panel::Upper, UnknownTypeIndex);
        ComboBox1Change(state, window, UnknownTypeIndex);
        window.setTypeIndex(Panel::Upper, firstTypeTried);
        ApplyProfile(state, firstTypeTried);
    });
}

// Every type on its own, in the retry's order (up the drop-down's list), so
// that the first finding is the one the retry would keep.
std::vector<TypeFinding> scanAsEveryType(const std::string& path) {
    std::vector<TypeFinding> findings;
    for (int row = UnknownTypeIndex - 1; row >= 0; --row)
        if (auto finding = scanAsType(path, row))
            findings.push_back(std::move(*finding));
    return findings;
}

std::vector<TypeFinding> atMostOne(std::optional<TypeFinding> finding) {
    std::vector<TypeFinding> findings;
    if (finding)
        findings.push_back(std::move(*finding));
    return findings;
}

std::vector<TypeFinding> scan(const std::string& path, const IdentifyOptions& options) {
    switch (options.types) {
    case IdentifyOptions::Types::Chosen:
        return atMostOne(scanAsType(path, options.chosenRow));
    case IdentifyOptions::Types::FirstOfAll:
        return atMostOne(scanTryingEachKnownType(path));
    case IdentifyOptions::Types::Every:
        break;
    }
    return scanAsEveryType(path);
}

// Opens the file once more, after the scans, for the evidence of each
// identification; the windows are clamped to the size the file has now,
// which is the size the scans saw unless the file changed meanwhile.
void addEvidence(const std::string& path, int contextBytes, std::vector<TypeFinding>& findings) {
    PosixFileSystem files;
    const auto file = files.openForReading(path);
    const std::int64_t size = file->size();
    for (TypeFinding& finding : findings) {
        const ControlUnitProfile& profile =
            ControlUnitProfiles.at(static_cast<std::size_t>(finding.row));
        for (Identification& identification : finding.identifications)
            identification.evidence =
                readEvidence(*file, size, profile, identification.position, contextBytes);
    }
    file->close();
}

} // namespace

FileReport identify(const std::string& path, const IdentifyOptions& options) {
    try {
        std::vector<TypeFinding> findings = scan(path, options);
        if (options.contextBytes && !findings.empty())
            addEvidence(path, *options.contextBytes, findings);
        return {path, std::move(findings), std::nullopt};
    } catch (const std::exception& error) { // IoError, and anything unforeseen alike
        return {path, {}, error.what()};
    }
}

} // namespace kvarnol::cli
