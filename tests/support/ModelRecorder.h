#pragma once

#include "search/TypeSelection.h"
#include "search/WindowModel.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The window's model as the window drives it, on any file system: the
// user's actions in either panel, and every view the model showed, each
// taken the moment it changed (so no step is coalesced away), with its
// boxes closed as the user closes them.
class ModelRecorder {
public:
    // "hotovo" stays no time, and every progress is told.
    static constexpr kvarnol::WindowModel::Settings everyStep{.pauseAfterDone = {},
                                                              .progressInterval = {}};

    ModelRecorder(kvarnol::FileSystem& files, kvarnol::WindowModel::Settings settings);

    // The user picks item `index` of the panel's drop-down (-1: types a
    // text that begins no item), or leaves it showing `choice`.
    void choose(kvarnol::Panel panel, int index);
    void choose(kvarnol::Panel panel, kvarnol::TypeChoice choice);
    // Scans the file at `path` in the panel, and returns when the model is idle.
    void scanPath(kvarnol::Panel panel, const std::string& path);
    // Runs `action` on the model and returns when the model is idle again.
    // `action` makes one call: after two, the model may be idle between
    // them, and this may return before the second ran.
    void act(const std::function<void(kvarnol::WindowModel&)>& action);
    // Returns when the latest view satisfies `condition`.
    void waitFor(const std::function<bool(const kvarnol::WindowView&)>& condition);
    // Off: a box stays up until the test closes it or stops the model.
    void closeBoxes(bool close);

    // What was shown, from the start or since forget().
    std::vector<kvarnol::WindowView> views() const;
    kvarnol::WindowView view() const; // the latest
    std::vector<std::string> statusTexts() const;
    std::vector<std::string> messages() const; // the message boxes' texts
    std::vector<std::string> errors() const;   // the error boxes' texts
    std::vector<int> typeSteps() const; // the upper drop-down's items as the retry tried them
    std::int64_t progressTexts() const;
    // When the status line first showed `text`, if it did.
    std::optional<std::chrono::steady_clock::time_point> whenShown(std::string_view text) const;
    // What changed from one view to the next, in words, in the order shown:
    //   "path Upper PATH", "size Upper 312 bajtů", "box Upper emptied",
    //   "line Upper TEXT", "button Upper on"/"off", "numbers Upper NOTE or
    //   HW 0261207436 SW ...", "checksums Upper STATE", "bytes TEXT",
    //   "verdict TEXT", "status TEXT", "type N", "message TEXT", "error TEXT".
    std::vector<std::string> events() const;
    // What was shown so far is left out from here on; the view it left is
    // what the next change is told against.
    void forget();

    kvarnol::WindowModel& model() { return *model_; }

private:
    struct Shown {
        kvarnol::WindowView view;
        std::chrono::steady_clock::time_point at;
    };

    void record();
    std::uint64_t viewsTaken() const;
    void waitUntilIdleAfter(std::uint64_t viewsBefore);
    std::vector<Shown> shown() const;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Shown> shown_;                    // guarded by mutex_
    kvarnol::WindowView before_;                  // guarded by mutex_: the view forget() left
    std::uint64_t viewsTaken_ = 0;                // guarded by mutex_
    std::optional<kvarnol::WindowView> latest_;   // guarded by mutex_
    bool closeBoxes_ = true;                      // guarded by mutex_
    std::unique_ptr<kvarnol::WindowModel> model_; // last: its thread records into the above
};

// "Upper" or "Lower", as the recorded events name the panels.
std::string panelName(kvarnol::Panel panel);

// What changed from `before` to `after`, in the words of ModelRecorder::events().
std::vector<std::string> eventsBetween(const kvarnol::WindowView& before,
                                       const kvarnol::WindowView& after);

inline constexpr int Edc = 0;
inline constexpr int Me7 = 1;
inline constexpr int Siemens = 2;
inline constexpr int Marelli = 3;
