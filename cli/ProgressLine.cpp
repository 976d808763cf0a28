#include "cli/ProgressLine.h"
#include "cli/Platform.h"
#include "cli/TerminalText.h"

namespace kvarnol::cli {

namespace {

using namespace std::chrono_literals;

constexpr auto quietStart = 500ms; // a batch done sooner shows no progress at all
constexpr auto redrawInterval = 100ms;
constexpr std::string_view eraseLine = "\r\033[K";

} // namespace

ProgressLine::ProgressLine() : terminal_(standardErrorIsTerminal()), start_(Clock::now()) {}

ProgressLine::~ProgressLine() {
    clear();
}

void ProgressLine::show(std::size_t done, const std::string& path) {
    if (!terminal_ || done < 2) // one file is no batch
        return;
    const auto now = Clock::now();
    if (now - start_ < quietStart)
        return;
    // A line taken away for other output comes back at once; a line in
    // view is rewritten only now and then, to spare the terminal.
    if (visible_ && now - drawn_ < redrawInterval)
        return;
    draw("kvarnol-id: " + std::to_string(done) + (done == 1 ? " file" : " files") + " done, last " +
         nameForTerminal(path));
    drawn_ = now;
}

void ProgressLine::clear() {
    if (!visible_)
        return;
    writeToStandardError(eraseLine); // progress is no output worth failing for
    visible_ = false;
}

void ProgressLine::draw(const std::string& text) {
    // Cut to the terminal's width: a line that wraps cannot be rewritten.
    const std::string line = text.substr(0, terminalWidth() - 1);
    writeToStandardError(std::string(eraseLine) + line);
    visible_ = true;
}

} // namespace kvarnol::cli
