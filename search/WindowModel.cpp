#include "WindowModel.h"

#include "FileReading.h"
#include "HeldFile.h"
#include "IoError.h"
#include "MapTexts.h"
#include "MemoryInput.h"
#include "Scan.h"
#include "Strip.h"
#include "Texts.h"
#include "TypeSelection.h"
#include "Verdict.h"
#include "XdfReader.h"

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

void removeMarks(WindowView& view) {
    view.upper.marks.clear();
    view.lower.marks.clear();
    for (StripFileRows& rows : view.strip.files)
        for (ShownNumber& number : rows.numbers)
            number.differs = false;
}

} // namespace

// What a scan pass tells the window as it goes and keeps in the state: the
// progress, each marker found and each identification read.
class WindowModel::Operation : public ScanListener {
public:
    Operation(WindowModel& model, Panel panel, std::stop_token stop)
        : model_(model), state_(model.state_), panel_(panel), stop_(std::move(stop)) {}

    void run(const std::string& path);

    void progress(std::int64_t position) override;
    void markerFound(std::size_t, std::int64_t) override;
    void matchRead(std::size_t, const Match& match) override;
    // From here on the first pass reads only for the numbers and the checksums.
    void everyTypeStopped() override { readingForDetailsOnly_ = true; }
    std::stop_token stopToken() const override { return stop_; }

private:
    enum class AfterPass { EndScan, ScanAgain };

    void showScanStarted(const std::string& path);
    void status(std::string_view text);
    void showLatestProgress();
    void scanChosenFile();
    FileDetails firstPass(InputFile& file, ReadFile& read);
    AfterPass endOfPass();
    AfterPass upperPanelEndOfPass();
    AfterPass notFoundCheck();
    void reportNotFound();
    void reportNoControlUnit();
    void compareThePanelsFiles();
    void showDone();

    WindowModel& model_;
    SearchState& state_;
    Panel panel_;
    std::stop_token stop_;
    bool readingForDetailsOnly_ = false;
    std::optional<std::int64_t> progressNotShown_;
    std::chrono::steady_clock::time_point progressShown_{};
    unsigned progressSinceClock_ = 0;
};

