// One owner of time: scaled and real time, the global time scale and the fixed step.
#pragma once
#include <cstdint>

namespace bp {

class Clock {
public:
    static constexpr double kFixedStep = 0.02;     // seconds of scaled time per physics step
    static constexpr double kMaxFrameTime = 1.0 / 3.0;  // a stall never owes more than this

    double time() const { return inFixed_ ? fixedTime_ : time_; }  // scaled
    double deltaTime() const { return inFixed_ ? kFixedStep : deltaTime_; }
    double unscaledTime() const { return unscaledTime_; }
    double unscaledDeltaTime() const { return unscaledDelta_; }
    double fixedTime() const { return fixedTime_; }
    double fixedDeltaTime() const { return kFixedStep; }
    uint64_t frameCount() const { return frame_; }
    uint64_t fixedStepCount() const { return fixedSteps_; }
    bool inFixedStep() const { return inFixed_; }
    // How far scaled time has gone past the last fixed step, as a share of one step (0 to 1):
    // where a frame drawn now lies between the last two physics steps.
    double stepFraction() const {
        const double f = (time_ - fixedTime_) / kFixedStep;
        return f < 0 ? 0 : f > 1 ? 1 : f;
    }

    double timeScale() const { return timeScale_; }
    void setTimeScale(double s) { timeScale_ = s < 0 ? 0 : s; }

    // Starts a frame of the given real duration; returns how many fixed steps it owes.
    int beginFrame(double realDt);
    void beginFixedStep();
    void endFixedStep();

private:
    double time_ = 0, deltaTime_ = 0, unscaledTime_ = 0, unscaledDelta_ = 0;
    double fixedTime_ = 0;
    double timeScale_ = 1;
    uint64_t frame_ = 0, fixedSteps_ = 0;
    bool inFixed_ = false;
};

}  // namespace bp
