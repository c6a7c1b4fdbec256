// The pitch is the same from both ends: what the scene gives the two sides reads the same once the
// pitch is turned round, so only play can decide a match. Checked on the real game scene and
// physics, and by playing the same press rhythm from both sides of two-player matches.
#include "engine/core/engine.h"
#include "engine/physics_scene/components.h"
#include "match/main_script.h"
#include "match/match_runner.h"
#include "match/player_controller2.h"
#include "scenes/scenes.h"
#include "side_symmetry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace bp;

namespace {

struct GameScene {
    ScratchGame game;
    MainScript* m = nullptr;
    GameScene() {
        Engine& e = game.engine();
        registerScenes(e);
        e.loadSceneNow(1);
        e.runFrames(12);
        m = e.scene().find("MainObj")->get<MainScript>();
        startMatchMode(*m, "two");
    }
    Scene& scene() { return game.engine().scene(); }
};

TEST(SideSymmetry, AKickedPlayerReelsTheSameWayOnEitherSide) {
    // Each pair is kicked in the same frame while the kick-off ball still hangs, and must come
    // away with the same lift and the same speed towards his own goal.
    for (auto [blue, red] : {std::pair{"BluePlayer2", "RedPlayer2"}, std::pair{"BluePlayer1", "RedPlayer1"}}) {
        GameScene g;
        Engine& e = g.game.engine();
        e.runFrames(20);  // standing after the kick-off reset, the ball still up
        auto* b = g.scene().find(blue)->get<PlayerController2>();
        auto* r = g.scene().find(red)->get<PlayerController2>();
        const glm::vec3 b0 = b->r->velocity(), r0 = r->r->velocity();
        b->shootSoundFuncChanger();
        r->shootSoundFuncChanger();
        e.runFrames(3);
        const glm::vec3 db = b->r->velocity() - b0, dr = r->r->velocity() - r0;
        SCOPED_TRACE(std::string(blue) + " and " + red);
        EXPECT_LT(db.z, -0.3f) << "pushed back towards his own goal";
        EXPECT_NEAR(db.z, -dr.z, 0.05f);
        EXPECT_NEAR(db.y, dr.y, 0.05f);
    }
}

TEST(SideSymmetry, BothGoalLinesLieAsFarFromTheCentreSpot) {
    GameScene g;
    Object* blue = g.scene().find("Kale_Blue");
    Object* red = g.scene().find("Kale_Red");
    for (const char* part : {"PostLeft", "PostRight", "Crossbar", "NetBack", "GoalTrigger", "OutTrigger"}) {
        SCOPED_TRACE(part);
        const glm::vec3 b = blue->findChild(part)->position(), r = red->findChild(part)->position();
        EXPECT_NEAR(b.z, -r.z, 1e-3f);
        EXPECT_NEAR(b.y, r.y, 1e-3f);
    }
    // The mouth is where a player starts to stand in his own goal, at both ends.
    EXPECT_NEAR(blue->findChild("Crossbar")->position().z, -8.62f, 0.1f);
}

TEST(SideSymmetry, TheSameRhythmWinsAsOftenFromEitherSide) {
    // A few seeds of the swap the long sweep makes by the hundred: every match ends, cleanly,
    // and each side wins some.
    int blueWins = 0, played = 0;
    for (uint64_t seed = 5; seed <= 8; ++seed)
        for (bool swapped : {false, true}) {
            const auto s = playMirrored(seed, swapped);
            EXPECT_TRUE(s["ended"].get<bool>()) << s.dump();
            EXPECT_TRUE(s["faults"].empty()) << s.dump();
            blueWins += s["winner"] == "blue";
            ++played;
        }
    EXPECT_GE(blueWins, 2);
    EXPECT_LE(blueWins, played - 2);
}

}  // namespace
