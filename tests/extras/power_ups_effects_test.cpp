// Power-up effects and their cancellation, and pickups taken by the ball through the real
// trigger contact: who receives the effect, and what a pickup does without a last touch.
#include "tests/match/ball_world.h"

#include <glm/gtc/quaternion.hpp>

using namespace bp;
using bp::testing::BallWorld;

namespace {

// Side numbers as the power-up methods take them; each names the side whose players or goal
// change, not the side that took the pickup.
constexpr int kRed = 0, kBlue = 1;

// A world with the match already started, plus readers that reduce an effect to one value a side.
// Player1 is the keeper and Player2 the striker of each side.
struct FxWorld : BallWorld {
    FxWorld() { startMatch(); }
    const char* keeper(int team) { return team == kRed ? "RedPlayer1" : "BluePlayer1"; }
    const char* striker(int team) { return team == kRed ? "RedPlayer2" : "BluePlayer2"; }
    float head(const char* player) { return pc(player).physicsParts_.at(1)->localScale().x; }
    // An effect must reach both players alike: differing scales fail the test here, and the
    // keeper's value is returned.
    float heads(int team) {
        float a = head(keeper(team)), b = head(striker(team));
        EXPECT_FLOAT_EQ(a, b);
        return a;
    }
    bool frozen(int team) {
        bool a = pc(keeper(team)).r->isKinematic, b = pc(striker(team)).r->isKinematic;
        EXPECT_EQ(a, b);
        return a;
    }
    float ballScale() { return ball().localScale().x; }

    // A pickup of `kind` where the ball then flies through it.
    ObjectRef take(const char* kind, const char* lastHit) {
        Object* templ = s().findAny(kind);
        EXPECT_NE(templ, nullptr) << kind;
        const glm::vec3 at{0.2f, 4.f, 0.f};
        Object& p = s().instantiate(*templ, at, glm::angleAxis(glm::radians(90.f), glm::vec3(0, 0, 1)), kind);
        p.setActive(true);
        ObjectRef ref(&p);  // the pickup is destroyed once taken: keep a handle, not the object
        e.runFrame(1.0 / 60);
        // Set by hand after the frame above, so the test chooses who gets the effect instead of
        // relying on a real touch.
        pu().lastHit = lastHit;
        ballBody().setUseGravity(false);
        // The ball starts 1.5 short of the pickup and flies along z at 8 a second, so it reaches
        // the centre after about 0.19 s; without gravity it keeps to the pickup's height.
        putBall(at + glm::vec3(0.f, 0.f, -1.5f), {0.f, 0.f, 8.f});
        steps(15);
        ballBody().setUseGravity(true);
        return ref;
    }
};

}  // namespace

// Both head effects share one timer, whichever side they act on. Starting red's decrease stops
// blue's pending restore, so blue keeps 2.5 until fullReset puts it back to 1.
TEST(PowerUpEffects, HeadsOfTheOtherSideStayChangedWhenTheirTimerIsStopped) {
    FxWorld w;
    powerUps_& u = w.pu();
    u.PlayerHeadIncrease(kBlue);
    EXPECT_FLOAT_EQ(w.heads(kBlue), 2.5f);
    w.e.runSeconds(4.0);
    u.PlayerHeadDecrease(kRed);
    EXPECT_FLOAT_EQ(w.heads(kRed), 0.5f);
    EXPECT_FLOAT_EQ(w.heads(kBlue), 2.5f);
    w.e.runSeconds(10.1);
    EXPECT_FLOAT_EQ(w.heads(kRed), 1.f) << "restored after 10 s";
    EXPECT_FLOAT_EQ(w.heads(kBlue), 2.5f) << "its restore never runs";
    u.fullReset();
    EXPECT_FLOAT_EQ(w.heads(kBlue), 1.f);
    EXPECT_TRUE(w.logged("fullReset"));
}

