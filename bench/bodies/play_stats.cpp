// Plays seeded CPU-against-CPU matches headless and prints how they went: score and length,
// goals per minute, the share of frames each player stood within 30 degrees of upright, ball
// touches per side, and simulated seconds per wall second.
//   bench_bodies_play_stats [matches=10] [max simulated seconds=900] [first seed=1]
#include "engine/core/engine.h"
#include "engine/physics_scene/physics_scene.h"
#include "engine/random/random.h"
#include "engine/store/settings_store.h"
#include "match/ball_start.h"
#include "match/main_script.h"
#include "scenes/tuning.h"
#include "scenes/scenes.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <glm/geometric.hpp>
#include <string>

using namespace bp;

int main(int argc, char** argv) {
    const int matches = argc > 1 ? std::atoi(argv[1]) : 10;
    const double maxSeconds = argc > 2 ? std::atof(argv[2]) : 900.0;
    const int firstSeed = argc > 3 ? std::atoi(argv[3]) : 1;
    const auto dir = std::filesystem::temp_directory_path() / ("bp_play_stats_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);

    double totalSim = 0, totalWall = 0, totalGoals = 0;
    int blueWins = 0, redWins = 0, unfinished = 0;
    double uprightSum = 0;
    long uprightFrames = 0;
    const char* names[4] = {"BluePlayer1", "BluePlayer2", "RedPlayer1", "RedPlayer2"};
    for (int k = 0; k < matches; ++k) {
        const int seed = firstSeed + k;
        rng().seed(uint64_t(seed));
        auto store = SettingsStore::open(dir / ("s" + std::to_string(seed) + ".db"));
        store->deleteAll();
        Engine e;
        e.store = store.get();
        e.setPhysics(std::make_unique<PhysicsScene>(tuning::gameWorldSettings()));
        registerScenes(e);
        e.loadSceneNow(1);
        e.runFrames(3);
        Scene& s = e.scene();
        auto* m = s.find("MainObj")->get<MainScript>();
        auto* ball = s.find("SoccerBall")->get<ballStart>();
        m->_cpuvscpumode = true;
        m->cpuMode = true;
        m->cpuvscpuIn();
        m->newRound();

        Object* players[4];
        for (int i = 0; i < 4; ++i) players[i] = s.find(names[i]);
        long upright[4] = {0, 0, 0, 0}, frames = 0;
        double zsum[4] = {0, 0, 0, 0}, ballSum = 0;
        int touches[2] = {0, 0};
        std::string lastTag;
        const bool goalLog = std::getenv("GOAL_LOG") != nullptr;
        int lastBlue = 0, lastRed = 0;
        double kickOffAt = 0;
        bool lastSira = m->sira_Red, lastBlueAtt = m->blueAttacking;
        std::string lastPlayerTouch;
        const auto t0 = std::chrono::steady_clock::now();
        const double start = e.clock().time();
        while (!m->gameEndFlag && e.clock().time() - start < maxSeconds) {
            e.runFrame(1.0 / 60.0);
            ++frames;
            for (int i = 0; i < 4; ++i) {
                if (glm::dot(players[i]->up(), glm::vec3(0, 1, 0)) > 0.866f) ++upright[i];
                zsum[i] += players[i]->position().z;
            }
            ballSum += ball->object()->position().z;
            // A kick-off hangs the ball: its body turns kinematic.
            const bool hanging = ball->r->isKinematic;
            if (hanging && !lastBlueAtt) kickOffAt = e.clock().time();
            lastBlueAtt = hanging;
            lastSira = m->sira_Red;
            if (goalLog && (m->blueTeamScore != lastBlue || m->redTeamScore != lastRed)) {
                std::printf("   goal %s at %.1f, %.1f s after %s kick-off, last player touch %s\n",
                            m->blueTeamScore != lastBlue ? "blue" : "red", e.clock().time() - start,
                            e.clock().time() - kickOffAt, m->sira_Red ? "red's" : "blue's", lastPlayerTouch.c_str());
                lastBlue = m->blueTeamScore;
                lastRed = m->redTeamScore;
            }
            if (ball->balllastHitTagName != lastTag) {
                lastTag = ball->balllastHitTagName;
                if (lastTag.rfind("player", 0) == 0) lastPlayerTouch = lastTag;
                if (lastTag.rfind("player1", 0) == 0) ++touches[0];
                if (lastTag.rfind("player2", 0) == 0) ++touches[1];
            }
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double sim = e.clock().time() - start;
        const int goals = m->blueTeamScore + m->redTeamScore;
        totalSim += sim;
        totalWall += wall;
        totalGoals += goals;
        if (!m->gameEndFlag) ++unfinished;
        else if (m->blueTeamScore > m->redTeamScore) ++blueWins;
        else ++redWins;
        std::printf("seed %3d  %d-%d  %6.1f s  %.2f goals/min  upright %.2f %.2f %.2f %.2f  touches %d/%d  x%.0f\n",
                    seed, m->blueTeamScore, m->redTeamScore, sim, goals / (sim / 60.0),
                    double(upright[0]) / frames, double(upright[1]) / frames, double(upright[2]) / frames,
                    double(upright[3]) / frames, touches[0], touches[1], sim / wall);
        if (std::getenv("POS_LOG"))
            std::printf("   mean z: B1 %.1f B2 %.1f R1 %.1f R2 %.1f ball %.1f\n", zsum[0] / frames, zsum[1] / frames,
                        zsum[2] / frames, zsum[3] / frames, ballSum / frames);
        std::fflush(stdout);
        for (long u : upright) uprightSum += double(u);
        uprightFrames += 4 * frames;
    }
    std::printf("matches %d  blue %d  red %d  unfinished %d  goals/min %.2f  upright %.3f  real-time x%.0f\n", matches,
                blueWins, redWins, unfinished, totalGoals / (totalSim / 60.0), uprightSum / double(uprightFrames),
                totalSim / totalWall);
    std::filesystem::remove_all(dir);
    return unfinished == 0 ? 0 : 1;
}
