// Timed routines against the frame order: scaled and real waits, frames, stops, activation.
#include "engine/core/engine.h"

#include <gtest/gtest.h>

using namespace bp;

namespace {

// A component whose routines write what they do into one shared log, so a test can read the order
// of resumes and updates from neighbouring entries. Each routine runs on the engine's frames once
// handed to startRoutine.
struct Host : BehaviourOf<Host> {
    std::vector<std::string> log;
    std::vector<double> stamps;

    Routine waitScaled(double s) {
        log.push_back("begin");
        co_await WaitForSeconds(s);
        // The clock's scaled time at the resume, kept so that a test can bound how late the wait
        // ended.
        stamps.push_back(engine().clock().time());
        log.push_back("after");
    }
    Routine frames() {
        log.push_back("f" + std::to_string(engine().clock().frameCount()));
        co_await NextFrame{};
        log.push_back("f" + std::to_string(engine().clock().frameCount()));
        // Awaited in the middle of a frame, this resumes at the end of that same frame; the second
        // one, awaited at a frame's end, waits for the end of the next.
        co_await EndOfFrame{};
        log.push_back("eof" + std::to_string(engine().clock().frameCount()));
        co_await EndOfFrame{};
        log.push_back("eof" + std::to_string(engine().clock().frameCount()));
    }
    Routine inner() {
        co_await WaitForSeconds(0.1);
        log.push_back("inner");
    }
    Routine outer() {
        co_await inner();
        log.push_back("outer");
    }
    // The tag is taken by value because the coroutine keeps its own copy of it: a reference to the
    // caller's temporary string would dangle by the first resume.
    Routine forever(std::string tag) {
        for (;;) {
            co_await NextFrame{};
            log.push_back(tag);
        }
    }
    Routine throws() {
        // The wait puts the throw in a later frame, so it comes out of a resume and not out of
        // startRoutine.
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }
    // Marks the place of the updates within each frame, against which the resumes are judged.
    void update() override { log.push_back("update"); }
};

// The members are initialised in the order they stand, and each needs the one before: the engine,
// an object in its scene, the host on that object. The scene wakes once the host is there.
struct Fixture {
    Engine e;
    Object& o = e.scene().create("host");
    Host& h = o.add<Host>();
    Fixture() { e.scene().awake(); }
};

}  // namespace

TEST(Routines, ScaledWaitResumesInTheFirstFrameThatReachesIt) {
    struct Case { double scale; double wait; double expectAt; };
    // At 60 frames a second: 0.3 s of scaled time is reached in frame 18 at scale 1, frame 24 at 0.75.
    for (Case c : {Case{1.0, 0.3, 0.3}, Case{0.75, 0.3, 0.3}}) {
        // A fresh engine for each case starts the clock at zero, so the stamp can be compared with
        // the wait itself.
        Fixture f;
        f.e.clock().setTimeScale(c.scale);
        f.h.startRoutine("w", f.h.waitScaled(c.wait));
        ASSERT_EQ(f.h.log, std::vector<std::string>{"begin"}) << "runs at once up to its first wait";
        int frames = 0;
        // The cap turns a wait that never ends into a failed check instead of a hang.
        while (f.h.stamps.empty() && frames < 100) { f.e.runFrame(1.0 / 60); ++frames; }
        ASSERT_EQ(f.h.stamps.size(), 1u);
        EXPECT_GE(f.h.stamps[0], c.expectAt - 1e-9);
        // Less than one scaled frame late: at scale 0.75 a frame adds 0.0125 s, so the stamp lies
        // below 0.3125.
        EXPECT_LT(f.h.stamps[0], c.expectAt + (1.0 / 60) * c.scale);
        // The small subtraction keeps a rounding error just above a whole number, such as
        // 18.0000001, from being rounded up to 19.
        EXPECT_EQ(frames, int(std::ceil(c.wait / c.scale * 60 - 1e-6)));
        // The resume comes after the frame's updates.
        EXPECT_EQ(f.h.log[f.h.log.size() - 2], "update");
    }
}

TEST(Routines, TimeScaleZeroFreezesScaledWaitsButNotRealOnes) {
    Fixture f;
    f.e.clock().setTimeScale(0);
    f.h.startRoutine("w", f.h.waitScaled(0.3));
    // Two real seconds go by, far more than the 0.3 s wait, yet none of it counts: afterwards the
    // full 18 frames are still needed.
    f.e.runFrames(120);
    EXPECT_TRUE(f.h.stamps.empty());
    EXPECT_EQ(f.e.clock().fixedStepCount(), 0u) << "no fixed steps at time scale 0";
    f.e.clock().setTimeScale(1);
    f.e.runFrames(18);
    EXPECT_EQ(f.h.stamps.size(), 1u);

    Fixture g;
    g.e.clock().setTimeScale(0);
    // The host comes in as a parameter, which the coroutine copies; a capture would live in the
    // lambda object and not in the routine.
    auto real = [](Host* h) -> Routine {
        co_await WaitForSecondsRealtime(0.5);
        h->log.push_back("real");
    };
    g.h.startRoutine("r", real(&g.h));
    // Half a second is 30 frames; one more leaves room for rounding.
    g.e.runFrames(31);
    EXPECT_NE(std::find(g.h.log.begin(), g.h.log.end(), "real"), g.h.log.end());
}

