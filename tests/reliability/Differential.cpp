#include "Differential.h"
#include "CoreRun.h"
#include "Scenario.h"

#include "engine/IoError.h"
#include "engine/Scan.h"

#include <algorithm>
#include <cstring>

namespace {

std::string eventOrEnd(const reference::Events& events, std::size_t index) {
    return index < events.size() ? events[index] : "(no more events)";
}

} // namespace

std::optional<std::string> differenceBetweenCoreAndModel(const reference::Setup& setup) {
    const reference::Events core = runCore(setup);
    const reference::Events model = reference::runOperation(setup);
    if (core == model)
        return std::nullopt;

    std::size_t first = 0;
    while (first < core.size() && first < model.size() && core[first] == model[first])
        ++first;
    std::string report = "core and model part at event " + std::to_string(first) + "\n";
    for (std::size_t i = first >= 3 ? first - 3 : 0; i < first; ++i)
        report += "  both:  " + core[i] + "\n";
    for (std::size_t i = first; i < std::max(core.size(), model.size()) && i < first + 3; ++i) {
        report += "  core:  " + eventOrEnd(core, i) + "\n";
        report += "  model: " + eventOrEnd(model, i) + "\n";
    }
    return report;
}

namespace {

// A match as the engine tells it, where its marker is and the text.
std::string engineLine(std::int64_t markerPosition, const std::string& text) {
    return std::to_string(markerPosition) + " " + text;
}

// What one type's own scan found, as the model tells it, and whether the
// scan failed.
struct TypeOutcome {
    std::vector<std::string> lines;
    bool failed = false;
};

TypeOutcome modelOutcome(const reference::Setup& file, int row) {
    reference::Setup setup = file;
    scenario::applyRow(setup, row);
    setup.repeatSearch = reference::knownProfiles()[static_cast<std::size_t>(row)].repeatSearch;
    setup.upperPanel = false;
    setup.typeIndex = row;
    TypeOutcome outcome;
    std::vector<std::int64_t> positions;
    const std::string_view line = "line Lower ";
    for (const std::string& event : reference::runOperation(setup, &positions)) {
        if (event.starts_with(line))
            outcome.lines.push_back(
                engineLine(positions.at(outcome.lines.size()), event.substr(line.size())));
        outcome.failed |= event.starts_with("error ");
    }
    return outcome;
}

} // namespace

namespace {

// Scans `setup`'s file with the engine for `types`: the matches of each,
// or nothing when the scan failed.
std::optional<std::vector<std::vector<std::string>>>
engineLines(const reference::Setup& setup, std::span<const kvarnol::ControlUnitType> types) {
    SetupFile file(setup);
    try {
        std::vector<std::vector<std::string>> lines;
        for (const kvarnol::TypeMatches& found : kvarnol::scanFile(file, file.size(), types)) {
            lines.emplace_back();
            for (const kvarnol::Match& match : found.matches)
                lines.back().push_back(engineLine(match.markerPosition, match.text));
        }
        return lines;
    } catch (const kvarnol::IoError&) {
        return std::nullopt;
    }
}

std::string failedOrNot(bool failed) {
    return failed ? "failed" : "did not fail";
}

std::string shown(const reference::Numbers& numbers) {
    return "hardware '" + numbers.hardware + "' software '" + numbers.software + "' part '" +
           numbers.part + "' component '" + numbers.component + "' version '" + numbers.version +
           "'";
}

// The numbers the engine reads with every type at once, as the model spells
// them; nothing when the reading failed.
std::optional<reference::Numbers> engineNumbers(const reference::Setup& setup) {
    SetupFile file(setup);
    try {
        const kvarnol::FirmwareNumbers found =
            kvarnol::scanFileWithNumbers(file, file.size(), kvarnol::controlUnitTypes).numbers;
        return reference::Numbers{found.hardware.value_or(""), found.software.value_or(""),
                                  found.part.value_or(""), found.component.value_or(""),
                                  found.version.value_or("")};
    } catch (const kvarnol::IoError&) {
        return std::nullopt;
    }
}

// The engine reads the numbers of the file as the model does; it may fail
// only on a file that has become shorter, since it reads on to the end
// unless the numbers are settled before.
std::string numbersDifference(const reference::Setup& setup) {
    const auto engine = engineNumbers(setup);
    const bool shrunk = setup.readableSize < static_cast<std::int64_t>(setup.bytes.size());
    if (!engine)
        return shrunk ? "" : "numbers: engine failed on a file that did not change\n";
    const reference::Numbers model = reference::numbersOf(setup.bytes);
    if (*engine != model)
        return "numbers: engine " + shown(*engine) + ", model " + shown(model) + "\n";
    return "";
}

} // namespace

std::optional<std::string> differenceBetweenEngineAndModel(const reference::Setup& setup) {
    const auto& types = kvarnol::controlUnitTypes;
    const auto together = engineLines(setup, types);
    bool modelFailed = false;
    std::string report;
    for (std::size_t row = 0; row < types.size(); ++row) {
        const TypeOutcome model = modelOutcome(setup, static_cast<int>(row));
        modelFailed |= model.failed;
        const auto alone = engineLines(setup, {&types[row], 1});
        const std::string name(types[row].id);
        if (alone.has_value() == model.failed)
            report += name + " alone: engine " + failedOrNot(!alone) + ", model " +
                      failedOrNot(model.failed) + "\n";
        else if (alone && (*alone)[0] != model.lines)
            report += name + " alone: engine " + std::to_string((*alone)[0].size()) +
                      " lines, model " + std::to_string(model.lines.size()) + "\n";
        if (together && !model.failed && (*together)[row] != model.lines)
            report += name + " among all: engine " + std::to_string((*together)[row].size()) +
                      " lines, model " + std::to_string(model.lines.size()) + "\n";
    }
    // All at once, the engine fails where any one type's own scan fails.
    if (together.has_value() == modelFailed)
        report += "all types: engine " + failedOrNot(!together) + ", model " +
                  failedOrNot(modelFailed) + "\n";
    report += numbersDifference(setup);
    if (report.empty())
        return std::nullopt;
    return report;
}
