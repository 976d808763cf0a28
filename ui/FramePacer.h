#pragma once

#include <chrono>
#include <functional>

// Tells when the next frame of a fast-changing control is due: no person
// sees more than one drawing per screen frame, and drawing more often only
// slows the work down.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto FrameInterval = std::chrono::milliseconds(16);

    explicit FramePacer(std::function<Clock::time_point()> now = Clock::now);

    bool due() const;
    void drawn(); // the control has just been drawn

private:
    std::function<Clock::time_point()> now_;
    Clock::time_point lastDrawn_{};
    bool everDrawn_ = false;
};