void WindowModel::Operation::run(const std::string& path) {
    state_.activePanel = panel_;
    state_.mapChanges.reset();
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
void WindowModel::Operation::showScanStarted(const std::string& path) {
    model_.show([&](WindowView& view) {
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
void WindowModel::Operation::status(std::string_view text) {
    if (progressNotShown_)
        showLatestProgress();
    model_.showStatus(std::string(text));
}

void WindowModel::Operation::showLatestProgress() {
    const std::int64_t position = *progressNotShown_;
    progressNotShown_.reset();
    progressShown_ = std::chrono::steady_clock::now();
    model_.showStatus(progressText(position));
}

// The first progress of a pass is shown at once, the rest at most once an
// interval; the clock is read every 64 of them (64 KB), not for each.
void WindowModel::Operation::progress(std::int64_t position) {
    progressNotShown_ = position;
    const auto interval = model_.settings_.progressInterval;
    if (interval.count() == 0 || position == 1 ||
        (++progressSinceClock_ % 64 == 0 &&
         std::chrono::steady_clock::now() - progressShown_ >= interval))
        showLatestProgress();
}

// After a not-found report, every match shows "chyba" until its
// identification is read.
void WindowModel::Operation::markerFound(std::size_t, std::int64_t) {
    status(state_.notFoundReported ? StatusText::Error : StatusText::Analysing);
}

void WindowModel::Operation::matchRead(std::size_t, const Match& match) {
    PanelFindings& findings = state_.findings(panel_);
    findings.lines.push_back(match.text);
    findings.matches.push_back(match);
    findings.typeId = std::string(state_.type.id);
    model_.show([&](WindowView& view) {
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
void WindowModel::Operation::scanChosenFile() {
    auto file = model_.files_.openForReading(state_.fileName);
    const std::int64_t size = file->size();
    model_.show([&](WindowView& view) { view.panel(panel_).sizeText = sizeText(size); });

    auto read = std::make_shared<ReadFile>();
    read->size = size;
    const FileDetails details = firstPass(*file, *read);
    std::optional<MemoryInput> kept;
    if (read->bytes.empty() && size > 0)
        read->open = std::move(file);
    else
        kept.emplace(read->bytes);
    InputFile& again = read->open ? *read->open : *kept;
    while (endOfPass() == AfterPass::ScanAgain)
        scanFile(again, size, {&state_.type, 1}, this);

    PanelFindings& findings = state_.findings(panel_);
    findings.details = details;
    findings.file = read;
    model_.show(
        [&](WindowView& view) { view.strip.files[rowOf(panel_)] = stripRowsOf(panel_, details); });
    if (file)
        file->close();
}

// The first pass reads on silently after its type has stopped: until the
// numbers are settled, and a file that may be an ME7 image to its end for
// the check of its checksums. A failure in that part ends nothing: the
// pass has found what it looked for, and the strip tells why the numbers
// are missing.
FileDetails WindowModel::Operation::firstPass(InputFile& file, ReadFile& read) {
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
WindowModel::Operation::AfterPass WindowModel::Operation::endOfPass() {
    if (progressNotShown_)
        showLatestProgress();
    return panel_ == Panel::Upper ? upperPanelEndOfPass() : notFoundCheck();
}

// After each pass of the upper panel. In unknown-type mode a pass that
// found nothing moves the drop-down one item up and scans the same file
// again with that type, until a type yields or the first item was tried.
// The checks run in this order, each on the state the checks before it
// left.
WindowModel::Operation::AfterPass WindowModel::Operation::upperPanelEndOfPass() {
    const bool unknownType = state_.unknownTypeMode;
    const Found& found = state_.upperFindings.lines;
    TypeChoice& choice = state_.upperChoice;
    if (!unknownType && found.empty())
        reportNotFound();
    if (unknownType && found.empty()) {
        choice = {choice.index - 1, itemText(choice.index - 1)};
        model_.show([&](WindowView& view) {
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

WindowModel::Operation::AfterPass WindowModel::Operation::notFoundCheck() {
    if (state_.found(panel_).empty())
        reportNotFound();
    return AfterPass::EndScan;
}

void WindowModel::Operation::reportNotFound() {
    state_.notFoundReported = true;
    status(StatusText::Error);
    const std::string_view ending =
        panel_ == Panel::Lower ? NotFoundText::LowerPanelEnding : NotFoundText::UpperPanelEnding;
    model_.showMessageAndWait(std::string(NotFoundText::Start) + state_.fileName +
                                  std::string(NotFoundText::ForTheType) +
                                  state_.choice(panel_).text + std::string(ending),
                              stop_);
}

void WindowModel::Operation::reportNoControlUnit() {
    model_.showMessageAndWait(std::string(NotFoundText::Start) + state_.fileName +
                                  std::string(NotFoundText::ForAnyType),
                              stop_);
}

// Once both panels' scans have ended, their files are compared as they were
// read, the upper one's the original. A failure to read them ends nothing,
// as with the numbers and checksums.
void WindowModel::Operation::compareThePanelsFiles() {
    const std::shared_ptr<ReadFile> original = state_.upperFindings.file;
    const std::shared_ptr<ReadFile> tuned = state_.lowerFindings.file;
    if (!original || !tuned)
        return;
    std::optional<MemoryInput> originalBytes;
    std::optional<MemoryInput> tunedBytes;
    InputFile& originalFile =
        original->open ? *original->open : originalBytes.emplace(original->bytes);
    InputFile& tunedFile = tuned->open ? *tuned->open : tunedBytes.emplace(tuned->bytes);
    try {
        FileDifference difference = compareFiles(originalFile, original->size, tunedFile,
                                                 tuned->size, nullptr, nullptr, stop_);
        model_.show([&](WindowView& view) {
            view.strip.bytesText = byteDifferenceText(difference);
            view.strip.difference = std::move(difference);
        });
    } catch (const IoError& error) {
        model_.show(
            [&](WindowView& view) { view.strip.bytesText = notComparedText(errorBoxText(error)); });
        return;
    }
    model_.showChangedMaps();
}

// "hotovo" for a while, then "připraven"; and where the two panels differ
// is marked, in the result boxes and the numbers, and the verdict said
// once both files have been scanned.
void WindowModel::Operation::showDone() {
    status(StatusText::Done);
    model_.pause(model_.settings_.pauseAfterDone, stop_);
    model_.showStatus(std::string(StatusText::Ready));
    model_.show([this](WindowView& view) {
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
        if (const auto verdict = verdictOfThePanels(state_)) {
            view.strip.verdictText = verdictText(*verdict);
            view.strip.agree = verdict->agree();
        }
    });
}

WindowModel::WindowModel(FileSystem& files, std::function<void()> changed, Settings settings)
    : files_(files), changed_(std::move(changed)), settings_(settings), view_(startingView()),
      thread_([this](std::stop_token stop) { runActions(std::move(stop)); }) {}

// "připraven", and how to choose a map definition.
WindowView WindowModel::startingView() {
    WindowView view;
    view.status = StatusText::Ready;
    view.strip.maps = noDefinitionChosen();
    return view;
}

WindowModel::~WindowModel() {
    stop();
}

void WindowModel::stop() {
    thread_.request_stop();
    if (thread_.joinable())
        thread_.join();
}

WindowView WindowModel::takeView() {
    const std::lock_guard lock(mutex_);
    WindowView taken = view_;
    taken.busy = unfinished_ > 0 || view_.notice.has_value();
    view_.steps.clear();
    toldChanged_ = false;
    return taken;
}

template <typename Change> void WindowModel::show(Change change) {
    bool tell = false;
    {
        const std::lock_guard lock(mutex_);
        change(view_);
        tell = !toldChanged_;
        toldChanged_ = true;
    }
    if (tell)
        changed_();
}

void WindowModel::showStatus(std::string text) {
    show([&](WindowView& view) {
        view.steps.push_back({Step::Kind::Status, text});
        view.status = std::move(text);
    });
}

// A stop ends the operation quietly: the program is ending.
void WindowModel::showMessageAndWait(const std::string& text, std::stop_token stop) {
    std::uint64_t id = 0;
    show([&](WindowView& view) {
        id = ++lastNotice_;
        view.notice = Notice{Notice::Kind::Message, text, id};
    });
    std::unique_lock lock(mutex_);
    if (!wake_.wait(lock, stop, [&] { return closedNotice_ >= id; }))
        throw ScanStopped();
}

void WindowModel::pause(std::chrono::milliseconds duration, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, stop, duration, [] { return false; });
    if (stop.stop_requested())
        throw ScanStopped();
}

void WindowModel::noticeClosed(std::uint64_t id) {
    show([&](WindowView& view) {
        closedNotice_ = std::max(closedNotice_, id);
        if (view.notice && view.notice->id == id)
            view.notice.reset();
    });
    wake_.notify_all();
}

std::string WindowModel::fail(const std::exception& error) {
    std::string text = errorBoxText(error);
    show([&](WindowView& view) { view.notice = Notice{Notice::Kind::Error, text, ++lastNotice_}; });
    return text;
}

void WindowModel::enqueue(Action action) {
    {
        const std::lock_guard lock(mutex_);
        actions_.push_back(std::move(action));
        ++unfinished_;
    }
    wake_.notify_all();
}

void WindowModel::runActions(std::stop_token stop) {
    for (;;) {
        Action action;
        {
            std::unique_lock lock(mutex_);
            // With a stop requested the wait gives the predicate, which is
            // true while actions are queued: those are dropped, not run.
            if (!wake_.wait(lock, stop, [this] { return !actions_.empty(); }) ||
                stop.stop_requested())
                return;
            action = std::move(actions_.front());
            actions_.pop_front();
        }
        action(stop);
        show([this](WindowView&) { --unfinished_; });
    }
}

void WindowModel::chooseType(Panel panel, TypeChoice choice) {
    enqueue([this, panel, choice = std::move(choice)](std::stop_token) {
        if (panel == Panel::Upper)
            chooseUpperType(state_, choice);
        else
            chooseLowerType(state_, choice);
        show([&](WindowView& view) {
            view.panel(panel).type = choice;
            view.panel(panel).buttonEnabled = true;
        });
    });
}

void WindowModel::scan(Panel panel, std::string path) {
    enqueue([this, panel, path = std::move(path)](std::stop_token stop) {
        runScan(panel, path, std::move(stop));
    });
}

// A stopped operation ends quietly: the program is ending.
std::optional<std::string> WindowModel::runScan(Panel panel, const std::string& path,
                                                std::stop_token stop) {
    try {
        Operation(*this, panel, std::move(stop)).run(path);
    } catch (const ScanStopped&) {
    } catch (const std::exception& error) {
        return fail(error);
    }
    return std::nullopt;
}

void WindowModel::openFiles(std::string original, std::optional<std::string> tuned,
                            std::function<void(const OpenedFiles&)> opened) {
    enqueue([this, original = std::move(original), tuned = std::move(tuned),
             opened = std::move(opened)](std::stop_token stop) {
        opened(runOpenFiles(original, tuned, std::move(stop)));
    });
}

WindowModel::OpenedFiles WindowModel::runOpenFiles(const std::string& original,
                                                   const std::optional<std::string>& tuned,
                                                   std::stop_token stop) {
    const auto chooseAsTheProgram = [this](Panel panel, const TypeChoice& choice) {
        if (panel == Panel::Upper)
            chooseUpperType(state_, choice);
        else
            chooseLowerType(state_, choice);
        show([&](WindowView& view) {
            PanelView& shown = view.panel(panel);
            shown.type = choice;
            ++shown.typeRevision;
            shown.buttonEnabled = true;
        });
    };
    OpenedFiles opened;
    chooseAsTheProgram(Panel::Upper, {unknownTypeIndex, itemText(unknownTypeIndex)});
    opened.originalError = runScan(Panel::Upper, original, stop);
    opened.stopped = stop.stop_requested();
    if (!tuned || opened.stopped || opened.originalError)
        return opened;
    // A tuned file whose original no type identifies is still scanned, as
    // the lower panel stands, and compared with it.
    const int reached = state_.upperChoice.index;
    if (reached >= 0 && reached < static_cast<int>(controlUnitTypes.size()))
        chooseAsTheProgram(Panel::Lower, {reached, itemText(reached)});
    runScan(Panel::Lower, *tuned, stop);
    opened.tunedScanned = true;
    opened.stopped = stop.stop_requested();
    return opened;
}

// A file larger than any held one is read again, whole, through the opening
// that its scan left open.
std::span<const std::uint8_t> WindowModel::bytesOf(ReadFile& file) {
    if (file.open && file.bytes.size() != static_cast<std::size_t>(file.size)) {
        file.bytes.resize(static_cast<std::size_t>(file.size));
        if (file.open->readAt(0, file.bytes) != file.bytes.size())
            throw IoError::readBeyondEndOfFile();
    }
    return file.bytes;
}

// Once both panels' files have been read: the maps they differ in, by the
// definition chosen, and what the differing bytes that no map covers are.
void WindowModel::showChangedMaps() {
    const std::shared_ptr<ReadFile> original = state_.upperFindings.file;
    const std::shared_ptr<ReadFile> tuned = state_.lowerFindings.file;
    if (!state_.definition || !original || !tuned)
        return;
    MapsView maps;
    try {
        state_.mapChanges =
            maps::compareMaps(*state_.definition, bytesOf(*original), bytesOf(*tuned));
        const auto placesOf = [](const PanelFindings& findings) {
            const FileDetails& details = *findings.details;
            return knownPlaces(findings.matches, details.numberPlaces,
                               details.checksums.storedValues);
        };
        const auto what = whatDiffers(state_.mapChanges->uncovered, placesOf(state_.upperFindings),
                                      placesOf(state_.lowerFindings));
        maps = changedMapsOf(state_.definitionName, *state_.mapChanges, what);
    } catch (const IoError& error) {
        state_.mapChanges.reset();
        maps = definitionChosen(state_.definitionName, *state_.definition);
        maps.note = "Mapy nelze porovnat: " + errorBoxText(error);
    }
    show([&](WindowView& view) { view.strip.maps = std::move(maps); });
}

void WindowModel::chooseDefinition(std::string path) {
    enqueue([this, path = std::move(path)](std::stop_token) {
        try {
            runChooseDefinition(path);
        } catch (const std::exception& error) {
            fail(error);
        }
    });
}

// The definition is read through the same file layer as the firmware:
// read-only, folders and devices refused. One that cannot be read leaves
// the one chosen before.
void WindowModel::runChooseDefinition(const std::string& path) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const auto file = files_.openForReading(path);
    std::string text(static_cast<std::size_t>(file->size()), '\0');
    const std::size_t read =
        file->readAt(0, {reinterpret_cast<std::uint8_t*>(text.data()), text.size()});
    file->close();
    text.resize(read);
    std::shared_ptr<const maps::MapDefinition> definition;
    try {
        definition = std::make_shared<const maps::MapDefinition>(maps::readXdf(text));
    } catch (const maps::XdfError& error) {
        throw std::runtime_error(name + ": " + error.what());
    }
    state_.definition = std::move(definition);
    state_.definitionName = name;
    state_.mapChanges.reset();
    show([&](WindowView& view) {
        view.strip.maps = definitionChosen(name, *state_.definition);
        view.map.reset();
    });
    showChangedMaps();
}

void WindowModel::openMap(std::size_t index) {
    enqueue([this, index](std::stop_token) {
        if (!state_.mapChanges || index >= state_.mapChanges->items.size())
            return;
        MapGrid grid =
            mapGridOf(*state_.definition, state_.mapChanges->items[index],
                      state_.upperFindings.file->bytes, state_.lowerFindings.file->bytes);
        show([&](WindowView& view) {
            view.map = std::move(grid);
            ++view.mapRevision;
        });
    });
}

void WindowModel::resultEdited(Panel) {
    enqueue([this](std::stop_token) {
        show([](WindowView& view) {
            view.upper.marks.clear();
            view.lower.marks.clear();
            view.strip.verdictText.clear();
        });
    });
}

} // namespace kvarnol
