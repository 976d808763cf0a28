#pragma once

#include "engine/FileLayer.h"
#include "search/SearchState.h"
#include "search/WindowView.h"

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>

namespace kvarnol {

// What the scan of a panel's file needs of the model it runs in: the files
// and the search state, how often to tell progress and how long "hotovo"
// stays, the ways to tell the window, and the comparison of the two
// panels' files once both are read.
class ScanHost {
public:
    virtual FileSystem& files() = 0;
    virtual SearchState& state() = 0;
    virtual std::chrono::milliseconds progressInterval() const = 0;
    virtual std::chrono::milliseconds pauseAfterDone() const = 0;
    // Changes the view and tells the window.
    virtual void showChange(const std::function<void(WindowView&)>& change) = 0;
    virtual void showStatus(std::string text) = 0;
    virtual void showMessageAndWait(const std::string& text, std::stop_token stop) = 0;
    virtual void pause(std::chrono::milliseconds duration, std::stop_token stop) = 0;
    virtual void comparePanels(std::stop_token stop) = 0;

protected:
    ~ScanHost() = default;
};

} // namespace kvarnol
