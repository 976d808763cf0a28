#include "CommandLineWindow.h"

namespace kvarnol::cli {

CommandLineWindow::CommandLineWindow(const SearchState& state, std::string path)
    : state_(state), path_(std::move(path)) {}

void CommandLineWindow::clearResult(Panel) {
    identifications_.clear();
}

void CommandLineWindow::appendResultLine(Panel, const std::string& text) {
    // The scan sets MarkerPos just before it extracts, so at this moment it
    // is the position of the match behind this line.
    identifications_.push_back({text, state_.MarkerPos});
}

bool CommandLineWindow::resultIsEmpty(Panel) {
    return identifications_.empty();
}

} // namespace kvarnol::cli
