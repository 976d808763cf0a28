#include "ModelFixture.h"

using kvarnol::Notice;
using kvarnol::Step;
using kvarnol::WindowView;

ModelFixture::ModelFixture(kvarnol::WindowModel::Settings settings)
    : model_(std::make_unique<kvarnol::WindowModel>(
          files, [this] { record(); }, settings)) {}

// On the model's thread, the moment the view changed. A box is closed at
// once, as the user closes it, which tells the model and records again.
void ModelFixture::record() {
    WindowView view = model_->takeView();
    std::optional<std::uint64_t> boxToClose;
    {
        const std::lock_guard lock(mutex_);
        const bool newBox =
            view.notice && (!latest_ || !latest_->notice || latest_->notice->id != view.notice->id);
        if (newBox)
            boxToClose = view.notice->id;
        views_.push_back(view);
        latest_ = std::move(view);
        ++viewsTaken_;
    }
    idle_.notify_all();
    if (boxToClose)
        model_->noticeClosed(*boxToClose);
}

void ModelFixture::choose(kvarnol::Panel panel, int index) {
    model_->chooseType(panel, {index, index < 0 ? "x" : kvarnol::itemText(index)});
    waitUntilIdle();
}

void ModelFixture::scanPath(kvarnol::Panel panel, const std::string& path) {
    model_->scan(panel, path);
    waitUntilIdle();
}

void ModelFixture::scan(kvarnol::Panel panel, std::string_view bytes) {
    scanPath(panel, folder.write("ecu.bin", bytes));
}

// Each action ends with a view of its own; the model is idle once the
// latest view taken after the call says so.
void ModelFixture::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    const std::uint64_t before = viewsTaken_;
    idle_.wait(lock, [&] { return viewsTaken_ > before && latest_ && !latest_->busy; });
}

std::vector<WindowView> ModelFixture::views() const {
    const std::lock_guard lock(mutex_);
    return views_;
}

WindowView ModelFixture::view() const {
    const std::lock_guard lock(mutex_);
    return latest_.value_or(WindowView{});
}

std::vector<std::string> ModelFixture::statusTexts() const {
    std::vector<std::string> texts;
    for (const WindowView& view : views())
        for (const Step& step : view.steps)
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

std::vector<std::string> ModelFixture::messages() const {
    return boxes(views(), Notice::Kind::Message);
}

std::vector<std::string> ModelFixture::errors() const {
    return boxes(views(), Notice::Kind::Error);
}

std::vector<int> ModelFixture::typeSteps() const {
    std::vector<int> steps;
    for (const WindowView& view : views())
        for (const Step& step : view.steps)
            if (step.kind == Step::Kind::UpperType)
                steps.push_back(step.typeIndex);
    return steps;
}

std::int64_t ModelFixture::progressTexts() const {
    std::int64_t count = 0;
    for (const std::string& text : statusTexts())
        count += text.starts_with("prohledávám soubor: ") ? 1 : 0;
    return count;
}

void ModelFixture::forget() {
    const std::lock_guard lock(mutex_);
    views_.clear();
}
