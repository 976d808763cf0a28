#pragma once

#include "ControlUnitType.h"
#include "FailingFileSystem.h"
#include "Fixtures.h"
#include "TypeSelection.h"
#include "WindowModel.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The window's model as the window drives it: the user's actions in either
// panel, and every view the model showed, each taken the moment it changed
// (so no step is coalesced away), with its boxes closed as the user closes
// them. "hotovo" stays no time, and every progress is told.
class ModelFixture {
public:
    FailingFileSystem files;
    TempFolder folder;

    explicit ModelFixture(kvarnol::WindowModel::Settings settings = {.pauseAfterDone = {},
                                                                     .progressInterval = {}});

    // The user picks item `index` of the panel's drop-down (-1: types a
    // text that begins no item).
    void choose(kvarnol::Panel panel, int index);
    // Scans the file at `path` in the panel, and returns when the model is idle.
    void scanPath(kvarnol::Panel panel, const std::string& path);
    // Scans a file "ecu.bin" of these bytes.
    void scan(kvarnol::Panel panel, std::string_view bytes);
    void waitUntilIdle();

    // What was shown, from the start or since forget().
    std::vector<kvarnol::WindowView> views() const;
    kvarnol::WindowView view() const; // the latest
    std::vector<std::string> statusTexts() const;
    std::vector<std::string> messages() const; // the message boxes' texts
    std::vector<std::string> errors() const;   // the error boxes' texts
    std::vector<int> typeSteps() const; // the upper drop-down's items as the retry tried them
    std::int64_t progressTexts() const;
    // What was shown so far is left out from here on.
    void forget();

    kvarnol::WindowModel& model() { return *model_; }

private:
    void record();

    mutable std::mutex mutex_;
    std::condition_variable idle_;
    std::vector<kvarnol::WindowView> views_;      // guarded by mutex_
    std::uint64_t viewsTaken_ = 0;                // guarded by mutex_
    std::optional<kvarnol::WindowView> latest_;   // guarded by mutex_
    std::unique_ptr<kvarnol::WindowModel> model_; // last: its thread records into the above
};

inline constexpr int Edc = 0;
inline constexpr int Me7 = 1;
inline constexpr int Siemens = 2;
inline constexpr int Marelli = 3;
