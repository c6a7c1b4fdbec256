/*
 * Advances time per frame and returns the fixed steps owed; each endFixedStep() pays one off.
 */
#include "engine/time/clock.h"

#include <algorithm>
#include <cmath>

namespace bp {

int Clock::beginFrame(double realDt) {
    ++frame_;
    realDt = std::max(0.0, realDt);
    unscaledDelta_ = realDt;
    unscaledTime_ += realDt;
    deltaTime_ = std::min(realDt, kMaxFrameTime) * timeScale_;
    time_ += deltaTime_;
    double owed = (time_ - fixedTime_) / kFixedStep;
    // The small addend keeps 0.9999999999 from flooring to no step.
    return owed <= 0 ? 0 : int(std::floor(owed + 1e-7));
}

void Clock::beginFixedStep() { inFixed_ = true; }

void Clock::endFixedStep() {
    inFixed_ = false;
    ++fixedSteps_;
    // Multiplying the count avoids accumulated rounding.
    fixedTime_ = double(fixedSteps_) * kFixedStep;
}

}  // namespace bp