// The decrease works on the current value, not the resting one: the striker goes 7600, 8800, 4400
// and the keeper 8800, 11500, 5750. The restore then sets the resting values rather than undoing
// the halving, which would give 8800 and 11500.
TEST(PowerUpEffects, JumpDecreaseDuringAnIncreaseHalvesTheIncreasedValues) {
    FxWorld w;
    powerUps_& u = w.pu();
    u.PlayerJumpIncrease(kBlue);
    EXPECT_FLOAT_EQ(w.pc("BluePlayer2").ziplama_factor, 8800.f);
    EXPECT_FLOAT_EQ(w.pc("BluePlayer1").ziplama_factor, 11500.f);
    w.e.runSeconds(2.0);
    u.PlayerJumpDecrease(kBlue);
    EXPECT_FLOAT_EQ(w.pc("BluePlayer2").ziplama_factor, 4400.f);
    EXPECT_FLOAT_EQ(w.pc("BluePlayer1").ziplama_factor, 5750.f);
    // 9 s after the increase and 7 s after the decrease; a surviving first timer would have
    // restored the jump at 7.5 s.
    w.e.runSeconds(7.0);
    EXPECT_FLOAT_EQ(w.pc("BluePlayer2").ziplama_factor, 4400.f) << "7.5 s from the decrease, not the increase";
    w.e.runSeconds(0.6);
    EXPECT_FLOAT_EQ(w.pc("BluePlayer2").ziplama_factor, 7600.f);
    EXPECT_FLOAT_EQ(w.pc("BluePlayer1").ziplama_factor, 8800.f);
    EXPECT_FLOAT_EQ(w.pc("RedPlayer2").ziplama_factor, 7600.f);
}

// A second freeze stops the first one's timer; the players the first froze must still thaw, or a
// side frozen between the other side and the ball stops the match for good.
TEST(PowerUpEffects, ASecondFreezeTakesOverTheFirstOnesPlayers) {
    struct Case {
        int first, second;
    } cases[] = {{kBlue, kRed}, {kRed, kBlue}, {kBlue, kBlue}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "first " << c.first << ", second " << c.second);
        FxWorld w;
        powerUps_& u = w.pu();
        u.PlayerFreeze(c.first);
        EXPECT_TRUE(w.frozen(c.first));
        w.e.runSeconds(1.5);
        u.PlayerFreeze(c.second);
        // 3.5 s after the first freeze but only 2 s into the second, so both sides are still held;
        // 1.1 s more takes the second past its 3 s and frees them together.
        w.e.runSeconds(2.0);
        EXPECT_TRUE(w.frozen(c.first)) << "held on by the second freeze past its own 3 s";
        EXPECT_TRUE(w.frozen(c.second));
        w.e.runSeconds(1.1);
        EXPECT_FALSE(w.frozen(kBlue));
        EXPECT_FALSE(w.frozen(kRed));
    }
}

TEST(PowerUpEffects, TheResetThawsAFreezeInTheMiddle) {
    FxWorld w;
    powerUps_& u = w.pu();
    u.PlayerFreeze(kBlue);
    w.e.runSeconds(1.0);
    u.PlayerFreeze(kRed);
    u.fullReset();
    EXPECT_FALSE(w.frozen(kBlue));
    EXPECT_FALSE(w.frozen(kRed));
    u.PlayerFreeze(kRed);  // a fresh freeze after the reset holds only its own side
    w.e.runSeconds(3.1);
    EXPECT_FALSE(w.frozen(kRed));
    EXPECT_FALSE(w.frozen(kBlue));
    EXPECT_TRUE(w.logged("fullReset"));
}

TEST(PowerUpEffects, BallSizeFamilyKeepsOneTimer) {
    FxWorld w;
    powerUps_& u = w.pu();
    u.ballBig();
    EXPECT_FLOAT_EQ(w.ballScale(), 17.f);
    w.e.runSeconds(2.0);
    // The small size replaces the big one outright, 17 to 5, and takes over the timer; 5.1 s later
    // the resting 9.144701 is back.
    u.ballSmall();
    EXPECT_FLOAT_EQ(w.ballScale(), 5.f);
    w.e.runSeconds(5.1);
    EXPECT_FLOAT_EQ(w.ballScale(), 9.144701f);
    w.e.runSeconds(4.0);
    EXPECT_FLOAT_EQ(w.ballScale(), 9.144701f) << "the stopped big timer restores nothing later";
    u.ballBig();
    u.fullReset();
    EXPECT_FLOAT_EQ(w.ballScale(), 9.144701f);
}

TEST(PowerUpEffects, GoalSizeChangesTheOwnGoalAndComesBack) {
    struct Case {
        bool increase;
        int team;
        const char* goal;
        float scaleY, posY, wait;
    };
    for (const Case& c : {Case{true, kRed, "Kale_Red", 6.812943f, 4.35f, 5.f},
                          Case{false, kBlue, "Kale_Blue", 2.881067f, 1.83f, 7.5f}}) {
        FxWorld w;
        Object& g = w.obj(c.goal);
        const glm::vec3 rest = g.position();
        // Goals may be mirrored through a negative z scale. The sign is read before the effect,
        // and the effect must keep it.
        const float zSign = g.localScale().z < 0 ? -1.f : 1.f;
        if (c.increase) w.pu().PlayerBasketIncrease(c.team);
        else w.pu().PlayerBasketDecrease(c.team);
        // Only the height changes: for red the y scale goes from 5 to 6.812943 and the y position
        // from 3.18 to 4.35, while x and z scales stay.
        EXPECT_EQ(g.localScale(), glm::vec3(4.34f, c.scaleY, zSign * 4.705307f)) << c.goal;
        EXPECT_FLOAT_EQ(g.position().y, c.posY) << c.goal;
        EXPECT_FLOAT_EQ(g.position().z, rest.z) << c.goal;
        w.e.runSeconds(c.wait + 0.1);
        EXPECT_EQ(g.localScale(), glm::vec3(4.34f, 5.f, zSign * 4.705307f)) << c.goal;
        EXPECT_EQ(g.position(), glm::vec3(0.f, 3.18f, rest.z)) << c.goal;
    }
}

