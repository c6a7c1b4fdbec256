// The ball's contacts with players, through real contacts: a hard ball in the face knocks a
// player down, except on the first contact after a kick-off, after a bounce, or off his own last
// touch; and the first touch of a kick-off hands the CPU over from its kick-off script.
#include "ball_world.h"

#include "extras/player_ai.h"

using namespace bp;
using bp::testing::BallWorld;

namespace {

// Fires the ball along the pitch into the face of `player` and steps until something is touched.
void fireAtHead(BallWorld& w, const char* player, float speed) {
    Object* head = w.obj(player).findChild("Head_jnt");
    ASSERT_NE(head, nullptr);
    const bool blue = w.obj(player).name().rfind("Blue", 0) == 0;
    const float towards = blue ? -1.f : 1.f;  // from in front of him: blue faces +z, red -z
    // The head grows from the neck: aim a little above the middle of its collider, clear of the torso.
    const Collider* hc = head->get<Collider>();
    const glm::vec3 face = head->position() + head->rotation() * (hc->center * head->lossyScale()) +
                           glm::vec3(0.f, 0.15f, 0.f);
    ballStart& b = w.bs();
    w.ballBody().setUseGravity(false);
    w.putBall(face - glm::vec3(0.f, 0.f, towards * 1.2f), {0.f, 0.f, towards * speed});
    // Until it bounces off him.
    for (int i = 0; i < 30 && w.ballBody().velocity().z * towards > 0.f; ++i) w.steps(1);
    EXPECT_EQ(b.balllastHitTagName, w.obj(player).tag()) << "the ball reached " << player << "'s head first";
}

}  // namespace

TEST(BallContacts, HeadHitKnockDownRules) {
    struct Case {
        const char* what;
        const char* player;
        bool firstContact;    // nothing touched the ball since the kick-off
        const char* lastTag;  // what the ball touched before the head
        float speed;
        bool down;
    };
    const Case cases[] = {
        {"hard ball from an opponent", "RedPlayer1", false, "player1_2", 12.f, true},
        {"hard ball from a team-mate", "RedPlayer1", false, "player2_2", 12.f, true},
        {"hard ball at a blue striker", "BluePlayer2", false, "player2_1", 12.f, true},
        {"first contact after the kick-off", "RedPlayer1", true, "player1_2", 12.f, false},
        {"after a bounce on the ground", "RedPlayer1", false, "Ground", 12.f, false},
        {"his own last touch", "RedPlayer1", false, "player2_1", 12.f, false},
        {"a soft ball", "RedPlayer1", false, "player1_2", 4.f, false},
    };
    for (const Case& c : cases) {
        BallWorld w;
        w.startMatch();
        w.e.runSeconds(0.5);
        w.bs().ilkCarpis = c.firstContact;
        w.bs().balllastHitTagName = c.lastTag;
        fireAtHead(w, c.player, c.speed);
        EXPECT_EQ(w.pc(c.player).isStunnedKafaPunch, c.down) << c.what;
    }
}

TEST(BallContacts, FirstTouchOfTheKickingOffSideEndsTheCpuKickOffScript) {
    struct Case {
        const char* what;
        bool redKicksOff;
        const char* player;
        bool firstContact;
        const char* line;  // logged when the hand-over happens
    };
    const Case cases[] = {
        {"red kicks off, red touches first", true, "RedPlayer2", true, "kırmızı ilk carpıs yaptı"},
        {"blue kicks off, blue touches first", false, "BluePlayer2", true, "mavi ilk carpıs yaptı"},
        {"red kicks off, blue touches first", true, "BluePlayer2", true, nullptr},
        {"blue kicks off, red touches first", false, "RedPlayer2", true, nullptr},
        {"red kicks off, a later red touch", true, "RedPlayer2", false, nullptr},
    };
    for (const Case& c : cases) {
        BallWorld w;
        w.startMatch();
        Player_AI& ai = *w.obj("PluginDeposu").get<Player_AI>();
        const char* script = c.redKicksOff ? "startDelay" : "startDelay_";
        w.m().sira_Red = c.redKicksOff;
        w.m().cpuMode = true;
        ai.stopRoutine(script);
        ai.startRoutine(script, c.redKicksOff ? ai.startDelay(10.f) : ai.startDelay_(10.f));
        const bool scriptWasRunning = ai.isRoutineRunning(script);
        w.bs().ilkCarpis = c.firstContact;
        w.bs().balllastHitTagName.clear();
        w.lines.clear();
        fireAtHead(w, c.player, 3.f);
        EXPECT_FALSE(w.bs().ilkCarpis) << c.what;
        if (c.line) {
            EXPECT_TRUE(w.logged(c.line)) << c.what;
            EXPECT_TRUE(w.logged(c.redKicksOff ? "defence_FirstRedAttack" : "defence_FirstRedAttack_")) << c.what;
            EXPECT_FALSE(ai.isRoutineRunning(script)) << c.what;
        } else {
            EXPECT_FALSE(w.logged("kırmızı ilk carpıs yaptı") || w.logged("mavi ilk carpıs yaptı")) << c.what;
            EXPECT_EQ(ai.isRoutineRunning(script), scriptWasRunning) << c.what;
        }
    }
}
