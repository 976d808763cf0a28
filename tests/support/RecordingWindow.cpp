#include "RecordingWindow.h"

#include <string_view>

using kvarnol::Panel;

namespace {
constexpr std::string_view statusCall = "setStatus ";
constexpr std::string_view messageCall = "showMessage ";

std::vector<std::string> argumentsOf(const std::vector<std::string>& calls, std::string_view name) {
    std::vector<std::string> arguments;
    for (const auto& call : calls)
        if (call.starts_with(name))
            arguments.push_back(call.substr(name.size()));
    return arguments;
}
} // namespace

std::string panelName(Panel panel) {
    return panel == Panel::Upper ? "Upper" : "Lower";
}

std::vector<std::string> RecordingWindow::statusTexts() const {
    return argumentsOf(calls, statusCall);
}

std::vector<std::string> RecordingWindow::messages() const {
    return argumentsOf(calls, messageCall);
}

void RecordingWindow::clearResult(Panel panel) {
    results_[panel].clear();
    record("clearResult " + panelName(panel));
}

void RecordingWindow::appendResultLine(Panel panel, const std::string& text) {
    results_[panel] += text + "\r\n";
    if (state)
        markerPositions.push_back(state->MarkerPos);
    record("appendResultLine " + panelName(panel) + " " + text);
}

bool RecordingWindow::resultIsEmpty(Panel panel) {
    record("resultIsEmpty " + panelName(panel));
    return results_[panel].empty();
}

void RecordingWindow::repaintResult(Panel panel) {
    record("repaintResult " + panelName(panel));
}

void RecordingWindow::setButtonEnabled(Panel panel, bool enabled) {
    buttons_[panel] = enabled;
    record("setButtonEnabled " + panelName(panel) + (enabled ? " true" : " false"));
}

void RecordingWindow::setPath(Panel panel, const std::string& path) {
    record("setPath " + panelName(panel) + " " + path);
}

void RecordingWindow::setSizeText(Panel panel, const std::string& text) {
    record("setSizeText " + panelName(panel) + " " + text);
}

void RecordingWindow::repaintSizeText(Panel panel) {
    record("repaintSizeText " + panelName(panel));
}

std::string RecordingWindow::typeText(Panel panel) {
    return typeTexts[panel];
}

int RecordingWindow::typeIndex(Panel panel) {
    return typeIndexes[panel];
}

void RecordingWindow::setTypeIndex(Panel panel, int index) {
    typeIndexes[panel] = index;
    record("setTypeIndex " + panelName(panel) + " " + std::to_string(index));
}

void RecordingWindow::repaintType(Panel panel) {
    record("repaintType " + panelName(panel));
}

void RecordingWindow::setStatus(const std::string& text) {
    status_ = text;
    if (recordProgress || !text.starts_with("prohledávám"))
        record(std::string(statusCall) + text);
    else
        ++progressTexts;
}

void RecordingWindow::repaintStatus(Repaint when) {
    if (when == Repaint::Now)
        record("repaintStatus Now");
    else if (recordProgress)
        record("repaintStatus WhenDue");
}

void RecordingWindow::repaintWindow() {
    record("repaintWindow");
}

void RecordingWindow::showMessage(const std::string& text) {
    record(std::string(messageCall) + text);
}
