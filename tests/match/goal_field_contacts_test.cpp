// The body-part contacts of the field: legs on the ground, the landing sound, and a kicking leg
// landing on an opponent or a team-mate, with the per-match rate limit, through real contacts.
#include "tests/match/ball_world.h"

using namespace bp;
using bp::testing::BallWorld;

namespace {

glm::vec3 colliderCentre(Object& o) {
    const Collider* c = o.get<Collider>();
    return o.position() + o.rotation() * ((c ? c->center : glm::vec3(0.f)) * o.lossyScale());
}

struct FieldWorld : BallWorld {
    FieldWorld() {
        startMatch();
        e.runSeconds(1.0);
        putBall({0.23f, 20.f, 0.f});  // out of everybody's way
        ballBody().setUseGravity(false);
    }
    // Freezes `victim` and puts his torso against the lower `leg` of `kicker`, `dz` along the pitch.
    void pressOnto(const char* victim, const char* kicker, const char* leg, float dz) {
        Object& l = *obj(kicker).findChild(std::string(kicker) + "LowerLeg_" + leg + "_jnt");
        const glm::vec3 target = colliderCentre(l);
        Object& v = obj(victim);
        pc(victim).freezePlayer();
        const glm::vec3 torsoOffset = colliderCentre(v) - v.position();
        v.setPosition(target - torsoOffset + glm::vec3(0.f, 0.f, dz));
        steps(2);
    }
    int smokes(ObjectId since) { return madeSince(since, "HitSmoke"); }
};

}  // namespace

TEST(FieldContacts, KickingLegsHitOpponentsAndTeamMatesAheadOnly) {
    enum class Hit { None, Opponent, TeamMate };
    struct Case {
        const char* what;
        const char* victim;
        const char* kicker;
        const char* leg;
        bool shooting;
        bool friendlyFire;
        float dz;
        Hit expect;
    };
    const Case cases[] = {
        {"blue striker's kick on the red striker", "RedPlayer2", "BluePlayer2", "Right", true, true, 0.3f, Hit::Opponent},
        {"red keeper's kick on the blue striker", "BluePlayer2", "RedPlayer1", "Left", true, true, -0.3f, Hit::Opponent},
        {"the leg of a player who is not kicking", "RedPlayer2", "BluePlayer2", "Right", false, true, 0.3f, Hit::None},
        {"team-mate standing ahead", "BluePlayer1", "BluePlayer2", "Right", true, true, 0.3f, Hit::TeamMate},
        {"red team-mate standing ahead", "RedPlayer2", "RedPlayer1", "Left", true, true, -0.3f, Hit::TeamMate},
        {"team-mate standing behind", "BluePlayer1", "BluePlayer2", "Right", true, true, -0.3f, Hit::None},
        {"team-mate without friendly fire", "BluePlayer1", "BluePlayer2", "Right", true, false, 0.3f, Hit::None},
    };
    for (const Case& c : cases) {
        FieldWorld w;
        w.pc(c.kicker).isShootingNow = c.shooting;
        w.pc(c.victim).FriendlyFireTekme = c.friendlyFire;
        const ObjectId before = w.lastId();
        const int punches = w.audio.playCount("punch_1") + w.audio.playCount("punch_2") +
                            w.audio.playCount("punch_3") + w.audio.playCount("punch_4");
        w.pressOnto(c.victim, c.kicker, c.leg, c.dz);
        PlayerController2& v = w.pc(c.victim);
        EXPECT_EQ(!v.kickSoundEnableFlag, c.expect == Hit::Opponent) << c.what;
        EXPECT_EQ(!w.m().kickFlagEnable, c.expect == Hit::Opponent) << c.what;
        EXPECT_EQ(w.smokes(before), c.expect == Hit::Opponent ? 1 : 0) << c.what;
        EXPECT_EQ(!v.kickFriendSoundEnableFlag, c.expect == Hit::TeamMate) << c.what;
        EXPECT_EQ(!w.m().kickFriendFlagEnable, c.expect == Hit::TeamMate) << c.what;
        const int after = w.audio.playCount("punch_1") + w.audio.playCount("punch_2") +
                          w.audio.playCount("punch_3") + w.audio.playCount("punch_4");
        EXPECT_EQ(after > punches, c.expect != Hit::None) << c.what;
    }
}

TEST(FieldContacts, TwoOpponentHitsWithinThreeQuartersOfASecondMakeOne) {
    FieldWorld w;
    w.pc("BluePlayer2").isShootingNow = true;
    w.pc("BluePlayer1").isShootingNow = true;
    const ObjectId before = w.lastId();
    w.pressOnto("RedPlayer2", "BluePlayer2", "Right", 0.3f);
    EXPECT_EQ(w.smokes(before), 1);
    w.e.runSeconds(0.3);
    w.pressOnto("RedPlayer1", "BluePlayer1", "Right", 0.3f);  // elsewhere on the pitch
    EXPECT_TRUE(w.pc("RedPlayer1").kickSoundEnableFlag);
    EXPECT_EQ(w.smokes(before), 1);
    w.e.runSeconds(0.6);
    EXPECT_TRUE(w.m().kickFlagEnable);
    w.pc("RedPlayer1").unfreezePlayer();
    w.steps(1);
    w.pressOnto("RedPlayer1", "BluePlayer1", "Right", 0.3f);
    EXPECT_FALSE(w.pc("RedPlayer1").kickSoundEnableFlag) << "the next one after 0.75 s counts";
    EXPECT_EQ(w.smokes(before), 2);
}

TEST(FieldContacts, LegsRecordTheGroundAndALandingAfterAJumpSoundsOnce) {
    FieldWorld w;
    PlayerController2& p = w.pc("RedPlayer1");
    EXPECT_TRUE(p.leftLegOnGround && p.rightLegOnGround) << "standing";
    p.freezePlayer();
    Object& o = w.obj("RedPlayer1");
    o.setPosition(o.position() + glm::vec3(0.f, 2.f, 0.f));
    w.steps(2);
    EXPECT_FALSE(p.leftLegOnGround || p.rightLegOnGround) << "lifted off";

    const int lands = w.audio.playCount("land");
    p.isOnGroundCertainlyFlag = true;  // what a jump leaves behind
    p.unfreezePlayer();
    w.e.runSeconds(1.5);
    EXPECT_TRUE(p.leftLegOnGround || p.rightLegOnGround) << "landed";
    EXPECT_FALSE(p.isOnGroundCertainlyFlag);
    EXPECT_EQ(w.audio.playCount("land"), lands + 1);
}
