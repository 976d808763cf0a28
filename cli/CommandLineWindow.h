#pragma once

#include "Evidence.h"
#include "SearchState.h"
#include "SearchWindow.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvarnol::cli {

struct Identification {
    std::string text;
    std::int64_t position; // 1-based position of the match's first marker byte
    std::optional<Evidence> evidence = std::nullopt;
};

// The window as the command line sees it: the open dialog always answers
// the file being identified, and the result box keeps each line together
// with the position of the match that produced it. Everything meant for
// the eye alone (status line, repaints, the pause, message boxes) is
// dropped.
class CommandLineWindow : public SearchWindow {
public:
    // `state` is the state the scan runs on; it is read at each appended
    // line for the match's position.
    CommandLineWindow(const SearchState& state, std::string path);

    const std::vector<Identification>& identifications() const { return identifications_; }

    // There is a single result box: the tool only ever scans in one panel.
    void clearResult(Panel panel) override;
    void appendResultLine(Panel panel, const std::string& text) override;
    bool resultIsEmpty(Panel panel) override;
    void repaintResult(Panel) override {}
    void setButtonEnabled(Panel, bool) override {}
    void setPath(Panel, const std::string&) override {}
    void setSizeText(Panel, const std::string&) override {}
    void repaintSizeText(Panel) override {}
    // Quoted only by the not-found message, which the tool does not show.
    std::string typeText(Panel) override { return {}; }
    // The drop-down that the unknown-type retry moves through the types.
    int typeIndex(Panel) override { return typeIndex_; }
    void setTypeIndex(Panel, int index) override { typeIndex_ = index; }
    void repaintType(Panel) override {}

    void setStatus(const std::string&) override {}
    void repaintStatus(Repaint) override {}
    void repaintWindow() override {}

    std::optional<std::string> runOpenDialog() override { return path_; }
    // Finding nothing is told by the tool's own output instead.
    void showMessage(const std::string&) override {}
    void pause(std::chrono::milliseconds) override {}

private:
    const SearchState& state_;
    std::string path_;
    std::vector<Identification> identifications_;
    int typeIndex_ = -1;
};

} // namespace kvarnol::cli
