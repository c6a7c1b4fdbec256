// The player's kick press on the real bodies: where the jump goes by role and place, mashing
// blocking it, the 0.1 s cooldown, and the leg's wind-up and return.
#include "main_script_fixture.h"

#include "engine/physics_scene/components.h"

#include <glm/gtc/quaternion.hpp>

namespace bp::testing {
namespace {

RigidBody* body(Object* o) { return o->get<RigidBody>(); }

// Puts the ball, frozen, where a case wants it: the jump only reads where it is.
void parkBall(GameScene& g, glm::vec3 at) {
    auto* rb = body(g.ball());
    rb->setKinematic(true);
    rb->setPosition(at);
}

// Stands `pc` at z, leaning `lean` degrees about x, on the ground.
void standAt(GameScene& g, PlayerController2* pc, float z) {
    pc->resetPlayerPhysicsValues();
    pc->r->setPosition({0.f, 0.36f, z});
    g.seconds(0.8);
    ASSERT_TRUE(pc->leftLegOnGround || pc->rightLegOnGround);
}

float zSpeedAfterPress(GameScene& g, PlayerController2* pc, float lean) {
    pc->r->setRotation(glm::angleAxis(glm::radians(lean), glm::vec3(1, 0, 0)));
    pc->KickHold();
    g.frames(3);
    return pc->r->velocity().z;
}

TEST(PlayerJump, KeepersLeaveTheirGoalAndRetreatWhenTheBallIsBehind) {
    struct Case {
        const char* player;
        float z, lean, ballZ;
        int direction;  // sign of the along-pitch speed the press gives
    } cases[] = {
        {"BluePlayer1", -9.6f, 0.f, 0.f, +1},     // deep in his goal: always out, even upright
        {"RedPlayer1", 9.4f, 0.f, 0.f, -1},
        {"BluePlayer2", -9.3f, 0.f, 0.f, +1},     // a striker caught in his own goal too
        {"BluePlayer1", -6.f, 20.f, 0.f, +1},     // leaning forward, ball ahead: forward
        {"BluePlayer1", -6.f, 20.f, -8.f, -1},    // ball behind him: back to goal whatever his lean
        {"RedPlayer1", 6.f, -20.f, 8.f, +1},      // red: the mirror image
        {"BluePlayer2", -3.f, 20.f, 0.f, +1},     // a leaning striker hops the way he leans
        {"BluePlayer2", -3.f, -20.f, 0.f, -1},
    };
    for (const auto& c : cases) {
        GameScene g;
        parkBall(g, {0.23f, 0.37f, c.ballZ});
        auto* pc = g.player(c.player);
        standAt(g, pc, c.z);
        const float vz = zSpeedAfterPress(g, pc, c.lean);
        EXPECT_GT(vz * float(c.direction), 0.8f) << c.player << " at " << c.z << " leaning " << c.lean << ": " << vz;
        EXPECT_GT(pc->r->velocity().y, 2.f) << c.player << " did not jump";
    }
}

TEST(PlayerJump, TwoPressesWithinAQuarterSecondNearALowBallDoNotJump) {
    struct Case {
        float ballZ, ballY, gap;
        bool jumps;
    } cases[] = {
        {-1.f, 0.37f, 0.2f, false},  // mashing, low ball 2 ahead: no jump
        {-1.f, 0.37f, 0.4f, true},   // a pause of more than 0.25 s: jumps
        {3.f, 0.37f, 0.2f, true},    // ball 6 ahead: too far to block
        {-1.f, 3.f, 0.2f, true},     // ball in the air: no block
        {-5.f, 0.37f, 0.2f, true},   // ball behind: no block
    };
    for (const auto& c : cases) {
        GameScene g;
        parkBall(g, {0.23f, c.ballY, c.ballZ});
        auto* pc = g.player("BluePlayer2");
        standAt(g, pc, -3.f);
        // The first press as if in the air: it is only timed.
        pc->leftLegOnGround = pc->rightLegOnGround = false;
        pc->KickHold();
        pc->KickRelease();
        g.seconds(c.gap);
        ASSERT_TRUE(pc->leftLegOnGround || pc->rightLegOnGround);
        pc->KickHold();
        EXPECT_EQ(pc->isSpamming, c.gap <= 0.25f);
        g.frames(3);
        EXPECT_EQ(pc->r->velocity().y > 2.f, c.jumps)
            << "ball z " << c.ballZ << " y " << c.ballY << " gap " << c.gap << ": vy " << pc->r->velocity().y;
        EXPECT_TRUE(pc->jumpOnCD) << "the cooldown runs whether or not the jump was blocked";
    }
}

TEST(PlayerJump, PressesInTheCooldownNeitherJumpNorCountButStillWindTheLegUp) {
    GameScene g;
    parkBall(g, {0.23f, 0.37f, 4.f});
    auto* pc = g.player("BluePlayer2");
    standAt(g, pc, -3.f);
    pc->KickHold();
    EXPECT_TRUE(pc->jumpOnCD);
    const float first = pc->isSpammingTime1;
    pc->KickRelease();
    g.frames(3);  // 0.05 s: still cooling down
    ASSERT_TRUE(pc->jumpOnCD);
    pc->KickHold();
    EXPECT_FLOAT_EQ(pc->isSpammingTime1, first);
    EXPECT_FLOAT_EQ(pc->isSpammingTime2, 0.f);
    EXPECT_FALSE(pc->isSpamControlStarted);
    EXPECT_TRUE(pc->isShootingNow);
    EXPECT_TRUE(g.e().tweens().isRunning(pc->legShootTween1));
    g.seconds(0.1);
    EXPECT_FALSE(pc->jumpOnCD);
    pc->KickHold();  // now it counts (in the air, so no jump)
    EXPECT_TRUE(pc->isSpamControlStarted);
    EXPECT_GT(pc->isSpammingTime2, first);
}

TEST(PlayerKick, WindUpDrivesTheShooterLegsLimitsAndAnEarlyReleaseSendsItStraightBack) {
    GameScene g;
    parkBall(g, {0.23f, 0.37f, 4.f});
    auto* pc = g.player("RedPlayer2");
    standAt(g, pc, 3.f);
    ASSERT_EQ(pc->shooterLeg->name(), "RedPlayer2LowerLeg_Left_jnt");
    auto* joint = pc->shooterLeg->get<CharacterJoint>();
    pc->KickHold();
    g.seconds(0.5);
    EXPECT_FLOAT_EQ(joint->lowTwistLimit.limit, 98.f);
    EXPECT_FLOAT_EQ(joint->highTwistLimit.limit, 100.f);
    EXPECT_GT(joint->twistAngle(), 60.f) << "the boot follows its limits up";
    pc->KickRelease();
    EXPECT_FALSE(pc->isShootingNow);
    g.seconds(0.5);
    pc->KickHold();
    g.seconds(0.1);  // released before the wind-up ends
    pc->KickRelease();
    const float midway = joint->highTwistLimit.limit;
    EXPECT_GT(midway, 5.f);
    EXPECT_LT(midway, 100.f);
    g.seconds(0.4);
    EXPECT_FLOAT_EQ(joint->lowTwistLimit.limit, -5.f);
    EXPECT_FLOAT_EQ(joint->highTwistLimit.limit, 5.f);
}

}  // namespace
}  // namespace bp::testing
