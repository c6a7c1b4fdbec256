// The ball's own rules through the real scene and physics: speed caps, the midfield minimum
// speed and when it stands aside, and the hanging, blinking kick-off ball.
#include "ball_world.h"

#include "engine/gfx/renderable.h"

#include <cmath>

using namespace bp;
using bp::testing::BallWorld;

namespace {

// Somewhere high over midfield, where a single step touches nothing.
constexpr glm::vec3 kHigh{0.23f, 30.f, 0.f};

}  // namespace

// The cap is 12.5 along the pitch in both directions and upwards, while downward speed is not
// limited. The ball starts above the cap and is read after a single step.
TEST(BallRules, SpeedCapsActFromTheNextStepOnAndLeaveAFallingBallAlone) {
    struct Case {
        const char* what;
        glm::vec3 v;
        glm::vec3 expect;  // after one step (gravity included)
    };
    // What gravity adds in one physics step of 0.02 s, about 0.196. It comes on top of the capped
    // speed: a ball thrown up at 20 is cut to 12.5 and ends the step near 12.3, and one falling at
    // 20 ends near 20.2.
    const float g = 9.81f * 0.02f;
    const Case cases[] = {
        {"struck towards red's goal", {0, 0, 20}, {0, -g, 12.5f}},
        {"struck towards blue's goal", {0, 0, -20}, {0, -g, -12.5f}},
        {"thrown upwards", {0, 20, 0}, {0, 12.5f - g, 0}},
        {"falling fast", {0, -20, 0}, {0, -20.f - g, 0}},
        {"within the caps", {0, 5, -8}, {0, 5 - g, -8}},
    };
    BallWorld w;
    for (const Case& c : cases) {
        w.putBall(kHigh, c.v);
        w.steps(1);
        glm::vec3 v = w.ballBody().velocity();
        EXPECT_NEAR(v.x, c.expect.x, 0.1f) << c.what;
        EXPECT_NEAR(v.y, c.expect.y, 0.15f) << c.what;
        EXPECT_NEAR(v.z, c.expect.z, 0.15f) << c.what;
    }
}

TEST(BallRules, MidfieldMinimumSpeedOnlyBetweenThePlayersOutsideThePenaltyAreas) {
    struct Case {
        const char* what;
        float z;
        float vz;
        float expectVz;  // after one step; nan = left alone
    };
    // The minimum is 5.5 and keeps the direction of travel: 1 becomes 5.5 and -2 becomes -5.5. A
    // speed of exactly 0 has no direction and is sent towards red, the positive side.
    const Case cases[] = {
        {"rolling slowly towards red", 0.5f, 1.f, 5.5f},
        {"rolling slowly towards blue", -0.5f, -2.f, -5.5f},
        {"dead still along the pitch goes towards red", 0.f, 0.f, 5.5f},
        {"inside red's penalty area", 5.f, 1.f, NAN},
        {"inside blue's penalty area", -4.6f, -1.f, NAN},
        {"already fast enough", 1.f, 7.f, NAN},
    };
    BallWorld w;
    w.startMatch();
    for (const Case& c : cases) {
        ballStart& b = w.bs();
        // Both flags must stand like this for the minimum to act at all, so they are set again
        // before each case.
        b.topYereCarpti = true;
        b.ilkVurus = false;
        w.putBall({0.23f, 6.f, c.z}, {0, 0, c.vz});
        w.steps(1);
        float vz = w.ballBody().velocity().z;
        // NAN marks the cases where the rule stands aside; there the speed is compared with the
        // one the ball was given, so 7 must stay about 7.
        if (std::isnan(c.expectVz)) EXPECT_NEAR(vz, c.vz, 0.2f) << c.what;
        else EXPECT_NEAR(vz, c.expectVz, 0.05f) << c.what;
    }
}

TEST(BallRules, MinimumSpeedWaitsForTheFirstBounceAndTouchAndPausesAfterALegTouch) {
    BallWorld w;
    w.startMatch();
    ballStart& b = w.bs();
    // Places the ball afresh at speed 1 and takes one step. The rule would lift it to 5.5, so a
    // limit of 2 tells clearly whether it acted, and time passed between calls does not matter.
    auto slowAfterStep = [&] {
        w.putBall({0.23f, 6.f, 0.5f}, {0, 0, 1.f});
        w.steps(1);
        return std::abs(w.ballBody().velocity().z) < 2.f;
    };
    // The conditions are broken one at a time, with the other left fulfilled, so each is shown to
    // hold the rule back by itself.
    b.topYereCarpti = false;
    b.ilkVurus = false;
    EXPECT_TRUE(slowAfterStep()) << "before the first ground contact";
    b.topYereCarpti = true;
    b.ilkVurus = true;
    EXPECT_TRUE(slowAfterStep()) << "before the first player touch";
    b.ilkVurus = false;
    b.ballMinZSyncFunc();  // what a right-leg touch does
    EXPECT_FALSE(b.ballMinZSync);
    EXPECT_TRUE(slowAfterStep()) << "just after a leg touch";
    // Slightly longer than the 0.2 s pause, so the check does not fall on its very end.
    w.e.runSeconds(0.25);
    EXPECT_TRUE(b.ballMinZSync);
    EXPECT_FALSE(slowAfterStep()) << "0.2 s after the leg touch the rule is back";
}

