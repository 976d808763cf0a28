#include "Differential.h"
#include "CoreRun.h"
#include "Scenario.h"

#include "IoError.h"
#include "Scan.h"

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

// What one type's own scan found, as the model tells it: a "line" event
// per match, and whether the scan failed.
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
    for (const std::string& event : reference::runOperation(setup)) {
        if (event.starts_with("line "))
            outcome.lines.push_back(event);
        outcome.failed |= event.starts_with("error ");
    }
    return outcome;
}

} // namespace

namespace {

// Scans `setup`'s file with the engine for `types`: the matches of each as
// the model's "line" events, or nothing when the scan failed.
std::optional<std::vector<std::vector<std::string>>>
engineLines(const reference::Setup& setup, std::span<const kvarnol::ControlUnitType> types) {
    SetupFile file(setup);
    try {
        std::vector<std::vector<std::string>> lines;
        for (const kvarnol::TypeMatches& found : kvarnol::scanFile(file, file.size(), types)) {
            lines.emplace_back();
            for (const kvarnol::Match& match : found.matches)
                lines.back().push_back("line " + std::to_string(match.markerPosition) + " " +
                                       match.text);
        }
        return lines;
    } catch (const kvarnol::IoError&) {
        return std::nullopt;
    }
}

std::string failedOrNot(bool failed) {
    return failed ? "failed" : "did not fail";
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
    if (report.empty())
        return std::nullopt;
    return report;
}
