#include "FramePacer.h"

FramePacer::FramePacer(std::function<Clock::time_point()> now) : now_(std::move(now)) {}

bool FramePacer::due() const {
    return !everDrawn_ || now_() - lastDrawn_ >= FrameInterval;
}

void FramePacer::drawn() {
    lastDrawn_ = now_();
    everDrawn_ = true;
}