// Own and Opp in a kind are relative to the last toucher: with red last, an own freeze holds red
// and an opponent freeze holds blue. With an empty last hit the red and green kinds tested are
// used up without effect.
TEST(PowerUpEffects, ThePickupGoesToTheSideThatTouchedTheBallLast) {
    struct Case {
        const char* kind;
        const char* lastHit;
        bool ballBig;
        float blueHeads, redHeads;
        bool blueFrozen, redFrozen;
    };
    const Case cases[] = {
        {"GREENpowerupHeadOwnIncrease", "blue", false, 2.5f, 1.f, false, false},
        {"GREENpowerupHeadOwnIncrease", "red", false, 1.f, 2.5f, false, false},
        {"REDpowerupHeadOppIncrease", "blue", false, 1.f, 2.5f, false, false},
        {"GREENpowerupHeadOppDecrease", "red", false, 0.5f, 1.f, false, false},
        {"REDpowerupPlayerOwnFreeze", "red", false, 1.f, 1.f, false, true},
        {"GREENpowerupPlayerOppFreeze", "red", false, 1.f, 1.f, true, false},
        {"GREENpowerupHeadOwnIncrease", "", false, 1.f, 1.f, false, false},  // nobody touched it yet
        {"REDpowerupPlayerOwnFreeze", "", false, 1.f, 1.f, false, false},
        {"YELLOWpowerupballBiggerObj", "", true, 1.f, 1.f, false, false},   // yellow always works
    };
    for (const Case& c : cases) {
        FxWorld w;
        w.m().powerUps = true;
        // Taken before the pickup is made, so only the burst of this round is counted.
        const ObjectId before = w.lastId();
        ObjectRef pickup = w.take(c.kind, c.lastHit);
        const std::string what = std::string(c.kind) + " / last hit '" + c.lastHit + "'";
        EXPECT_FALSE(pickup) << what << ": taken pickups vanish";
        EXPECT_TRUE(w.logged("Ball triggered to powerup.")) << what;
        EXPECT_EQ(w.madeSince(before, "PowerUpTaken"), 1) << what << ": the burst";
        // 10 lies between the resting scale 9.144701 and the big one, 17, so it separates the two.
        EXPECT_EQ(w.ballScale() > 10.f, c.ballBig) << what;
        EXPECT_FLOAT_EQ(w.heads(kBlue), c.blueHeads) << what;
        EXPECT_FLOAT_EQ(w.heads(kRed), c.redHeads) << what;
        EXPECT_EQ(w.frozen(kBlue), c.blueFrozen) << what;
        EXPECT_EQ(w.frozen(kRed), c.redFrozen) << what;
    }
}

TEST(PowerUpEffects, PickupsIgnorePlayersAndEverythingWithTheOptionOff) {
    {
        FxWorld w;
        w.m().powerUps = false;
        ObjectRef pickup = w.take("YELLOWpowerupballBiggerObj", "blue");
        EXPECT_TRUE(pickup) << "option off: the ball passes through";
        EXPECT_FALSE(w.logged("Ball triggered to powerup."));
        EXPECT_FLOAT_EQ(w.ballScale(), 9.144701f);
    }
    {
        FxWorld w;
        w.m().powerUps = true;
        // The option is on here, so what keeps the pickup is who touches it: it appears at a
        // player's head, with the ball left alone.
        Object* head = w.obj("BluePlayer2").findChild("Head_jnt");
        ASSERT_NE(head, nullptr);
        Object& p = w.s().instantiate(*w.s().findAny("YELLOWpowerupballBiggerObj"), head->position(),
                                      glm::quat(1.f, 0.f, 0.f, 0.f), "YELLOWpowerupballBiggerObj");
        p.setActive(true);
        w.e.runSeconds(0.5);
        EXPECT_TRUE(ObjectRef(&p)) << "a player's head in the pickup takes nothing";
        EXPECT_FALSE(w.logged("Ball triggered to powerup."));
        EXPECT_FLOAT_EQ(w.ballScale(), 9.144701f);
    }
}
