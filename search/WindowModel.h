#pragma once

#include "comparison/PairComparison.h"
#include "engine/FileLayer.h"
#include "search/ScanHost.h"
#include "search/SearchState.h"
#include "search/WindowView.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <thread>

namespace kvarnol {

// The window's model: the search state of both panels and everything the
// window shows of it (WindowView), decided here and nowhere else.
//
// The user's actions come in as calls and run one after another, in the
// order they came, on the model's own thread, which alone reads and writes
// the search state and alone reads files. Whatever it changes of the view
// it tells through `changed`, called on that thread, once until the view
// is next taken (takeView); the window then takes a copy and draws it.
class WindowModel final : private ScanHost {
public:
    struct Settings {
        // How long "hotovo" stays on the status line after an operation.
        std::chrono::milliseconds pauseAfterDone{500};
        // The progress of a scan changes far more often than a screen can
        // show: it is told at most this often.
        std::chrono::milliseconds progressInterval{16};
    };

    WindowModel(FileSystem& files, std::function<void()> changed, Settings settings);
    // Stops what runs and ends the thread.
    ~WindowModel();
    WindowModel(const WindowModel&) = delete;
    WindowModel& operator=(const WindowModel&) = delete;

    // A copy of what the window shows now, with the steps since the view was
    // last taken.
    WindowView takeView();

    // The user changed a panel's type drop-down: it now shows `choice`, and
    // the panel's button is enabled whatever was chosen.
    void chooseType(Panel panel, TypeChoice choice);
    // A panel's "Otevřít / hledat" with the file the user picked (or
    // dropped): it is opened and scanned for the chosen type; in the upper
    // panel "Neznámý typ" tries the known types in turn. Once both panels'
    // scans have ended, the two files are compared.
    void scan(Panel panel, std::string path);
    // How the files given when the program starts were opened.
    struct OpenedFiles {
        std::optional<std::string> originalError; // the error box's text
        // Not when no tuned file was given, nor when the original could not
        // be read.
        bool tunedScanned = false;
        bool stopped = false; // the program is ending
    };
    // The files given when the program starts: the upper panel identifies
    // the original as "Neznámý typ" does, and the lower panel then scans
    // the tuned file, if there is one, with the type the upper panel ended
    // on, or as it stands when the upper panel ended on none. `opened` is
    // called on the model's thread at the end.
    void openFiles(std::string original, std::optional<std::string> tuned,
                   std::function<void(const OpenedFiles&)> opened);
    // The user typed into a panel's result box: what it holds is no longer
    // what was compared, so the marks and the verdict go until the next
    // operation ends, and that box carries none until the program writes
    // it anew.
    void resultEdited(Panel panel);

    // The map definition at `path` (XDF): the maps the two panels' files
    // differ in are named by it from now on.
    void chooseDefinition(std::string path);
    // The user chose the changed map at `index` of the strip's list: its
    // grid is shown; a region's in the layout read off its bytes.
    void openMap(std::size_t index);
    // The user set how the region shown is laid out as a grid.
    void changeRegionLayout(RegionLayout layout);

    // The window closed the box of the notice `id`.
    void noticeClosed(std::uint64_t id);

    // Stops what runs at the next block of the file it reads, and what
    // waits; drops what was still to come. Returns when the thread has ended.
    void stop();

private:
    using Action = std::function<void(std::stop_token)>;

    static WindowView startingView();
    enum class ChosenBy { User, Program };
    void takeChoice(Panel panel, const TypeChoice& choice, ChosenBy chooser);
    void enqueue(Action action);
    void runActions(std::stop_token stop);

    // Changes the view under the lock, and tells the window once until it
    // takes the view.
    template <typename Change> void show(Change change) {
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
    bool showNoticeAndWait(Notice::Kind kind, const std::string& text, std::stop_token stop);

    // What a panel's scan needs of the model (ScanHost).
    FileSystem& files() override { return files_; }
    SearchState& state() override { return state_; }
    std::chrono::milliseconds progressInterval() const override {
        return settings_.progressInterval;
    }
    std::chrono::milliseconds pauseAfterDone() const override { return settings_.pauseAfterDone; }
    void showChange(const std::function<void(WindowView&)>& change) override { show(change); }
    void showStatus(std::string text) override;
    void showMessageAndWait(const std::string& text, std::stop_token stop) override;
    void pause(std::chrono::milliseconds duration, std::stop_token stop) override;

    // What runs on the model's thread.
    // Gives the error box's text when the scan failed.
    std::optional<std::string> runScan(Panel panel, const std::string& path, std::stop_token stop);
    OpenedFiles runOpenFiles(const std::string& original, const std::optional<std::string>& tuned,
                             std::stop_token stop);
    void runChooseDefinition(const std::string& path, std::stop_token stop);
    void comparePanels(std::stop_token stop) override;
    void showComparedMaps(const PairComparison& pair);
    void showOpenMap(const SearchState::ListedChange& listed);
    std::span<const std::uint8_t> regionBytes(std::size_t index) const;
    // Ends an operation that failed: the error box, which it waits for, as
    // for a message. Gives its text.
    std::string fail(const std::exception& error, std::stop_token stop);

    FileSystem& files_;
    std::function<void()> changed_;
    Settings settings_;
    SearchState state_; // the model's thread's alone

    std::mutex mutex_;
    std::condition_variable_any wake_;
    WindowView view_;                // guarded by mutex_
    bool toldChanged_ = false;       // guarded by mutex_: since the view was last taken
    std::deque<Action> actions_;     // guarded by mutex_
    int unfinished_ = 0;             // guarded by mutex_: actions queued or running
    std::uint64_t lastNotice_ = 0;   // guarded by mutex_
    std::uint64_t closedNotice_ = 0; // guarded by mutex_

    std::jthread thread_; // last: it starts when everything else is ready
};

} // namespace kvarnol