TEST(Routines, NextFrameAndEndOfFrame) {
    Fixture f;
    f.e.runFrame(1.0 / 60);  // frame 1
    f.h.log.clear();
    f.h.startRoutine("f", f.h.frames());  // started between frames, at frame 1
    f.e.runFrame(1.0 / 60);               // frame 2
    f.e.runFrame(1.0 / 60);               // frame 3
    // "f1" is logged at the start, before frame 2 runs. Frame 2 gives its update, the NextFrame
    // resume and its end; frame 3 gives its update and its end.
    std::vector<std::string> want{"f1", "update", "f2", "eof2", "update", "eof3"};
    EXPECT_EQ(f.h.log, want);
}

TEST(Routines, AwaitingARoutineRunsItToTheEnd) {
    Fixture f;
    f.h.startRoutine("o", f.h.outer());
    // The inner wait of 0.1 s takes about 6 frames, so 10 are enough.
    f.e.runFrames(10);
    auto it = std::find(f.h.log.begin(), f.h.log.end(), "inner");
    ASSERT_NE(it, f.h.log.end());
    // No "update" stands between the two, so the outer routine goes on in the very frame in which
    // the inner one ends.
    EXPECT_EQ(*(it + 1), "outer");
    EXPECT_FALSE(f.h.isRoutineRunning("o"));
}

TEST(Routines, StopByNameEndsEveryInstance) {
    Fixture f;
    f.h.startRoutine("loop", f.h.forever("a"));
    f.h.startRoutine("loop", f.h.forever("b"));
    f.h.startRoutine("other", f.h.forever("c"));
    EXPECT_EQ(f.h.routineCount("loop"), 2);
    f.e.runFrame(1.0 / 60);
    f.h.stopRoutine("loop");
    // Drops what the loops logged in the frame before the stop, so the counts below cover the
    // three later frames alone.
    f.h.log.clear();
    f.e.runFrames(3);
    EXPECT_EQ(std::count(f.h.log.begin(), f.h.log.end(), "a"), 0);
    EXPECT_EQ(std::count(f.h.log.begin(), f.h.log.end(), "b"), 0);
    EXPECT_EQ(std::count(f.h.log.begin(), f.h.log.end(), "c"), 3);
    EXPECT_EQ(f.h.routineCount("loop"), 0);
}

TEST(Routines, ActivationRules) {
    Fixture f;
    f.h.startRoutine("loop", f.h.forever("x"));
    f.o.setActive(false);
    EXPECT_EQ(f.h.routineCount("loop"), 0) << "deactivation ends the routine";
    f.o.setActive(true);
    f.h.log.clear();
    f.e.runFrames(2);
    EXPECT_EQ(std::count(f.h.log.begin(), f.h.log.end(), "x"), 0) << "it does not come back";

    f.o.setActive(false);
    f.h.startRoutine("loop", f.h.forever("y"));
    EXPECT_EQ(f.h.routineCount("loop"), 0) << "none starts on an inactive object";

    // Deactivating a parent ends it too; destroying the object ends it at the end of the frame.
    Fixture g;
    Object& parent = g.e.scene().create("parent");
    g.o.setParent(&parent);
    g.h.startRoutine("loop", g.h.forever("z"));
    // The host's own object is not switched off itself; the change reaches its routines through
    // the parent.
    parent.setActive(false);
    EXPECT_EQ(g.h.routineCount("loop"), 0);
}

TEST(Routines, AnExceptionEndsOnlyThatRoutine) {
    Fixture f;
    // The failing routine is started first, so the other has to outlive an exception thrown by a
    // neighbour ahead of it.
    f.h.startRoutine("bad", f.h.throws());
    f.h.startRoutine("good", f.h.forever("ok"));
    f.e.runFrames(3);
    EXPECT_FALSE(f.h.isRoutineRunning("bad"));
    EXPECT_TRUE(f.h.isRoutineRunning("good"));
}

TEST(Routines, ARoutineThatStopsItselfRunsNoFurther) {
    Fixture f;
    auto selfStop = [](Host* h) -> Routine {
        co_await NextFrame{};
        // The stop comes from inside the running body, which carries on to its next co_await and
        // must not be resumed from there.
        h->stopRoutine("self");
        co_await NextFrame{};
        h->log.push_back("never");
    };
    f.h.startRoutine("self", selfStop(&f.h));
    f.e.runFrames(5);
    EXPECT_EQ(std::count(f.h.log.begin(), f.h.log.end(), "never"), 0);
    // The engine's list is empty as well, so the stopped routine is not merely left waiting.
    EXPECT_EQ(f.e.routines().size(), 0u);
}
