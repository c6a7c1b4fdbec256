// The instant goal replay: with replays on, the last seconds of every body's pose (players and
// ball) are kept in a small ring; the replay button after a goal plays the build-up again from a
// camera on the side of the pitch, slowed around the goal, until it ends or a tap or the back key
// skips it. While it plays the match stands still as at a pause (no frame of the game runs), and
// every pose it showed is put back exactly as it was, so the match goes on where it would have.
#pragma once
#include "engine/core/object.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace bp {

class Engine;
class MainScript;

class GoalReplay {
public:
    static constexpr double kKeptSeconds = 6.0;   // of match time
    static constexpr double kSampleEvery = 1.0 / 30.0;
    static constexpr double kBefore = 5.0;        // seconds shown before the goal
    static constexpr double kAfter = 1.5;         // and after it
    static constexpr double kSlowAround = 0.8;    // seconds either side of the goal shown slowed
    static constexpr double kSlowRate = 0.35;
    static constexpr size_t kMaxBodies = 96;

    // Watches `engine`'s game scene after every frame (an end-of-frame hook); the frame loop asks
    // standIn() before running each frame.
    explicit GoalReplay(Engine& engine);
    ~GoalReplay();
    GoalReplay(const GoalReplay&) = delete;
    GoalReplay& operator=(const GoalReplay&) = delete;

    // True when this frame belongs to the replay (it was drawn, the game does not run).
    bool standIn(double realDt);
    // What the replay button does; starts at the next frame when a goal is in the ring.
    void requestWatch();
    // A tap or the back key while it plays.
    void skip();
    // For the window: polled once a replay frame, true for a tap or the back key since the last.
    std::function<bool()> skipPressed;

    bool watching() const { return watching_; }
    bool hasGoal() const;
    size_t bufferBytes() const;  // the ring's memory, whatever the match
    double shownTime() const { return shownAt_; }  // match time of the poses on the screen
    long framesShown() const { return framesShown_; }

private:
    struct Pose {
        glm::vec3 p;
        int16_t q[4];
    };
    struct Sample {
        double time = 0;
        size_t first = 0;  // into poses_
    };
    void afterFrame();
    void hookButton();
    void start();
    void show(double t);
    void reset();

    Engine& e_;
    std::shared_ptr<bool> alive_;
    const void* scene_ = nullptr;
    ObjectRef mainObj_;
    std::vector<ObjectRef> bodies_;
    std::vector<Sample> ring_;
    std::vector<Pose> poses_;
    size_t head_ = 0, count_ = 0, capacity_ = 0;
    double lastSample_ = -1e9;
    int lastScore_ = 0;
    double goalTime_ = -1;
    bool requested_ = false, watching_ = false, skip_ = false;
    double from_ = 0, to_ = 0, shownAt_ = 0;
    long framesShown_ = 0;
};

}  // namespace bp
