#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace kvarnol::cli {

// A line on standard error that tells how far a batch has come, rewritten
// in place. It shows only on a terminal, and only once the batch has run
// long enough to want it.
class ProgressLine {
public:
    ProgressLine();
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // After each file: `done` files so far, the last of them `path`.
    void show(std::size_t done, const std::string& path);
    // Takes the line away, before anything else is written to the terminal.
    void clear();

private:
    using Clock = std::chrono::steady_clock;

    void draw(const std::string& text);

    bool terminal_;
    Clock::time_point start_;
    Clock::time_point drawn_;
    bool visible_ = false;
};

} // namespace kvarnol::cli
