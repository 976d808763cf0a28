#include "Differential.h"
#include "CoreRun.h"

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

// The file of a setup, as the engine reads it.
class SetupFile : public kvarnol::InputFile {
public:
    explicit SetupFile(const reference::Setup& setup) : setup_(setup) {}

    std::int64_t size() override { return static_cast<std::int64_t>(setup_.bytes.size()); }

    std::size_t readAt(std::int64_t offset, std::span<std::uint8_t> buffer) override {
        const auto available = std::max<std::int64_t>(0, setup_.readableSize - offset);
        const auto count =
            std::min<std::size_t>(buffer.size(), static_cast<std::size_t>(available));
        if (count > 0)
            std::memcpy(buffer.data(), setup_.bytes.data() + offset, count);
        return count;
    }

    void close() override {}

private:
    const reference::Setup& setup_;
};

// What one type's own scan found, as the model tells it: a "line" event
// per match, and whether the scan failed.
struct TypeOutcome {
    std::vector<std::string> lines;
    bool failed = false;
};

TypeOutcome modelOutcome(const reference::Setup& file, int row) {
    reference::Setup setup = file;
    const reference::Profile& profile = reference::knownProfiles()[static_cast<std::size_t>(row)];
    setup.upperPanel = false;
    setup.marker1 = profile.marker1;
    setup.marker2 = profile.marker2;
    setup.marker3 = profile.marker3;
    setup.backOffset = profile.backOffset;
    setup.idLength = profile.idLength;
    setup.repeatSearch = profile.repeatSearch;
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

std::optional<std::string> differenceBetweenEngineAndModel(const reference::Setup& setup) {
    SetupFile file(setup);
    std::vector<kvarnol::TypeMatches> found;
    bool engineFailed = false;
    try {
        found = kvarnol::scanFile(file, file.size(), kvarnol::controlUnitTypes);
    } catch (const kvarnol::IoError&) {
        engineFailed = true;
    }

    bool modelFailed = false;
    std::string report;
    for (std::size_t row = 0; row < kvarnol::controlUnitTypes.size(); ++row) {
        const TypeOutcome model = modelOutcome(setup, static_cast<int>(row));
        modelFailed |= model.failed;
        if (engineFailed || model.failed)
            continue;
        std::vector<std::string> lines;
        for (const kvarnol::Match& match : found[row].matches)
            lines.push_back("line " + std::to_string(match.markerPosition) + " " + match.text);
        if (lines != model.lines)
            report += std::string(kvarnol::controlUnitTypes[row].id) + ": engine " +
                      std::to_string(lines.size()) + " lines, model " +
                      std::to_string(model.lines.size()) + " lines\n";
    }
    if (engineFailed != modelFailed)
        report += std::string("engine ") + (engineFailed ? "failed" : "did not fail") + ", model " +
                  (modelFailed ? "failed" : "did not fail") + "\n";
    if (report.empty())
        return std::nullopt;
    return report;
}
