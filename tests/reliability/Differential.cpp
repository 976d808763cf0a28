#include "Differential.h"
#include "CoreRun.h"

#include <algorithm>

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
