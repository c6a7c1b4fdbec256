// The instant goal replay: the replay button after a goal shows the build-up again from the side
// of the pitch, and the match it interrupted goes on exactly as it would have without it.
#include "engine/core/engine.h"
#include "engine/store/settings_store.h"
#include "foundation/settings_keys.h"
#include "match/goal_replay.h"
#include "match/main_script.h"
#include "match/match_runner.h"
#include "match/replay_file.h"
#include "match/replay_recorder.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

using namespace bp;

namespace {

namespace fs = std::filesystem;

struct Watched {
    int code = -1;
    nlohmann::json summary;
    std::string replay, err;
    long shown = 0;                 // frames the goal replay stood in for
    size_t ringBytes = 0;
    std::set<float> ballZShown;     // the ball where the replay drew it
    bool cameraMoved = false;       // the replay's camera, somewhere no game camera stands
    float lookAtBall = 1.f, upright = 1.f;  // the least of each over the frames shown
};

// A CPU match with replays on whose player taps the replay button at the first goal; `watch`
// gives the engine its goal replay, `skipAfter` skips it after that many frames.
Watched play(bool watch, long skipAfter = -1) {
    fs::path dir = fs::temp_directory_path() / ("bp_goal_replay_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "tap.txt") << "0 await replayButton\n0 tap replayButton\n";

    ScratchGame g;
    EXPECT_TRUE(g.ok());
    // A player who has started the game before and turned replays on.
    g.engine().store->setInt(keys::firstStartStatus, 1);
    g.engine().store->setInt(keys::replaysToggleStatus, 1);
    std::optional<GoalReplay> goal;
    Watched r;
    if (watch) {
        goal.emplace(g.engine());
        if (skipAfter >= 0) goal->skipPressed = [&] { return goal->framesShown() >= skipAfter; };
        g.engine().render = [&] {
            if (!goal->watching()) return;
            Object* ball = g.engine().scene().find("MainObj")->get<MainScript>()->_Top;
            r.ballZShown.insert(ball->position().z);
            if (Object* cam = g.engine().scene().find("Main Camera"); cam && cam->position().x > 13.f) {
                r.cameraMoved = true;
                // Looking at the ball, the right way up.
                r.lookAtBall = std::min(r.lookAtBall, glm::dot(cam->forward(), glm::normalize(ball->position() - cam->position())));
                r.upright = std::min(r.upright, cam->up().y);
            }
        };
    }
    MatchOptions o;
    o.mode = "cpu";
    o.seed = 3;
    o.untilEnd = true;
    o.summary = true;
    o.inputsFile = (dir / "tap.txt").string();
    o.goalReplay = goal ? &*goal : nullptr;
    std::ostringstream out, err;
    r.code = runHeadlessMatch(g.engine(), o, out, err);
    r.err = err.str();
    if (!out.str().empty()) {
        r.summary = nlohmann::json::parse(out.str());
        r.summary.erase("wallSeconds");
    }
    r.replay = finishedMatchReplay(g.engine());
    if (goal) r.shown = goal->framesShown(), r.ringBytes = goal->bufferBytes();
    g.engine().render = nullptr;
    fs::remove_all(dir);
    return r;
}

}  // namespace

TEST(GoalReplay, AWatchedReplayLeavesTheMatchAsItWouldHaveBeen) {
    Watched without = play(false);
    Watched watched = play(true);
    ASSERT_EQ(without.code, 0) << without.err;
    ASSERT_EQ(watched.code, 0) << watched.err;
    ASSERT_GE(without.summary["goals"].size(), 1u);

    // The build-up and the slowed goal: well over the seconds shown at full speed.
    EXPECT_GT(watched.shown, long(GoalReplay::kBefore * 60));
    EXPECT_GT(watched.ballZShown.size(), 30u) << "the ball moves in the replay";
    EXPECT_TRUE(watched.cameraMoved) << "the replay is seen from the side of the pitch";
    EXPECT_GT(watched.lookAtBall, 0.98f);
    EXPECT_GT(watched.upright, 0.8f);
    EXPECT_LT(watched.ringBytes, 400u * 1024u);
    RecordProperty("ringBytes", std::to_string(watched.ringBytes));
    EXPECT_EQ(watched.summary, without.summary);

    // The replay file of the watched match plays the same match again, without anyone watching.
    ReplayFile f;
    std::string why;
    ASSERT_TRUE(decodeReplay(watched.replay, f, why)) << why;
    ScratchGame again;
    MatchOptions o;
    o.replay = &f;
    o.summary = true;
    std::ostringstream out, err;
    ASSERT_EQ(runHeadlessMatch(again.engine(), o, out, err), 0) << err.str();
    auto j = nlohmann::json::parse(out.str());
    j.erase("wallSeconds");
    EXPECT_EQ(j, without.summary);
}

TEST(GoalReplay, ATapSkipsItAndTheMatchGoesOn) {
    Watched without = play(false);
    Watched skipped = play(true, 20);
    ASSERT_EQ(skipped.code, 0) << skipped.err;
    EXPECT_EQ(skipped.shown, 20);
    EXPECT_EQ(skipped.summary, without.summary);
}
