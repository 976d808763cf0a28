#include "search/WindowModel.h"
#include "search/PanelScan.h"

#include "engine/IoError.h"
#include "search/MapTexts.h"
#include "search/Texts.h"
#include "search/TypeSelection.h"

#include <algorithm>

namespace kvarnol {

WindowModel::WindowModel(FileSystem& files, std::function<void()> changed, Settings settings)
    : files_(files), changed_(std::move(changed)), settings_(settings), view_(startingView()),
      thread_([this](std::stop_token stop) { runActions(std::move(stop)); }) {}

// "připraven", each drop-down's items with the first type's text and no
// item selected, and how to choose a map definition.
WindowView WindowModel::startingView() {
    WindowView view;
    view.status = StatusText::Ready;
    for (const Panel panel : {Panel::Upper, Panel::Lower})
        for (const std::string_view item : typeItems(panel))
            view.panel(panel).typeItems.emplace_back(item);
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
    for (PanelView* panel : {&taken.upper, &taken.lower})
        if (panel->typedInto())
            panel->marks.clear();
    taken.busy = unfinished_ > 0 || view_.notice.has_value();
    view_.steps.clear();
    toldChanged_ = false;
    return taken;
}

void WindowModel::showStatus(std::string text) {
    show([&](WindowView& view) {
        view.steps.push_back({Step::Kind::Status, text});
        view.status = std::move(text);
    });
}

// The operation waits while the box is up, so that no other box comes
// while it is. False when a stop ended the wait: the program is ending.
bool WindowModel::showNoticeAndWait(Notice::Kind kind, const std::string& text,
                                    std::stop_token stop) {
    std::uint64_t id = 0;
    show([&](WindowView& view) {
        id = ++lastNotice_;
        view.notice = Notice{kind, text, id};
    });
    std::unique_lock lock(mutex_);
    return wake_.wait(lock, stop, [&] { return closedNotice_ >= id; });
}

// A stop ends the operation quietly: the program is ending.
void WindowModel::showMessageAndWait(const std::string& text, std::stop_token stop) {
    if (!showNoticeAndWait(Notice::Kind::Message, text, std::move(stop)))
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

std::string WindowModel::fail(const std::exception& error, std::stop_token stop) {
    std::string text = errorBoxText(error);
    showNoticeAndWait(Notice::Kind::Error, text, std::move(stop));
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
        takeChoice(panel, choice, ChosenBy::User);
    });
}

// The panel's drop-down shows `choice`: the state takes it, and the panel's
// button is on. The drop-down already shows what the user chose; what the
// program chose, it is drawn anew to show.
void WindowModel::takeChoice(Panel panel, const TypeChoice& choice, ChosenBy chooser) {
    if (panel == Panel::Upper)
        chooseUpperType(state_, choice);
    else
        chooseLowerType(state_, choice);
    show([&](WindowView& view) {
        PanelView& shown = view.panel(panel);
        shown.type = choice;
        if (chooser == ChosenBy::Program)
            ++shown.typeRevision;
        shown.buttonEnabled = true;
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
        PanelScan(*this, panel, stop).run(path);
    } catch (const ScanStopped&) {
    } catch (const std::exception& error) {
        return fail(error, stop);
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
    OpenedFiles opened;
    takeChoice(Panel::Upper, {unknownTypeIndex, itemText(unknownTypeIndex)}, ChosenBy::Program);
    opened.originalError = runScan(Panel::Upper, original, stop);
    opened.stopped = stop.stop_requested();
    if (!tuned || opened.stopped || opened.originalError)
        return opened;
    // A tuned file whose original no type identifies is still scanned, as
    // the lower panel stands, and compared with it.
    const int reached = state_.upperChoice.index;
    if (reached >= 0 && reached < static_cast<int>(controlUnitTypes.size()))
        takeChoice(Panel::Lower, {reached, itemText(reached)}, ChosenBy::Program);
    runScan(Panel::Lower, *tuned, stop);
    opened.tunedScanned = true;
    opened.stopped = stop.stop_requested();
    return opened;
}

void WindowModel::resultEdited(Panel panel) {
    enqueue([this, panel](std::stop_token) {
        show([panel](WindowView& view) {
            PanelView& typedInto = view.panel(panel);
            typedInto.typedIntoRevision = typedInto.linesRevision;
            view.upper.marks.clear();
            view.lower.marks.clear();
            view.strip.verdictText.clear();
        });
    });
}

} // namespace kvarnol
