#include "search/PanelScan.h"

#include "engine/FileReading.h"
#include "engine/HeldFile.h"
#include "engine/IoError.h"
#include "engine/MemoryInput.h"
#include "search/MapTexts.h"
#include "search/Strip.h"
#include "search/Texts.h"
#include "search/TypeSelection.h"
#include "search/Verdict.h"

#include <algorithm>

namespace kvarnol {

namespace {

std::size_t rowOf(Panel panel) {
    return panel == Panel::Upper ? 0 : 1;
}

// The marks of one box's lines against the other box's, line by line.
std::vector<LineMarks> marksOf(const std::vector<LineComparison>& comparisons, std::size_t lines,
                               LineComparison::Kind lineIsOnlyHere,
                               std::vector<CharacterStretch> LineComparison::*unmatchedHere) {
    std::vector<LineMarks> marks(lines);
    for (std::size_t line = 0; line < lines && line < comparisons.size(); ++line) {
        const LineComparison& comparison = comparisons[line];
        if (comparison.kind == lineIsOnlyHere)
            marks[line].wholeLine = true;
        else
            marks[line].stretches = comparison.*unmatchedHere;
    }
    return marks;
}

// A file as its one reading left it, to be read again: the file still
// open, or the bytes kept, read through `memory`.
InputFile& readAgain(KeptFile& file, std::optional<MemoryInput>& memory) {
    return file.open ? *file.open : memory.emplace(file.bytes);
}

void removeMarks(WindowView& view) {
    view.upper.marks.clear();
    view.lower.marks.clear();
    for (StripFileRows& rows : view.strip.files)
        for (ShownNumber& number : rows.numbers)
            number.differs = false;
}

} // namespace

void PanelScan::run(const std::string& path) {
    // What the list showed is of the files before.
    state_.mapChanges.reset();
    state_.foundChanges.reset();
    state_.listedChanges.clear();
    state_.shownRegion.reset();
    state_.verdict.reset();
    state_.findings(panel_) = PanelFindings{};
    state_.findings(panel_).path = path;
    state_.fileName = path;
    showScanStarted(path);
    scanChosenFile();
    compareThePanelsFiles();
    showDone();
}

// The panel's result box, numbers and button go, and every mark and the
// verdict with them, until the operation has ended.
void PanelScan::showScanStarted(const std::string& path) {
    model_.showChange([&](WindowView& view) {
        PanelView& panel = view.panel(panel_);
        panel.lines.clear();
        ++panel.linesRevision;
        panel.buttonEnabled = false;
        panel.path = path;
        view.strip.files[rowOf(panel_)] = {};
        view.strip.bytesText.clear();
        view.strip.difference.reset();
        view.strip.verdictText.clear();
        view.strip.maps = state_.definition
                              ? definitionChosen(state_.definitionName, *state_.definition)
                              : noDefinitionChosen();
        view.map.reset();
        removeMarks(view);
    });
}

// A status text, after the progress that came before it.
void PanelScan::status(std::string_view text) {
    if (progressNotShown_)
        showLatestProgress();
    model_.showStatus(std::string(text));
}

void PanelScan::showLatestProgress() {
    const std::int64_t position = *progressNotShown_;
    progressNotShown_.reset();
    progressShown_ = std::chrono::steady_clock::now();
    model_.showStatus(progressText(position));
}

// The first progress of a pass is shown at once, the rest at most once an
// interval; the clock is read every 64 of them (64 KB), not for each.
void PanelScan::progress(std::int64_t position) {
    progressNotShown_ = position;
    const auto interval = model_.progressInterval();
    if (interval.count() == 0 || position == 1 ||
        (++progressSinceClock_ % 64 == 0 &&
         std::chrono::steady_clock::now() - progressShown_ >= interval))
        showLatestProgress();
}

// After a not-found report, every match shows "chyba" until its
// identification is read.
void PanelScan::markerFound(std::size_t, std::int64_t) {
    status(state_.notFoundReported ? StatusText::Error : StatusText::Analysing);
}

void PanelScan::matchRead(std::size_t, const Match& match) {
    PanelFindings& findings = state_.findings(panel_);
    findings.lines.push_back(match.text);
    findings.matches.push_back(match);
    findings.typeId = std::string(state_.type.id);
    model_.showChange([&](WindowView& view) {
        PanelView& panel = view.panel(panel_);
        panel.lines.push_back(match.text);
        ++panel.linesRevision;
        panel.buttonEnabled = true;
    });
    status(StatusText::Found);
}

// The file is opened once. The first pass reads it for the identifications,
// the numbers and the checksums, and a file of at most 1 MiB is kept as its
// bytes; the passes of the unknown-type retry and the comparison read those
// bytes, or the file still open when it is larger.
void PanelScan::scanChosenFile() {
    auto file = model_.files().openForReading(state_.fileName);
    const std::int64_t size = file->size();
    model_.showChange([&](WindowView& view) { view.panel(panel_).sizeText = sizeText(size); });

    auto read = std::make_shared<KeptFile>();
    read->size = size;
    const FileDetails details = firstPass(*file, *read);
    if (read->bytes.empty() && size > 0)
        read->open = std::move(file);
    std::optional<MemoryInput> kept;
    InputFile& again = readAgain(*read, kept);
    while (endOfPass() == AfterPass::ScanAgain)
        scanFile(again, size, {&state_.type, 1}, this);

    PanelFindings& findings = state_.findings(panel_);
    findings.details = details;
    findings.file = read;
    model_.showChange(
        [&](WindowView& view) { view.strip.files[rowOf(panel_)] = stripRowsOf(panel_, details); });
    if (file)
        file->close();
}

// The first pass reads on silently after its type has stopped: until the
// numbers are settled, and a file that may be an ME7 image to its end for
// the check of its checksums. A failure in that part ends nothing: the
// pass has found what it looked for, and the strip tells why the numbers
// are missing.
FileDetails PanelScan::firstPass(InputFile& file, KeptFile& read) {
    FileDetails details;
    try {
        FileReading reading =
            scanAndCheckFile(file, read.size, {&state_.type, 1}, this, &read.bytes);
        details.numbers = std::move(reading.found.numbers);
        details.numberPlaces = reading.found.numberPlaces;
        details.checksums = std::move(reading.checksums);
    } catch (const IoError& error) {
        if (!readingForDetailsOnly_)
            throw;
        details.unreadable = errorBoxText(error);
        read.bytes.clear();
    }
    return details;
}

// The pass's latest progress shows before whatever follows it: a message,
// the next pass.
PanelScan::AfterPass PanelScan::endOfPass() {
    if (progressNotShown_)
        showLatestProgress();
    return panel_ == Panel::Upper ? upperPanelEndOfPass() : notFoundCheck();
}

// After each pass of the upper panel. In unknown-type mode a pass that
// found nothing moves the drop-down one item up and scans the same file
// again with that type, until a type yields or the first item was tried.
// The checks run in this order, each on the state the checks before it
// left.
PanelScan::AfterPass PanelScan::upperPanelEndOfPass() {
    const bool unknownType = state_.unknownTypeMode;
    const Found& found = state_.upperFindings.lines;
    TypeChoice& choice = state_.upperChoice;
    if (!unknownType && found.empty())
        reportNotFound();
    if (unknownType && found.empty()) {
        choice = {choice.index - 1, itemText(choice.index - 1)};
        model_.showChange([&](WindowView& view) {
            view.upper.type = choice;
            ++view.upper.typeRevision;
            view.steps.push_back({Step::Kind::UpperType, choice.text, choice.index});
        });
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

PanelScan::AfterPass PanelScan::notFoundCheck() {
    if (state_.found(panel_).empty())
        reportNotFound();
    return AfterPass::EndScan;
}

void PanelScan::reportNotFound() {
    state_.notFoundReported = true;
    status(StatusText::Error);
    const std::string_view ending =
        panel_ == Panel::Lower ? NotFoundText::LowerPanelEnding : NotFoundText::UpperPanelEnding;
    model_.showMessageAndWait(std::string(NotFoundText::Start) + state_.fileName +
                                  std::string(NotFoundText::ForTheType) +
                                  state_.choice(panel_).text + std::string(ending),
                              stop_);
}

void PanelScan::reportNoControlUnit() {
    model_.showMessageAndWait(std::string(NotFoundText::Start) + state_.fileName +
                                  std::string(NotFoundText::ForAnyType),
                              stop_);
}

// Once both panels' scans have ended, their files are compared as they were
// read, the upper one's the original.
void PanelScan::compareThePanelsFiles() {
    model_.comparePanels(stop_);
}

// "hotovo" for a while, then "připraven"; and where the two panels differ
// is marked, in the result boxes and the numbers, and the verdict said
// once both files have been scanned.
void PanelScan::showDone() {
    status(StatusText::Done);
    model_.pause(model_.pauseAfterDone(), stop_);
    model_.showStatus(std::string(StatusText::Ready));
    model_.showChange([this](WindowView& view) {
        const Found& upper = state_.upperFindings.lines;
        const Found& lower = state_.lowerFindings.lines;
        if (!upper.empty() && !lower.empty()) {
            const auto comparisons = compareLines(upper, lower);
            view.upper.marks = marksOf(comparisons, upper.size(), LineComparison::Kind::OnlyInFirst,
                                       &LineComparison::unmatchedInFirst);
            view.lower.marks =
                marksOf(comparisons, lower.size(), LineComparison::Kind::OnlyInSecond,
                        &LineComparison::unmatchedInSecond);
        }
        const auto& upperDetails = state_.upperFindings.details;
        const auto& lowerDetails = state_.lowerFindings.details;
        if (upperDetails && lowerDetails) {
            view.strip.files[0] = stripRowsOf(Panel::Upper, *upperDetails, &*lowerDetails);
            view.strip.files[1] = stripRowsOf(Panel::Lower, *lowerDetails, &*upperDetails);
        }
        if (state_.verdict) {
            view.strip.verdictText = verdictText(*state_.verdict);
            view.strip.verdictTone = verdictTone(*state_.verdict);
        }
    });
}

} // namespace kvarnol
