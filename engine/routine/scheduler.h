// Owns every started routine and resumes them at their place in the frame.
#pragma once
#include "engine/routine/routine.h"

#include <memory>
#include <string_view>
#include <vector>

namespace bp {

class Clock;

class RoutineScheduler {
public:
    explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
    ~RoutineScheduler();

    void start(Behaviour* owner, std::string name, Routine r);
    void stop(const Behaviour* owner, std::string_view name);
    void stopAll(const Behaviour* owner);
    // Ends every routine whose owner's object is no longer active in the hierarchy.
    void stopInactive();
    int count(const Behaviour* owner, std::string_view name) const;

    void resumeFrame();       // phase 4: time waits, next frame, until
    void resumeEndOfFrame();  // phase 8
    size_t size() const { return states_.size(); }

    const Clock& clock() const { return clock_; }
    uint64_t tick() const { return tick_; }

private:
    void resume(RoutineState& s);
    void finish(RoutineState& s);
    void compact();
    bool due(const RoutineState& s, bool endOfFrame) const;

    const Clock& clock_;
    std::vector<std::unique_ptr<RoutineState>> states_;
    uint64_t tick_ = 1;
    int resuming_ = 0;
};

}  // namespace bp