TEST(BallRules, MinimumSpeedLeavesABallBeyondAllFourPlayersAlone) {
    BallWorld w;
    w.startMatch();
    // Everybody crowds blue's half; the ball at midfield is then beyond all four of them.
    for (const char* p : {"BluePlayer1", "BluePlayer2", "RedPlayer1", "RedPlayer2"}) {
        w.pc(p).freezePlayer();
        Object& o = w.obj(p);
        glm::vec3 at = o.position();
        // Mirrors a player from red's half into blue's, half a unit further out so that he does
        // not land on a player standing at the mirrored spot: z 3 becomes -3.5. Everyone is then
        // below 0, and the ball at z 1 is beyond them all.
        o.setPosition({at.x, at.y, at.z < 0 ? at.z : -at.z - 0.5f});
    }
    ballStart& b = w.bs();
    b.topYereCarpti = true;
    b.ilkVurus = false;
    w.putBall({0.23f, 6.f, 1.f}, {0, 0, 1.f});
    w.steps(1);
    EXPECT_FALSE(b.ballCanMinZSync);
    EXPECT_NEAR(w.ballBody().velocity().z, 1.f, 0.2f);
}

TEST(BallRules, KickOffBallHangsBlinksAndFallsAfterOnePointOneTwoSeconds) {
    struct Case {
        const char* side;
        bool red;
        const char* striker;
        // Offset of the hanging ball from the striker along the pitch, towards the other side: +1
        // for blue and -1 for red.
        float dz;
    };
    for (const Case& c : {Case{"blue", false, "BluePlayer2", 1.f}, Case{"red", true, "RedPlayer2", -1.f}}) {
        BallWorld w;
        w.startMatch();
        ballStart& b = w.bs();
        // Set to the opposite of what a kick-off must leave, so the check after the drop begins
        // proves that the round start reset all three.
        b.ilkVurus = b.ilkCarpis = false;
        b.topYereCarpti = true;
        w.m().canGoal = true;
        if (c.red) w.m().nextRoundforRed();
        else w.m().nextRoundforBlue();

        // The drop begins once the short whistle's 0.1 s are over.
        while (!b.isRoutineRunning("startFading")) w.e.runFrame(1.0 / 60);
        const double t0 = w.now();
        const float strikerZ = w.obj(c.striker).position().z;
        EXPECT_TRUE(b.ilkVurus && b.ilkCarpis && !b.topYereCarpti) << c.side;
        EXPECT_FLOAT_EQ(w.ballBody().mass, b.ballStartMass) << c.side;

        auto* mr = w.ball().get<MeshRenderer>();
        ASSERT_NE(mr, nullptr);
        int blinks = 0;
        bool wasVisible = true;
        // Stays negative until the body stops being kinematic; until then the position is checked
        // on every frame, afterwards the ball may move.
        double releasedAt = -1;
        while (w.now() - t0 < 1.6) {
            w.e.runFrame(1.0 / 60);
            const double t = w.now() - t0;
            if (wasVisible && !mr->enabled()) ++blinks;
            wasVisible = mr->enabled();
            if (releasedAt < 0 && !w.ballBody().isKinematic) releasedAt = t;
            if (releasedAt < 0) {
                glm::vec3 p = w.ball().position();
                EXPECT_NEAR(p.x, 0.23f, 1e-3f) << c.side;
                EXPECT_NEAR(p.y, 5.85f, 1e-3f) << c.side << " hangs still at t=" << t;
                EXPECT_NEAR(p.z, strikerZ + c.dz, 1e-3f) << c.side;
            }
            // Visible for the first 0.16 s, then off and on every 0.16 s, visible at the end.
            const int slot = int(std::floor((t + 1e-6) / 0.16));
            // A frame can land exactly on a switch, as the 48th does at 0.8 s, five slots in.
            // Either state is right there, so it is not checked.
            const bool onABoundary = std::abs(t - std::round(t / 0.16) * 0.16) < 1e-5;
            if (t < 1.12 && !onABoundary) {
                EXPECT_EQ(mr->enabled(), slot % 2 == 0) << c.side << " at t=" << t;
            }
        }
        // The 1.12 s hold seven slots, 0 to 6, and the ball is hidden in 1, 3 and 5.
        EXPECT_EQ(blinks, 3) << c.side;
        EXPECT_TRUE(mr->enabled()) << c.side;
        EXPECT_GE(releasedAt, 1.12 - 1e-6) << c.side;
        // The release is seen at frame ends, so it may show up to one frame late: 1.12 s is 67.2
        // frames, which makes it the 68th.
        EXPECT_LT(releasedAt, 1.12 + 1.0 / 60 + 1e-6) << c.side;
        EXPECT_LT(w.ball().position().y, 5.6f) << c.side << " falls once released";
    }
}
