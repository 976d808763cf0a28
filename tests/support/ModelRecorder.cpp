#include "ModelRecorder.h"

#include "search/Texts.h"

#include <algorithm>

using kvarnol::Notice;
using kvarnol::Panel;
using kvarnol::Step;
using kvarnol::WindowView;

std::string panelName(Panel panel) {
    return panel == Panel::Upper ? "Upper" : "Lower";
}

namespace {

void addPanelEvents(Panel which, const WindowView& before, const WindowView& after,
                    std::vector<std::string>& events) {
    const kvarnol::PanelView& was = before.panel(which);
    const kvarnol::PanelView& is = after.panel(which);
    const std::string name = panelName(which);
    if (is.path != was.path)
        events.push_back("path " + name + " " + is.path);
    if (is.sizeText != was.sizeText)
        events.push_back("size " + name + " " + is.sizeText);
    if (is.linesRevision != was.linesRevision) {
        const bool added = is.lines.size() >= was.lines.size() &&
                           std::equal(was.lines.begin(), was.lines.end(), is.lines.begin());
        const std::size_t kept = added ? was.lines.size() : 0;
        if (!added && !was.lines.empty())
            events.push_back("box " + name + " emptied");
        for (std::size_t line = kept; line < is.lines.size(); ++line)
            events.push_back("line " + name + " " + is.lines[line]);
    }
    if (is.buttonEnabled != was.buttonEnabled)
        events.push_back("button " + name + (is.buttonEnabled ? " on" : " off"));
}

// A file's numbers as the strip shows them, or why there are none; "" while
// the file's rows are not shown.
std::string numbersIn(const kvarnol::StripFileRows& rows) {
    if (!rows.shown)
        return "";
    if (!rows.numbersNote.empty())
        return rows.numbersNote;
    std::string text;
    for (const kvarnol::ShownNumber& number : rows.numbers)
        text += (text.empty() ? "" : " ") + (number.caption.empty() ? "" : number.caption + " ") +
                number.value;
    return text;
}

void addIfChanged(const std::string& before, const std::string& after, const std::string& prefix,
                  std::vector<std::string>& events) {
    if (after != before && !after.empty())
        events.push_back(prefix + after);
}

void addStripEvents(const WindowView& before, const WindowView& after,
                    std::vector<std::string>& events) {
    for (const Panel which : {Panel::Upper, Panel::Lower}) {
        const std::size_t row = which == Panel::Upper ? 0 : 1;
        const auto& was = before.strip.files[row];
        const auto& is = after.strip.files[row];
        addIfChanged(numbersIn(was), numbersIn(is), "numbers " + panelName(which) + " ", events);
        addIfChanged(was.checksumsState, is.checksumsState, "checksums " + panelName(which) + " ",
                     events);
    }
    addIfChanged(before.strip.bytesText, after.strip.bytesText, "bytes ", events);
    addIfChanged(before.strip.verdictText, after.strip.verdictText, "verdict ", events);
}

} // namespace

std::vector<std::string> eventsBetween(const WindowView& before, const WindowView& after) {
    std::vector<std::string> events;
    addPanelEvents(Panel::Upper, before, after, events);
    addPanelEvents(Panel::Lower, before, after, events);
    addStripEvents(before, after, events);
    for (const Step& step : after.steps)
        events.push_back(step.kind == Step::Kind::Status
                             ? "status " + step.text
                             : "type " + std::to_string(step.typeIndex));
    const bool newBox = after.notice && (!before.notice || before.notice->id != after.notice->id);
    if (newBox)
        events.push_back((after.notice->kind == Notice::Kind::Message ? "message " : "error ") +
                         after.notice->text);
    return events;
}

ModelRecorder::ModelRecorder(kvarnol::FileSystem& files, kvarnol::WindowModel::Settings settings)
    : model_(std::make_unique<kvarnol::WindowModel>(
          files, [this] { record(); }, settings)) {}

// On the model's thread, the moment the view changed. A box is closed at
// once, as the user closes it, which tells the model and records again.
void ModelRecorder::record() {
    WindowView view = model_->takeView();
    std::optional<std::uint64_t> boxToClose;
    {
        const std::lock_guard lock(mutex_);
        const bool newBox =
            view.notice && (!latest_ || !latest_->notice || latest_->notice->id != view.notice->id);
        if (newBox && closeBoxes_)
            boxToClose = view.notice->id;
        shown_.push_back({view, std::chrono::steady_clock::now()});
        latest_ = std::move(view);
        ++viewsTaken_;
    }
    changed_.notify_all();
    if (boxToClose)
        model_->noticeClosed(*boxToClose);
}

