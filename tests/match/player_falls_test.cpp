// The player's falls and recoveries on the real bodies: a knock-down, being kicked, the kick-off
// reset and freezing.
#include "main_script_fixture.h"

#include "engine/physics_scene/components.h"

namespace bp::testing {
namespace {

// The ball is made kinematic so that neither gravity nor a player's touch moves it. It stays where
// it is put for the whole case, and what the player does comes from the calls under test alone.
void parkBall(GameScene& g, glm::vec3 at) {
    auto* rb = g.ball()->get<RigidBody>();
    rb->setKinematic(true);
    rb->setPosition(at);
}

float leanBack(PlayerController2* pc) {
    // Degrees towards his own goal: blue's back is -z, red's +z.
    const glm::vec3 up = pc->object()->up();
    // Positive means tipped backwards, negative forwards, for either team. A blue player whose up
    // is (0, 0.866, -0.5) gives toward = 0.5 and atan2(0.5, 0.866) = 30 degrees; flat on his back
    // is 90.
    const float toward = pc->isBlue() ? -up.z : up.z;
    return glm::degrees(std::atan2(toward, up.y));
}

TEST(PlayerKnockDown, AHeadHitThrowsHimBackwardsAndTheButtonIsDeadForTwoSeconds) {
    for (const char* name : {"BluePlayer2", "RedPlayer1"}) {
        GameScene g;
        parkBall(g, {0.23f, 0.37f, 0.f});
        auto* pc = g.player(name);
        g.seconds(0.5);
        pc->yikilFunc();
        EXPECT_TRUE(pc->isStunnedKafaPunch);
        EXPECT_FALSE(pc->balanceToBalance);
        EXPECT_FLOAT_EQ(pc->maxAngular, 5.f);
        g.seconds(0.4);
        EXPECT_GT(leanBack(pc), 30.f) << name << " should be thrown backwards";

        g.seconds(0.6);  // a second head hit 1 s in does not restart the two seconds
        pc->yikilFunc();
        pc->KickHold();
        EXPECT_FALSE(pc->isShootingNow) << "no wind-up while down";
        EXPECT_FALSE(pc->jumpOnCD) << "no jump while down";
        pc->KickRelease();
        // This ends 2.05 s after the first hit but only 1.05 s after the second, so the flag could
        // not have cleared yet if the second hit had restarted the count.
        g.seconds(1.05);
        EXPECT_FALSE(pc->isStunnedKafaPunch) << name;
        EXPECT_TRUE(pc->balanceToBalance);
        EXPECT_FLOAT_EQ(pc->maxAngular, 1.85f) << "the cap stays looser than the 1.4 default";

        g.seconds(2.5);
        EXPECT_LT(std::abs(leanBack(pc)), 30.f) << name << " gets up again";
    }
}

TEST(PlayerKicked, AnOpponentsKickPushesHimBackAndPausesHisBalance) {
    GameScene g;
    parkBall(g, {0.23f, 0.37f, 0.f});
    auto* blue = g.player("BluePlayer2");
    auto* red = g.player("RedPlayer2");
    g.seconds(0.5);
    blue->shootSoundFuncChanger();
    red->shootSoundFuncChanger();
    EXPECT_FALSE(blue->kickSoundEnableFlag);
    EXPECT_FALSE(blue->balanceToBalance2);
    g.frames(2);
    EXPECT_LT(blue->r->velocity().z, -0.5f) << "blue reels towards -z";
    EXPECT_GT(red->r->velocity().z, 0.5f) << "red reels towards +z";
    // About 0.28 s after the kick the sound flag is back while balance is still off; 0.3 s later
    // balance is back too. The two pauses have different lengths, and these two checks fall on
    // either side of the gap.
    g.seconds(0.25);
    EXPECT_TRUE(blue->kickSoundEnableFlag);
    EXPECT_FALSE(blue->balanceToBalance2);
    g.seconds(0.3);
    EXPECT_TRUE(blue->balanceToBalance2);

    blue->shootFriendSoundFuncChanger();
    g.frames(2);
    EXPECT_GT(blue->r->velocity().z, 0.5f) << "a team-mate's kick pushes forwards";
}

TEST(PlayerReset, KickOffResetStandsHimStillAndClearsFallsAndMashingButKeepsAFreeze) {
    GameScene g;
    parkBall(g, {0.23f, 0.37f, 0.f});
    auto* pc = g.player("BluePlayer1");
    g.seconds(0.5);
    pc->yikilFunc();
    // With both feet marked off the ground the presses count as mashing without a jump. The assert
    // below proves there is mashing state for the reset to clear.
    pc->leftLegOnGround = pc->rightLegOnGround = false;
    pc->KickHold();
    pc->KickHold();
    g.seconds(0.3);
    ASSERT_TRUE(pc->isSpamControlStarted);
    pc->resetPlayerPhysicsValues();
    EXPECT_FALSE(pc->isStunnedKafaPunch);
    EXPECT_TRUE(pc->balanceToBalance);
    // The 5 was set by the knock-down, so the reset restores neither the default 1.4 nor the 1.85
    // that follows a finished fall.
    EXPECT_FLOAT_EQ(pc->maxAngular, 5.f) << "the reset keeps the current cap";
    EXPECT_EQ(pc->r->velocity(), glm::vec3(0.f));
    EXPECT_EQ(pc->r->angularVelocity(), glm::vec3(0.f));
    EXPECT_NEAR(pc->angleAboutX(), 0.f, 1e-3f);
    EXPECT_FALSE(pc->isSpamming);
    EXPECT_FALSE(pc->isSpamControlStarted);
    EXPECT_TRUE(pc->isSpammingTurn1);
    EXPECT_FALSE(pc->isSpammingTurn2);
    EXPECT_FLOAT_EQ(pc->isSpammingTime1, 0.f);
    EXPECT_FALSE(pc->balanceToBalance4);
    g.seconds(0.35);
    EXPECT_TRUE(pc->balanceToBalance4);
    EXPECT_FALSE(pc->isStunnedKafaPunch) << "the stopped knock-down never comes back";

    pc->freezePlayer();
    // A reset during a freeze must leave the bodies kinematic; only the unfreeze below hands them
    // back to the physics.
    pc->resetPlayerPhysicsValues();
    int bodies = 0;
    for (Object* part : pc->physicsParts_)
        if (auto* b = part->get<RigidBody>()) {
            EXPECT_TRUE(b->isKinematic) << part->name();
            ++bodies;
        }
    // Parts without a body of their own are skipped above, so this count keeps the loop from
    // passing with nothing checked.
    EXPECT_GE(bodies, 2) << "the torso and the kicking leg at least";
    pc->unfreezePlayer();
    for (Object* part : pc->physicsParts_) {
        if (auto* b = part->get<RigidBody>()) {
            EXPECT_FALSE(b->isKinematic) << part->name();
        }
    }
}

}  // namespace
}  // namespace bp::testing
