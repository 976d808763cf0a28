#include "OpenAndScan.h"
#include "FileReading.h"
#include "IoError.h"
#include "Scan.h"
#include "Texts.h"
#include "TypeSelection.h"

namespace kvarnol {

namespace {

// What a scan pass tells the window as it goes, and what it keeps in the
// state: the latest match's position and each identification found.
class PassListener : public ScanListener {
public:
    PassListener(SearchState& state, OperationEvents& events, const std::atomic<bool>* stop)
        : state_(state), events_(events), stop_(stop) {}

    void progress(std::int64_t position) override { events_.progress(position); }

    // After a not-found report, every match shows "chyba" until its
    // identification is read.
    void markerFound(std::size_t, std::int64_t markerPosition) override {
        state_.lastMarkerPosition = markerPosition;
        events_.statusChanged(
            std::string(state_.notFoundReported ? StatusText::Error : StatusText::Analysing));
    }

    void matchRead(std::size_t, const Match& match) override {
        const Panel panel = *state_.activePanel;
        PanelFindings& findings = state_.findings(panel);
        findings.lines.push_back(match.text);
        findings.typeId = std::string(state_.type.id);
        events_.identificationFound(panel, match.markerPosition, match.text);
    }

    // From here on the pass reads only for the numbers and the checksums.
    void everyTypeStopped() override { readingForDetailsOnly_ = true; }

    bool stopRequested() override { return stop_ && stop_->load(std::memory_order_relaxed); }

    bool readingForDetailsOnly() const { return readingForDetailsOnly_; }

private:
    SearchState& state_;
    OperationEvents& events_;
    const std::atomic<bool>* stop_;
    bool readingForDetailsOnly_ = false;
};

// The first pass over a file, which reads on silently after its type has
// stopped: until the numbers are settled, and a file that may be an ME7
// image to its end for the check of its checksums. A failure in that part
// ends nothing: the pass has found what it looked for, and the window
// tells why the numbers are missing.
FileDetails firstPass(InputFile& file, std::int64_t size, const ControlUnitType& type,
                      PassListener& listener) {
    FileDetails details;
    try {
        FileReading read = scanAndCheckFile(file, size, {&type, 1}, &listener);
        details.numbers = std::move(read.found.numbers);
        details.checksums = std::move(read.checksums);
    } catch (const IoError& error) {
        if (!listener.readingForDetailsOnly())
            throw;
        details.unreadable = errorBoxText(error);
    }
    return details;
}

} // namespace

OpenAndScan::OpenAndScan(SearchState& state, OperationEvents& events, FileSystem& files,
                         const std::atomic<bool>* stop)
    : state_(state), events_(events), files_(files), stop_(stop) {}

void OpenAndScan::run(Panel panel, const std::string& path) {
    state_.activePanel = panel;
    state_.findings(panel) = PanelFindings{};
    state_.findings(panel).path = path;
    state_.fileName = path;
    events_.scanStarted(panel, path);
    scanChosenFile(panel);
    compareThePanelsFiles();
    events_.finished();
}

// The file stays open from pass to pass; each pass reads it from its start.
// The first pass reads the numbers and the checksums too; the window shows
// them once the passes have ended.
void OpenAndScan::scanChosenFile(Panel panel) {
    const auto file = files_.openForReading(state_.fileName);
    const std::int64_t size = file->size();
    events_.fileOpened(panel, size);

    PassListener listener(state_, events_, stop_);
    const FileDetails details = firstPass(*file, size, state_.type, listener);
    while (endOfPass(panel) == AfterPass::ScanAgain)
        scanFile(*file, size, {&state_.type, 1}, &listener);
    state_.findings(panel).details = details;
    events_.detailsRead(panel, details);
    file->close();
}

OpenAndScan::AfterPass OpenAndScan::endOfPass(Panel panel) {
    return panel == Panel::Upper ? upperPanelEndOfPass() : notFoundCheck(panel);
}

// After each pass of the upper panel. In unknown-type mode a pass that
// found nothing moves the drop-down one item up and scans the same file
// again with that type, until a type yields or the first item was tried.
// The checks run in this order, each on the state the checks before it
// left.
OpenAndScan::AfterPass OpenAndScan::upperPanelEndOfPass() {
    const bool unknownType = state_.unknownTypeMode;
    const Found& found = state_.upperFindings.lines;
    TypeChoice& choice = state_.upperChoice;
    if (!unknownType && found.empty())
        reportNotFound(Panel::Upper);
    if (unknownType && found.empty()) {
        choice = {choice.index - 1, itemText(choice.index - 1)};
        events_.tryingType(choice.index);
    }
    if (choice.index == -1 && found.empty()) {
        reportNoControlUnit();
        return AfterPass::EndScan;
    }
    if (unknownType)
        loadType(state_, choice.index);
    if (unknownType && found.empty())
        return AfterPass::ScanAgain;
    return AfterPass::EndScan;
}

OpenAndScan::AfterPass OpenAndScan::notFoundCheck(Panel panel) {
    if (state_.found(panel).empty())
        reportNotFound(panel);
    return AfterPass::EndScan;
}

void OpenAndScan::reportNotFound(Panel panel) {
    state_.notFoundReported = true;
    events_.statusChanged(std::string(StatusText::Error));
    const std::string_view ending =
        panel == Panel::Lower ? NotFoundText::LowerPanelEnding : NotFoundText::UpperPanelEnding;
    events_.message(std::string(NotFoundText::Start) + state_.fileName +
                    std::string(NotFoundText::ForTheType) + state_.choice(panel).text +
                    std::string(ending));
}

void OpenAndScan::reportNoControlUnit() {
    events_.message(std::string(NotFoundText::Start) + state_.fileName +
                    std::string(NotFoundText::ForAnyType));
}

// The upper panel's file is the original, the lower one's the tuned file. A
// failure to read them ends nothing, as with the numbers and checksums.
void OpenAndScan::compareThePanelsFiles() {
    const PanelFindings& original = state_.upperFindings;
    const PanelFindings& tuned = state_.lowerFindings;
    if (!original.details || !tuned.details)
        return;
    ByteComparison comparison;
    try {
        const auto originalFile = files_.openForReading(original.path);
        const auto tunedFile = files_.openForReading(tuned.path);
        comparison.difference = compareFiles(*originalFile, originalFile->size(), *tunedFile,
                                             tunedFile->size(), nullptr, nullptr, stop_);
    } catch (const IoError& error) {
        comparison.unreadable = errorBoxText(error);
    }
    events_.bytesCompared(comparison);
}

} // namespace kvarnol