void ModelRecorder::choose(Panel panel, int index) {
    choose(panel, {index, index < 0 ? "x" : kvarnol::itemText(index)});
}

void ModelRecorder::choose(Panel panel, kvarnol::TypeChoice choice) {
    act([&](kvarnol::WindowModel& model) { model.chooseType(panel, std::move(choice)); });
}

void ModelRecorder::scanPath(Panel panel, const std::string& path) {
    act([&](kvarnol::WindowModel& model) { model.scan(panel, path); });
}

// Each action ends with a view of its own; the model is idle once a view
// taken after the action was asked for says so. The count is read before
// the action, which may end before the call that asked for it returns.
void ModelRecorder::act(const std::function<void(kvarnol::WindowModel&)>& action) {
    const std::uint64_t before = viewsTaken();
    action(*model_);
    waitUntilIdleAfter(before);
}

std::uint64_t ModelRecorder::viewsTaken() const {
    const std::lock_guard lock(mutex_);
    return viewsTaken_;
}

void ModelRecorder::waitUntilIdleAfter(std::uint64_t viewsBefore) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return viewsTaken_ > viewsBefore && latest_ && !latest_->busy; });
}

void ModelRecorder::waitFor(const std::function<bool(const WindowView&)>& condition) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return latest_ && condition(*latest_); });
}

void ModelRecorder::closeBoxes(bool close) {
    const std::lock_guard lock(mutex_);
    closeBoxes_ = close;
}

std::vector<ModelRecorder::Shown> ModelRecorder::shown() const {
    const std::lock_guard lock(mutex_);
    return shown_;
}

std::vector<WindowView> ModelRecorder::views() const {
    std::vector<WindowView> views;
    for (Shown& shown : shown())
        views.push_back(std::move(shown.view));
    return views;
}

WindowView ModelRecorder::view() const {
    const std::lock_guard lock(mutex_);
    return latest_.value_or(WindowView{});
}

std::vector<std::string> ModelRecorder::statusTexts() const {
    std::vector<std::string> texts;
    for (const Shown& shown : shown())
        for (const Step& step : shown.view.steps)
            if (step.kind == Step::Kind::Status)
                texts.push_back(step.text);
    return texts;
}

namespace {

std::vector<std::string> boxes(const std::vector<WindowView>& views, Notice::Kind kind) {
    std::vector<std::string> texts;
    std::uint64_t lastId = 0;
    for (const WindowView& view : views)
        if (view.notice && view.notice->kind == kind && view.notice->id != lastId) {
            lastId = view.notice->id;
            texts.push_back(view.notice->text);
        }
    return texts;
}

} // namespace

std::vector<std::string> ModelRecorder::messages() const {
    return boxes(views(), Notice::Kind::Message);
}

std::vector<std::string> ModelRecorder::errors() const {
    return boxes(views(), Notice::Kind::Error);
}

std::vector<int> ModelRecorder::typeSteps() const {
    std::vector<int> steps;
    for (const Shown& shown : shown())
        for (const Step& step : shown.view.steps)
            if (step.kind == Step::Kind::UpperType)
                steps.push_back(step.typeIndex);
    return steps;
}

std::int64_t ModelRecorder::progressTexts() const {
    return std::ranges::count_if(statusTexts(), [](const std::string& text) {
        return text.starts_with(kvarnol::StatusText::ScanningPrefix);
    });
}

std::optional<std::chrono::steady_clock::time_point>
ModelRecorder::whenShown(std::string_view text) const {
    for (const Shown& shown : shown())
        for (const Step& step : shown.view.steps)
            if (step.kind == Step::Kind::Status && step.text == text)
                return shown.at;
    return std::nullopt;
}

std::vector<std::string> ModelRecorder::events() const {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> events;
    const WindowView* before = &before_;
    for (const Shown& shown : shown_) {
        for (std::string& event : eventsBetween(*before, shown.view))
            events.push_back(std::move(event));
        before = &shown.view;
    }
    return events;
}

void ModelRecorder::forget() {
    const std::lock_guard lock(mutex_);
    before_ = latest_.value_or(WindowView{});
    shown_.clear();
}
