// The power-up spawner over many passes of its generator: no colour repeats its previous draw,
// yellow alternates, every spawn lies more than 5 from the one before, and the resets.
#include "tests/match/ball_world.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <set>

using namespace bp;
using bp::testing::BallWorld;

namespace {

// One spawn as seen at the end of the frame in which the list grew: the three draws the generator
// held then, with the pickup's name, place and rotation copied out.
struct Pass {
    int yellow, red, green;
    std::string kind;
    glm::vec3 at;
    glm::quat rotation;
};

// Runs the generator until `n` more pickups have been spawned, recording each pass.
std::vector<Pass> runPasses(BallWorld& w, int n) {
    powerUps_& u = w.pu();
    std::vector<Pass> out;
    // Counting starts from the present length, which may include dead entries, so only new spawns
    // are recorded.
    size_t seen = u.currentPowerUpList.size();
    // Allows 15 s of game time for each pass plus one spare: with n = 3 that is 60 * 15 * 4 = 3600
    // frames, or 60 s. If the generator stalls, the loop ends and the caller gets fewer passes
    // than it asked for.
    for (int guard = 0; int(out.size()) < n && guard < 60 * 15 * (n + 1); ++guard) {
        w.e.runFrame(1.0 / 60);
        if (u.currentPowerUpList.size() == seen) continue;
        seen = u.currentPowerUpList.size();
        Object* o = u.currentPowerUpList.back().get();
        EXPECT_NE(o, nullptr);
        if (!o) continue;
        out.push_back({u.randYellow, u.randRed, u.randGreen, o->name(), o->position(), o->rotation()});
    }
    return out;
}

}  // namespace

TEST(PowerUpDraws, NoColourRepeatsItsDrawAndSpawnsSpreadOut) {
    BallWorld w;
    w.m().powerUps = false;  // pickups stay inert: this is about the spawner alone
    powerUps_& u = w.pu();
    // Stopping first sets the memories back to -1, so the run starts from a cleared generator.
    u.stoppowerUpSpawn();
    u.startpowerUpSpawn();
    const std::vector<Pass> passes = runPasses(w, 40);
    // Must abort here when short, because back() below needs at least one pass.
    ASSERT_EQ(passes.size(), 40u);

    const std::set<std::string> kinds{
        "YELLOWpowerupballBiggerObj", "YELLOWpowerupballSmallerObj", "REDpowerupPlayerJumpDecrease",
        "REDpowerupPlayerOwnFreeze", "REDpowerupHeadOppIncrease", "REDpowerupHeadOwnDecrease",
        "GREENpowerupPlayerJumpIncrease", "GREENpowerupPlayerOppFreeze", "GREENpowerupHeadOwnIncrease",
        "GREENpowerupHeadOppDecrease"};
    std::set<char> colours;
    const glm::quat q90 = glm::angleAxis(glm::radians(90.f), glm::vec3(0, 0, 1));
    for (size_t i = 0; i < passes.size(); ++i) {
        const Pass& p = passes[i];
        EXPECT_TRUE(kinds.count(p.kind)) << p.kind;
        // The first letter tells the colour: Y, R or G, so a full set has three entries.
        colours.insert(p.kind[0]);
        EXPECT_FLOAT_EQ(p.at.x, 0.2f);
        EXPECT_GE(p.at.y, 1.f);
        EXPECT_LE(p.at.y, 7.f);
        EXPECT_GE(p.at.z, -7.f);
        EXPECT_LE(p.at.z, 7.f);
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // dropped; a value near 1 means equal.
        EXPECT_GT(std::abs(glm::dot(p.rotation, q90)), 0.9999f) << "rotated 90 degrees about z";
        if (i == 0) continue;
        const Pass& prev = passes[i - 1];
        EXPECT_NE(p.yellow, prev.yellow) << "pass " << i;
        EXPECT_NE(p.red, prev.red) << "pass " << i;
        EXPECT_NE(p.green, prev.green) << "pass " << i;
        EXPECT_GT(glm::distance(p.at, prev.at), 5.f) << "pass " << i;
    }
    EXPECT_EQ(colours.size(), 3u) << "all three colours come up";
    // runPasses stops in the frame of its last spawn, so the generator's memories must still match
    // that pass.
    EXPECT_EQ(u.randYellowLast, passes.back().yellow);
    EXPECT_EQ(u.lastSpawnLocation, passes.back().at);
}

TEST(PowerUpDraws, StopClearsPickupsAndMemoriesDeleteKeepsTheGenerator) {
    BallWorld w;
    w.m().powerUps = false;
    powerUps_& u = w.pu();
    u.stoppowerUpSpawn();
    u.startpowerUpSpawn();
    runPasses(w, 3);
    // Handles are copied so that each pickup can be asked about after its deletion.
    std::vector<ObjectRef> spawned = u.currentPowerUpList;

    u.deleteCurrentPowerUps();
    w.e.runFrame(1.0 / 60);
    for (auto& r : spawned) EXPECT_FALSE(r) << "deleted at the kick-off";
    EXPECT_TRUE(u.isRoutineRunning("powerUpGenerator"));
    EXPECT_NE(u.randlastSpawnLocation, -1) << "the memories survive a kick-off";
    EXPECT_EQ(u.currentPowerUpList.size(), spawned.size()) << "dead entries stay listed";

    runPasses(w, 1);
    ObjectRef live = u.currentPowerUpList.back();
    u.stoppowerUpSpawn();
    w.e.runFrame(1.0 / 60);
    EXPECT_FALSE(live);
    EXPECT_FALSE(u.isRoutineRunning("powerUpGenerator"));
    EXPECT_EQ(u.randYellowLast, -1);
    EXPECT_EQ(u.randRedLast, -1);
    EXPECT_EQ(u.randGreenLast, -1);
    EXPECT_EQ(u.randlastSpawnLocation, -1);
    EXPECT_EQ(u.lastSpawnLocation, glm::vec3(0.f));
    const size_t listed = u.currentPowerUpList.size();
    // As long as runPasses allows for one pass, so a generator still running would show itself
    // here.
    w.e.runSeconds(15.0);
    EXPECT_EQ(u.currentPowerUpList.size(), listed) << "nothing spawns once stopped";
}

TEST(PowerUpDraws, AMatchWithTheOptionOffNeverSpawns) {
    BallWorld w;
    w.m().powerUps = false;
    w.startMatch();
    EXPECT_FALSE(w.pu().isRoutineRunning("powerUpGenerator"));
    w.e.runSeconds(13.0);
    EXPECT_TRUE(w.pu().currentPowerUpList.empty());
}
