// The game scene: everything the game looks up is there and wired, the bodies are built the way
// the game relies on, and a CPU-against-CPU match on them actually plays.
#include "main_script_fixture.h"

#include "engine/physics_scene/components.h"
#include "scenes/game_scene.h"
#include "scenes/scene_contract.h"

#include <glm/geometric.hpp>

namespace bp::testing {
namespace {

// The scene as loaded, before its first frame (that is when the app checks it).
struct LoadedScene {
    // The process id keeps test processes running side by side out of each other's folder. The
    // store is declared before the engine, so the engine, which holds only a raw pointer to it, is
    // destroyed first.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bp_scene_" + std::to_string(::getpid()));
    std::unique_ptr<SettingsStore> store;
    Engine e;
    LoadedScene() {
        std::filesystem::create_directories(dir);
        store = SettingsStore::open(dir / "s.db");
        e.store = store.get();
        e.setPhysics(std::make_unique<PhysicsScene>());
        registerScenes(e);
        e.loadSceneNow(1);
    }
    ~LoadedScene() {
        // The error_code overload reports a failed removal instead of throwing, which would end
        // the process if it left a destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

TEST(GameScene, HoldsEverythingTheGameLooksUpAndReportsWhatIsMissingByName) {
    LoadedScene loaded;
    Scene& s = loaded.e.scene();
    // The untouched scene must report nothing, so the two entries found later can only come from
    // the two renames.
    EXPECT_EQ(checkGameSceneContract(s), std::vector<std::string>{});
    EXPECT_EQ(s.find("effectSource"), s.findWithTag("effectSource"));
    EXPECT_EQ(s.find("GoalPanel"), nullptr) << "inactive panels are not found by name";
    EXPECT_NE(s.findAny("GoalPanel"), nullptr);

    // Each player has a "Head_jnt", so the report has to name the parent as well to tell which
    // figure is broken.
    s.findAny("RedPlayer2")->findChild("Head_jnt")->setName("Head");
    s.findAny("musicSource")->setName("music");
    const auto missing = checkGameSceneContract(s);
    EXPECT_NE(std::find(missing.begin(), missing.end(), "missing object \"musicSource\""), missing.end());
    EXPECT_NE(std::find(missing.begin(), missing.end(), "missing child \"Head_jnt\" under \"RedPlayer2\""),
              missing.end());
    // The searches above accept any order; the size makes sure that a rename causes no further
    // reports.
    EXPECT_EQ(missing.size(), 2u);
}

TEST(GameScene, PlayersAreTaggedJointedFiguresWithTheKickOnTheRightLeg) {
    GameScene g;
    Scene& s = g.scene();
    struct P {
        const char* name;
        const char* tag;
        const char* kickingLeg;
        float z;
    } players[] = {{"BluePlayer1", "player1_1", "BluePlayer1LowerLeg_Right_jnt", -7.36f},
                   {"BluePlayer2", "player1_2", "BluePlayer2LowerLeg_Right_jnt", -3.f},
                   {"RedPlayer1", "player2_1", "RedPlayer1LowerLeg_Left_jnt", 7.36f},
                   {"RedPlayer2", "player2_2", "RedPlayer2LowerLeg_Left_jnt", 3.f}};
    for (const auto& p : players) {
        Object* root = s.find(p.name);
        auto* pc = root->get<PlayerController2>();
        EXPECT_NEAR(root->position().z, p.z, 0.05f);
        EXPECT_NEAR(root->position().y, 0.36f, 0.1f);
        // Fatal, because the next lines index the first two parts: the torso, which is the player
        // object itself, and then the head.
        ASSERT_GE(pc->physicsParts_.size(), 2u);
        EXPECT_EQ(pc->physicsParts_[0], root);
        EXPECT_EQ(pc->physicsParts_[1]->name(), "Head_jnt");
        // The two lists run side by side, one mass value for each part, so a part added to one
        // needs an entry in the other.
        EXPECT_EQ(pc->partsMassValue.size(), pc->physicsParts_.size());
        for (Object* part : pc->physicsParts_) {
            EXPECT_EQ(part->tag(), p.tag) << part->name();
            EXPECT_NE(part->get<Collider>(), nullptr) << part->name();
        }
        ASSERT_NE(pc->shooterLeg, nullptr);
        EXPECT_EQ(pc->shooterLeg->name(), p.kickingLeg);
        // The kicking leg swings on a body of its own; the rest rides on the torso's body.
        EXPECT_NE(pc->shooterLeg->get<RigidBody>(), nullptr);
        EXPECT_NE(root->get<RigidBody>(), nullptr);
        auto* j = pc->shooterLeg->get<CharacterJoint>();
        ASSERT_NE(j, nullptr);
        EXPECT_FLOAT_EQ(j->lowTwistLimit.limit, -5.f);
        EXPECT_FLOAT_EQ(j->highTwistLimit.limit, 5.f);
        EXPECT_EQ(pc->Top_, s.find("SoccerBall"));
        // The last character of the name picks the value: "BluePlayer1" ends in '1' and expects
        // 8800, "BluePlayer2" expects 7600, and the red pair follows the same rule.
        EXPECT_EQ(pc->ziplama_factor, p.name[std::string(p.name).size() - 1] == '1' ? 8800.f : 7600.f);
    }
    Object* blueGoal = s.find("Kale_Blue");
    Object* redGoal = s.find("Kale_Red");
    EXPECT_EQ(blueGoal->position(), glm::vec3(0.f, 3.18f, -10.5f));
    // The negative z scale mirrors the red goal along the pitch, so that it faces the other way
    // from one with a positive scale.
    EXPECT_EQ(redGoal->localScale(), glm::vec3(4.34f, 5.f, -4.705307f));
    EXPECT_EQ(s.find("SoccerBall")->localScale(), glm::vec3(9.144701f));
}

// A CPU-against-CPU minute and a half: the bodies mostly stand, both sides reach the ball and kick
// it hard, and nothing leaves the world.
TEST(GameScenePlay, CpuPlayersStayMostlyUprightAndKickTheBall) {
    GameScene g({}, 11);
    g.m->_cpuvscpumode = true;
    g.m->cpuMode = true;
    g.m->cpuvscpuIn();
    g.m->newRound();
    const char* names[4] = {"BluePlayer1", "BluePlayer2", "RedPlayer1", "RedPlayer2"};
    long upright = 0, samples = 0;
    int blueTouches = 0, redTouches = 0;
    float fastest = 0.f;
    std::string last;
    auto* ball = g.ball()->get<ballStart>();
    // 90 seconds at 60 frames each make 5400 frames, and with four players 21600 posture samples.
    for (int frame = 0; frame < 90 * 60; ++frame) {
        g.frames(1);
        for (const char* n : names) {
            Object* p = g.find(n);
            const glm::vec3 pos = p->position();
            // Checked before the distance, so a position that has become NaN or infinite is
            // reported as such and not as a player who left the pitch.
            ASSERT_TRUE(std::isfinite(pos.x) && std::isfinite(pos.y) && std::isfinite(pos.z)) << n;
            ASSERT_LT(glm::length(pos), 40.f) << n << " left the pitch";
            // The dot product of two unit vectors is the cosine of the lean, and 0.866 is the
            // cosine of 30 degrees. The comparison adds 1 for a player within that lean and 0
            // otherwise.
            upright += glm::dot(p->up(), glm::vec3(0, 1, 0)) > 0.866f;
            ++samples;
        }
        // A touch counts only when the tag of the last hitter changes, so one player hitting the
        // ball several times in a row adds one. The totals are therefore at most the real number
        // of touches.
        if (ball->balllastHitTagName != last) {
            last = ball->balllastHitTagName;
            // rfind from position 0 is a prefix test: "player1_1" and "player1_2" both count for
            // blue, and any tag starting with neither prefix counts for no side.
            blueTouches += last.rfind("player1", 0) == 0;
            redTouches += last.rfind("player2", 0) == 0;
        }
        // The absolute value takes in shots at either goal, since blue attacks towards +z and red
        // towards -z.
        fastest = std::max(fastest, std::abs(ball->r->velocity().z));
    }
    // The share is well below 1 because a player who is knocked down or leans into a jump counts
    // as not upright; 0.65 asks for more than 14040 of the 21600 samples.
    EXPECT_GT(double(upright) / double(samples), 0.65) << "upright share";
    EXPECT_GT(blueTouches, 5);
    EXPECT_GT(redTouches, 5);
    EXPECT_GT(fastest, 9.f) << "somebody kicked the ball hard";
}

}  // namespace
}  // namespace bp::testing
