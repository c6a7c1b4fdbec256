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
    // Freezes `victim` and presses his torso lightly against the lower `leg` of `kicker`, on the
    // side of the leg that `dz` points to along the pitch (the boot reaches forward of the shin).
    void pressOnto(const char* victim, const char* kicker, const char* leg, float dz) {
        Object& l = *obj(kicker).findChild(std::string(kicker) + "LowerLeg_" + leg + "_jnt");
        float front = -1e9f, back = 1e9f;
        for (auto* box : l.getAll<BoxCollider>()) {
            const glm::vec3 c = l.position() + l.rotation() * (box->center * l.lossyScale());
            const float half = 0.5f * std::abs(box->size.z * l.lossyScale().z);
            front = std::max(front, c.z + half);
            back = std::min(back, c.z - half);
        }
        Object& v = obj(victim);
        pc(victim).freezePlayer();
        const BoxCollider& torso = *v.get<BoxCollider>();
        const float torsoHalf = 0.5f * torso.size.z;
        const glm::vec3 torsoOffset = colliderCentre(v) - v.position();
        const float z = dz > 0 ? front + torsoHalf - kPress : back - torsoHalf + kPress;
        const glm::vec3 legCentre = colliderCentre(l);
        const glm::vec3 at = glm::vec3(legCentre.x, legCentre.y, z) - torsoOffset;
        // A frozen body that is moved follows the move at the speed it implies: bring him in from
        // clear of the leg a few centimetres a step, the way a body walks into a kick.
        const glm::vec3 away(0.f, 0.f, dz > 0 ? 0.4f : -0.4f);
        v.setPosition(at + away);
        steps(2);
        for (int i = 1; i <= 8; ++i) {
            v.setPosition(at + away * (1.f - i / 8.f));
            steps(1);
        }
        steps(1);
    }
    static constexpr float kPress = 0.05f;
    // Takes a pressed victim away again, so the frozen body stops shoving the kicker.
    void liftOff(const char* victim) {
        Object& v = obj(victim);
        for (int i = 1; i <= 6; ++i) {
            v.setPosition(v.position() + glm::vec3(0.f, 0.05f, 0.f));
            steps(1);
        }
        v.setPosition(v.position() + glm::vec3(0.f, 3.f, 0.f));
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
    w.liftOff("RedPlayer2");
    EXPECT_EQ(w.smokes(before), 1);
    // The first hit lands somewhere in its press; the second press ends well inside 0.75 s of it.
    w.e.runSeconds(0.1);
    w.pressOnto("RedPlayer1", "BluePlayer1", "Right", 0.3f);  // elsewhere on the pitch
    w.liftOff("RedPlayer1");
    EXPECT_TRUE(w.pc("RedPlayer1").kickSoundEnableFlag);
    EXPECT_EQ(w.smokes(before), 1);
    w.e.runSeconds(0.6);
    EXPECT_TRUE(w.m().kickFlagEnable);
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
