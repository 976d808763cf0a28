#pragma once

// The scan of a panel's file, which the model runs on its thread. Not for
// the window.

#include "search/ScanHost.h"

#include "engine/Scan.h"

#include <chrono>
#include <optional>
#include <string_view>

namespace kvarnol {

// What a scan pass tells the window as it goes and keeps in the state: the
// progress, each marker found and each identification read.
class PanelScan : public ScanListener {
public:
    PanelScan(ScanHost& model, Panel panel, std::stop_token stop)
        : model_(model), state_(model.state()), panel_(panel), stop_(std::move(stop)) {}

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
    FileDetails firstPass(InputFile& file, KeptFile& read);
    AfterPass endOfPass();
    AfterPass upperPanelEndOfPass();
    AfterPass notFoundCheck();
    void reportNotFound();
    void reportNoControlUnit();
    void compareThePanelsFiles();
    void showDone();

    ScanHost& model_;
    SearchState& state_;
    Panel panel_;
    std::stop_token stop_;
    bool readingForDetailsOnly_ = false;
    std::optional<std::int64_t> progressNotShown_;
    std::chrono::steady_clock::time_point progressShown_{};
    unsigned progressSinceClock_ = 0;
};

} // namespace kvarnol
