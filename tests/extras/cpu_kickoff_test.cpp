// The CPU opponent's kick-off scripts and rhythm, watched on the real players: a hold shows as a
// new wind-up tween or a newly timed press, a release as a new return tween.
#include "../match/main_script_fixture.h"

#include "extras/player_ai.h"

#include <algorithm>
#include <vector>

namespace bp::testing {
namespace {

struct Presses {
    std::vector<double> holds, releases;
};

// Runs `seconds` and records, relative to `t0`, when `player` was pressed and let go.
Presses watch(GameScene& g, const char* player, double seconds, double t0) {
    auto* pc = g.player(player);
    Presses p;
    TweenId hold = pc->legShootTween1, release = pc->legReleaseTween1;
    float t1 = pc->isSpammingTime1, t2 = pc->isSpammingTime2;
    auto add = [&](double at) {
        if (p.holds.empty() || at - p.holds.back() > 1e-3) p.holds.push_back(at);
    };
    const double end = g.time() + seconds;
    while (g.time() < end) {
        g.frames(1);
        // A hold let go at the end of its own frame leaves only its timing behind.
        std::vector<double> timed;
        if (pc->isSpammingTime1 != t1) timed.push_back(pc->isSpammingTime1 - t0);
        if (pc->isSpammingTime2 != t2) timed.push_back(pc->isSpammingTime2 - t0);
        std::sort(timed.begin(), timed.end());
        for (double at : timed) add(at);
        if (pc->legShootTween1 != hold && pc->legShootTween1 != 0) add(g.time() - t0);
        if (pc->legReleaseTween1 != release && pc->legReleaseTween1 != 0) p.releases.push_back(g.time() - t0);
        hold = pc->legShootTween1;
        release = pc->legReleaseTween1;
        t1 = pc->isSpammingTime1;
        t2 = pc->isSpammingTime2;
    }
    return p;
}

struct Cpu {
    GameScene& g;
    Player_AI* ai;
    explicit Cpu(GameScene& gs) : g(gs), ai(gs.find("PluginDeposu")->get<Player_AI>()) {
        // No ball: nobody is near it, so only the scripts press.
        g.ball()->setActive(false);
        g.m->cpuMode = true;
        g.m->_1player = true;
    }
    double kickOff(bool red) {
        g.m->sira_Red = red;
        ai->resetVariables();
        ai->startRoutine("startDelay", ai->startDelay(10));
        return g.time();
    }
};

constexpr double kFrame = 1.0 / 60.0;

TEST(CpuKickOff, RedKickOffScriptThenFirstKickThenNormalMode) {
    GameScene g;
    Cpu cpu(g);
    const double t0 = cpu.kickOff(true);
    Presses p = watch(g, "RedPlayer2", 6.0, t0);
    ASSERT_GE(p.holds.size(), 3u);
    EXPECT_NEAR(p.holds[0], 2.2, 0.05);
    ASSERT_GE(p.releases.size(), 2u);
    EXPECT_GE(p.releases[0] - p.holds[0], -1e-4);
    EXPECT_LE(p.releases[0] - p.holds[0], kFrame + 1e-6) << "let go at the end of the frame";
    EXPECT_NEAR(p.holds[1], 2.7, 0.05);
    EXPECT_NEAR(p.holds[2], 3.7, 0.06) << "the first kick holds again";
    EXPECT_GE(p.releases[1] - p.holds[2], 0.1 - 0.02);
    EXPECT_LE(p.releases[1] - p.holds[2], 0.4 + 0.02);
    EXPECT_TRUE(cpu.ai->startWaitFlag) << "still in the kick-off phase at 6 s";
    g.seconds(0.3);
    EXPECT_FALSE(cpu.ai->startWaitFlag) << "normal mode from about 6.2 s";
    EXPECT_TRUE(g.logged("first kick HERE 2"));
    // Blue, the human's side, is never pressed.
    EXPECT_EQ(g.player("BluePlayer2")->legShootTween1, 0u);
}

TEST(CpuKickOff, BlueKickOffRedWaitsThreeSecondsKicksOnceAndPlaysOn) {
    GameScene g;
    Cpu cpu(g);
    const double t0 = cpu.kickOff(false);
    Presses p = watch(g, "RedPlayer1", 5.4, t0);
    ASSERT_EQ(p.holds.size(), 1u);
    EXPECT_NEAR(p.holds[0], 3.0, 0.05);
    ASSERT_EQ(p.releases.size(), 1u);
    EXPECT_GE(p.releases[0] - p.holds[0], 0.1 - 0.02);
    EXPECT_LE(p.releases[0] - p.holds[0], 0.4 + 0.02);
    EXPECT_TRUE(cpu.ai->startWaitFlag);
    g.seconds(0.2);
    EXPECT_FALSE(cpu.ai->startWaitFlag);
    EXPECT_TRUE(g.logged("first kick HERE 1"));
    // Normal mode: a regular cycle every 1.1 to 2.9 s.
    p = watch(g, "RedPlayer1", 6.0, t0);
    EXPECT_GE(p.holds.size(), 2u);
}

TEST(CpuKickOff, OnlinePlayerOnBlueSkipsTheBurst) {
    GameScene g([](SettingsStore& s) { s.setInt(keys::currentSide, 1); });
    Cpu cpu(g);
    g.store().setInt(keys::currentSide, 1);
    const double t0 = cpu.kickOff(true);
    Presses p = watch(g, "RedPlayer2", 3.0, t0);
    ASSERT_EQ(p.holds.size(), 1u) << "only the first kick, at 2.2 s";
    EXPECT_NEAR(p.holds[0], 2.2, 0.05);
}

TEST(CpuKickOff, AFirstRedTouchCancelsTheScriptAndKicksAQuarterSecondLater) {
    GameScene g;
    Cpu cpu(g);
    const double t0 = cpu.kickOff(true);
    g.seconds(1.0);
    // What the ball does on a red player's first touch of a red kick-off.
    cpu.ai->stopRoutine("startDelay");
    cpu.ai->defence_FirstRedAttack();
    const double touch = g.time();
    Presses p = watch(g, "RedPlayer2", 2.6, touch);
    ASSERT_EQ(p.holds.size(), 1u) << "the script's burst is gone";
    EXPECT_GE(p.holds[0], 0.32 - 0.02);
    EXPECT_LE(p.holds[0], 0.42 + 0.02);
    EXPECT_TRUE(cpu.ai->startWaitFlag);
    g.seconds(0.4);
    EXPECT_FALSE(cpu.ai->startWaitFlag) << "normal mode 2.5 s after the first kick";
    EXPECT_TRUE(g.logged("defence_FirstRedAttack"));
    EXPECT_TRUE(g.logged("defence_FirstRedAttackNum"));
    (void)t0;
}

TEST(CpuRhythm, NothingIsPressedWithoutCpuModeAndGoalPausesHoldNothing) {
    GameScene g;
    Cpu cpu(g);
    cpu.kickOff(false);
    g.m->cpuMode = false;
    Presses p = watch(g, "RedPlayer2", 8.0, g.time());
    EXPECT_TRUE(p.holds.empty());
    EXPECT_TRUE(cpu.ai->startWaitFlag) << "a script ending without cpu mode leaves the lane idle";

    // In normal mode a goal pause lets the cycles run without holding.
    g.m->cpuMode = true;
    cpu.ai->startWaitFlag = false;
    cpu.ai->canJumpNow_ExternalFactor = false;
    p = watch(g, "RedPlayer2", 5.0, g.time());
    EXPECT_TRUE(p.holds.empty());
    EXPECT_FALSE(p.releases.empty()) << "the cycles still release";
    cpu.ai->canJumpNow_ExternalFactor = true;
    p = watch(g, "RedPlayer2", 5.0, g.time());
    EXPECT_FALSE(p.holds.empty());
}

TEST(CpuRhythm, NearMeansLevelInHeightAndSidewaysWhateverTheDistanceAlongThePitch) {
    GameScene g;
    auto* ai = g.find("PluginDeposu")->get<Player_AI>();
    g.frames(1);
    Object* ball = g.ball();
    ball->get<RigidBody>()->setKinematic(true);
    ball->get<RigidBody>()->setPosition({0.23f, 0.4f, 9.f});
    g.frames(1);
    EXPECT_TRUE(ai->isNear(g.find("BluePlayer1"))) << "16 along the pitch, level with him";
    ball->get<RigidBody>()->setPosition({0.23f, 7.f, -7.36f});
    g.frames(1);
    EXPECT_FALSE(ai->isNear(g.find("BluePlayer1"))) << "right above him but 6.6 higher";
}

}  // namespace
}  // namespace bp::testing
