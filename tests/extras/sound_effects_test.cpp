// The sound players through the real engine, audio sources and the recording backend: stacking,
// the jump and ball-contact rate limits, and the bobbing crowds.
#include "engine/audio/audio_source.h"
#include "engine/audio/recording_backend.h"
#include "engine/core/engine.h"
#include "engine/random/random.h"
#include "extras/crowd_control.h"
#include "extras/effect_controller.h"
#include "extras/effect_controller_ball.h"
#include "match/main_script.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace bp;

namespace {

struct SoundFixture : ::testing::Test {
    RecordingBackend rec;  // outlives the engine, whose sources talk to it as they go
    Engine e;
    MainScript match;  // only its attacking flags are read
    effectController* fx = nullptr;
    effectControllerBall* ball = nullptr;

    void SetUp() override {
        e.audio = &rec;
        Object& s = e.scene().create("effectSource");
        s.setTag("effectSource");
        s.add<AudioSource>();
        fx = &s.add<effectController>();
        fx->m = &match;
        Object& b = e.scene().create("effectSourceBall");
        b.setTag("effectSourceBall");
        b.add<AudioSource>();
        ball = &b.add<effectControllerBall>();
        ball->m = &match;
        e.runFrames(1);
    }

    // Calls `play` every frame for `seconds` and returns the times at which `clip` was heard.
    std::vector<double> hammer(const std::function<void()>& play, std::string_view clip, double seconds) {
        std::vector<double> at;
        int seen = rec.playCount(clip);
        double end = e.clock().time() + seconds;
        while (e.clock().time() < end) {
            play();
            if (rec.playCount(clip) > seen) at.push_back(e.clock().time());
            seen = rec.playCount(clip);
            e.runFrame(1.0 / 60.0);
        }
        return at;
    }
};

TEST_F(SoundFixture, StackedClipsSoundTogetherAsLoudnessAsks) {
    struct Case {
        std::function<void()> op;
        std::string clip;
        int atOnce;
    };
    std::vector<Case> cases = {
        {[&] { fx->coin_spending(); }, "coin_spend", 9},
        {[&] { fx->playPopInst(); }, "pop_spawn", 3},
        {[&] { fx->playPopTake(); }, "pop_take", 3},
        {[&] { fx->playMultiClick(); }, "multi_click", 3},
        {[&] { fx->PlaymacSonu(); }, "whistle_final", 2},
        {[&] { fx->PlayhakemDudukKisa(); }, "whistle_short", 1},
        {[&] { ball->PlayTopDirek(); ball->PlayTopDirek(); }, "crossbar_1", 2},  // the ball calls it twice
        {[&] { ball->PlayBasket(); }, "net", 1},
    };
    for (auto& c : cases) {
        c.op();
        EXPECT_EQ(rec.maxConcurrent(c.clip), c.atOnce) << c.clip;
        EXPECT_EQ(rec.playCount(c.clip), c.atOnce) << c.clip;
    }
}

TEST_F(SoundFixture, PunchPlaysOneDrawnClipThreeTimes) {
    rng().seed(7);
    std::set<std::string> heard;
    for (int i = 0; i < 40; ++i) {
        rec.clearLog();
        fx->playPunch();
        ASSERT_EQ(rec.log().size(), 3u);
        EXPECT_EQ(rec.log()[0].clip, rec.log()[1].clip);
        EXPECT_EQ(rec.log()[1].clip, rec.log()[2].clip);
        heard.insert(rec.log()[0].clip);
    }
    EXPECT_EQ(heard, (std::set<std::string>{"punch_1", "punch_2", "punch_3", "punch_4"}));
}

TEST_F(SoundFixture, TwoKicksInOneMomentMakeOneJumpButTwoSwooshes) {
    fx->PlayJump();
    fx->playJumpUp();
    fx->PlayJump();
    fx->playJumpUp();
    EXPECT_EQ(rec.playCount("jump"), 1);
    EXPECT_EQ(rec.playCount("swoosh"), 2);
    e.runFrame(1.0 / 60.0);  // the 0.01 s block is over by the next frame
    fx->PlayJump();
    EXPECT_EQ(rec.playCount("jump"), 2);
}

TEST_F(SoundFixture, BallContactSoundsRepeatEveryFifteenHundredthsInAMatchAndOnceASecondInTheMenu) {
    struct Case {
        bool matchRunning;
        double gap;
    };
    for (Case c : {Case{true, 0.15}, Case{false, 1.0}}) {
        match.blueAttacking = c.matchRunning;
        e.runFrames(70);  // let any earlier block run out
        for (auto [op, clip] : {std::pair<std::function<void()>, const char*>{[&] { ball->BallKickSound(); }, "kick"},
                                {[&] { ball->PlayTopYereCarpma(); }, "ground_bounce"}}) {
            auto at = hammer(op, clip, 3.0);
            ASSERT_GE(at.size(), 3u) << clip;
            for (size_t i = 1; i < at.size(); ++i) {
                double d = at[i] - at[i - 1];
                EXPECT_GE(d, c.gap - 1e-9) << clip;
                EXPECT_LE(d, c.gap + 1.0 / 60.0 + 1e-9) << clip;  // free again in the first frame after the wait
            }
        }
    }
}

TEST_F(SoundFixture, DisabledSourcesStaySilentButTheOperationsStillRun) {
    fx->object()->get<AudioSource>()->setEnabled(false);
    ball->object()->get<AudioSource>()->setEnabled(false);
    fx->PlayJump();
    ball->BallKickSound();
    EXPECT_EQ(rec.playCount("jump"), 0);
    EXPECT_EQ(rec.playCount("kick"), 0);
    EXPECT_FALSE(fx->isAvailableJump);      // the rate limit still ran
    EXPECT_FALSE(ball->isAvailableBall2);
}

struct CrowdFixture : ::testing::Test {
    Engine e;
    crowdControl* crowd = nullptr;
    Object *blue = nullptr, *red = nullptr;
    void SetUp() override {
        Object& host = e.scene().create("PluginDeposu");
        blue = &e.scene().create("crowd1");
        red = &e.scene().create("crowd2");
        blue->setLocalPosition({-7.6f, -12.22f, 14.9f});
        red->setLocalPosition({-30.83f, -12.22f, 14.9f});
        crowd = &host.add<crowdControl>();
        crowd->crowd1 = blue;
        crowd->crowd2 = red;
        crowd->crowd1_1 = &e.scene().create("crowd1_1");
        crowd->crowd2_1 = &e.scene().create("crowd2_1");
    }
    // Times at which the stand reaches the low end of its bob (y -12.32).
    std::vector<double> lows(Object* stand, double seconds) {
        std::vector<double> at;
        bool wasLow = false;
        double end = e.clock().time() + seconds;
        while (e.clock().time() < end) {
            e.runFrame(1.0 / 60.0);
            bool low = stand->localPosition().y < -12.319f;
            if (low && !wasLow) at.push_back(e.clock().time());
            wasLow = low;
        }
        return at;
    }
};

TEST_F(CrowdFixture, StandsBobAndAGoalSpeedTakesEffectFromTheNextBob) {
    auto normal = lows(blue, 5.0);
    ASSERT_GE(normal.size(), 3u);
    for (size_t i = 1; i < normal.size(); ++i) EXPECT_NEAR(normal[i] - normal[i - 1], 1.2, 0.05);
    EXPECT_GT(red->localPosition().y, -12.33f);
    EXPECT_LT(red->localPosition().y, -12.21f);

    crowd->blueCrowdSpeed = 0.085f;
    auto fast = lows(blue, 3.0);
    ASSERT_GE(fast.size(), 6u);
    // The bob under way finishes at the old speed; then a full bob takes 0.17 s, about 7 times
    // faster (each half-wait ends on a whole frame at 60 frames a second, so up to 0.2 s).
    EXPECT_GT(fast[1] - fast[0], 0.6);
    for (size_t i = 2; i < fast.size(); ++i) EXPECT_NEAR(fast[i] - fast[i - 1], 0.17, 0.05);
    auto redLows = lows(red, 3.0);
    ASSERT_GE(redLows.size(), 2u);
    EXPECT_NEAR(redLows[1] - redLows[0], 1.2, 0.05);  // the other side keeps its pace
}

}  // namespace
