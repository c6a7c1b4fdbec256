// Plays seeded CPU-against-CPU matches headless and prints how they went: score and length,
// goals per minute, the share of frames each player stood within 30 degrees of upright, ball
// touches per side, and simulated seconds per wall second.
//   bench_bodies_play_stats [matches=10] [max simulated seconds=900] [first seed=1]
// Environment: SINGLE=1 plays the one-player match with nobody at blue's buttons; GOAL_LOG,
// TOUCH_LOG, LEAN_LOG, POS_LOG print goals, ball touches, leans and mean positions; TUNE_<name>
// overrides a scene value for the run (STRIKER_Y/Z, GK_Y/Z, LEG_TIME, RELEASE_TIME, TP_Z, SPAM,
// COM_Y/Z, FWD_ZONE, MASS, KEEPER_MASS, LEG_MASS), for trying tunings without rebuilding.
#include "engine/core/engine.h"
#include "engine/physics_scene/physics_scene.h"
#include "engine/random/random.h"
#include "engine/store/settings_store.h"
#include "match/ball_start.h"
#include "match/main_script.h"
#include "match/player_controller2.h"
#include "scenes/tuning.h"
#include "scenes/scenes.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <glm/geometric.hpp>
#include <string>

using namespace bp;

static const char* names[4] = {"BluePlayer1", "BluePlayer2", "RedPlayer1", "RedPlayer2"};

int main(int argc, char** argv) {
    const int matches = argc > 1 ? std::atoi(argv[1]) : 10;
    const double maxSeconds = argc > 2 ? std::atof(argv[2]) : 900.0;
    const int firstSeed = argc > 3 ? std::atoi(argv[3]) : 1;
    const auto dir = std::filesystem::temp_directory_path() / ("bp_play_stats_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);

    double totalSim = 0, totalWall = 0, totalGoals = 0;
    int totalOuts = 0;
    int blueWins = 0, redWins = 0, unfinished = 0;
    double uprightSum = 0;
    long uprightFrames = 0;
    for (int k = 0; k < matches; ++k) {
        const int seed = firstSeed + k;
        rng().seed(uint64_t(seed));
        auto store = SettingsStore::open(dir / ("s" + std::to_string(seed) + ".db"));
        store->deleteAll();
        Engine e;
        e.store = store.get();
        e.setPhysics(std::make_unique<PhysicsScene>());
        registerScenes(e);
        e.loadSceneNow(1);
        e.runFrames(3);
        Scene& s = e.scene();
        auto* m = s.find("MainObj")->get<MainScript>();
        auto* ball = s.find("SoccerBall")->get<ballStart>();
        // Tuning experiments: TUNE_<name>=value overrides a scene value for the run.
        auto env = [](const char* n, float& v) {
            if (const char* e = std::getenv(n)) v = float(std::atof(e));
        };
        env("TUNE_STRIKER_Y", ball->strikerCritShootVector.y);
        env("TUNE_STRIKER_Z", ball->strikerCritShootVector.z);
        env("TUNE_GK_Y", ball->gkCritShootVector.y);
        env("TUNE_GK_Z", ball->gkCritShootVector.z);
        for (const char* n : names) {
            auto* pc = s.find(n)->get<PlayerController2>();
            env("TUNE_LEG_TIME", pc->legShootTime);
            env("TUNE_RELEASE_TIME", pc->legReleaseTime);
            env("TUNE_TP_Z", pc->transformPower.z);
            env("TUNE_SPAM", pc->spammingBalanceForce);
            float comZ = pc->centerOffMass_.z * (pc->isBlue() ? 1.f : -1.f), comY = pc->centerOffMass_.y;
            env("TUNE_COM_Z", comZ);
            env("TUNE_COM_Y", comY);
            pc->centerOffMass_ = {0.f, comY, comZ * (pc->isBlue() ? 1.f : -1.f)};
            // TUNE_FWD_ZONE: forward leans up to this many degrees are left alone.
            float zone = 0.f;
            env("TUNE_FWD_ZONE", zone);
            if (zone > 0.f) {
                if (pc->isBlue()) pc->balanceUpLimits.x = zone;
                else pc->balanceDownLimits.y = 360.f - zone;
            }
            float k = 1.f;
            env("TUNE_MASS", k);
            if (pc->isKeeper()) env("TUNE_KEEPER_MASS", k);
            for (size_t i = 0; i < pc->physicsParts_.size(); ++i)
                if (pc->physicsParts_[i] == pc->shooterLeg && std::getenv("TUNE_LEG_MASS")) {
                    const float legMass = float(std::atof(std::getenv("TUNE_LEG_MASS")));
                    pc->partsMassValue[0] += pc->partsMassValue[i] - legMass;  // the torso keeps the total
                    pc->partsMassValue[i] = legMass;
                }
            for (float& mv : pc->partsMassValue) mv *= k;
            // A heavier body needs a stronger righting torque to stand up as fast.
            pc->balance_factor *= k;
        }
        // SINGLE=1: the one-player match with nobody at blue's buttons.
        const bool single = std::getenv("SINGLE") != nullptr;
        m->cpuMode = true;
        if (single) {
            m->_1player = true;
            m->oneplayer_onebuttonIn();
        } else {
            m->_cpuvscpumode = true;
            m->cpuvscpuIn();
        }
        m->newRound();
        int outs = 0;
        bool autOpen = true;

        Object* players[4];
        for (int i = 0; i < 4; ++i) players[i] = s.find(names[i]);
        long upright[4] = {0, 0, 0, 0}, frames = 0;
        double zsum[4] = {0, 0, 0, 0}, ballSum = 0, leanSum[4] = {0, 0, 0, 0};
        long backFrames[4] = {0, 0, 0, 0};
        int downs[4] = {0, 0, 0, 0};
        bool wasDown[4] = {false, false, false, false};
        int touches[2] = {0, 0};
        std::string lastTag;
        const bool goalLog = std::getenv("GOAL_LOG") != nullptr;
        int lastBlue = 0, lastRed = 0;
        double kickOffAt = 0;
        bool lastBlueAtt = false;
        std::string lastPlayerTouch;
        const auto t0 = std::chrono::steady_clock::now();
        const double start = e.clock().time();
        while (!m->gameEndFlag && e.clock().time() - start < maxSeconds) {
            e.runFrame(1.0 / 60.0);
            ++frames;
            if (autOpen && !m->canAutTrig && m->canGoal) ++outs;
            autOpen = m->canAutTrig;
            for (int i = 0; i < 4; ++i) {
                if (glm::dot(players[i]->up(), glm::vec3(0, 1, 0)) > 0.866f) ++upright[i];
                zsum[i] += players[i]->position().z;
                // Signed lean towards the player's attacking direction, degrees.
                const glm::vec3 u = players[i]->up();
                const float fwd = glm::degrees(std::atan2(i < 2 ? u.z : -u.z, u.y));
                leanSum[i] += fwd;
                backFrames[i] += fwd < -10.f;
                const bool down = players[i]->get<PlayerController2>()->isStunnedKafaPunch;
                downs[i] += down && !wasDown[i];
                wasDown[i] = down;
            }
            ballSum += ball->object()->position().z;
            // A kick-off hangs the ball: its body turns kinematic.
            const bool hanging = ball->r->isKinematic;
            if (hanging && !lastBlueAtt) kickOffAt = e.clock().time();
            lastBlueAtt = hanging;
            if (goalLog && (m->blueTeamScore != lastBlue || m->redTeamScore != lastRed)) {
                std::printf("   goal %s at %.1f, %.1f s after %s kick-off, last player touch %s\n",
                            m->blueTeamScore != lastBlue ? "blue" : "red", e.clock().time() - start,
                            e.clock().time() - kickOffAt, m->sira_Red ? "red's" : "blue's", lastPlayerTouch.c_str());
                lastBlue = m->blueTeamScore;
                lastRed = m->redTeamScore;
            }
            if (ball->balllastHitTagName != lastTag) {
                if (std::getenv("TOUCH_LOG") && ball->balllastHitTagName.rfind("player", 0) == 0) {
                    const glm::vec3 v = ball->r->velocity(), p = ball->object()->position();
                    std::printf("   touch %.2f %s (was %s) at z %.1f y %.1f -> v (%.1f, %.1f)\n", e.clock().time() - start, ball->balllastHitTagName.c_str(), lastTag.c_str(), p.z,
                                p.y, v.z, v.y);
                }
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
        totalOuts += outs;
        std::printf("seed %3d  %d-%d  %6.1f s  %.2f goals/min  outs %d  upright %.2f %.2f %.2f %.2f  touches %d/%d  x%.0f\n",
                    seed, m->blueTeamScore, m->redTeamScore, sim, goals / (sim / 60.0), outs,
                    double(upright[0]) / frames, double(upright[1]) / frames, double(upright[2]) / frames,
                    double(upright[3]) / frames, touches[0], touches[1], sim / wall);
        if (std::getenv("LEAN_LOG"))
            std::printf("   downs %d %d %d %d  lean: mean %.1f %.1f %.1f %.1f  back>10 %.2f %.2f %.2f %.2f\n", downs[0],
                        downs[1], downs[2], downs[3], leanSum[0] / frames,
                        leanSum[1] / frames, leanSum[2] / frames, leanSum[3] / frames, double(backFrames[0]) / frames,
                        double(backFrames[1]) / frames, double(backFrames[2]) / frames, double(backFrames[3]) / frames);
        if (std::getenv("POS_LOG"))
            std::printf("   mean z: B1 %.1f B2 %.1f R1 %.1f R2 %.1f ball %.1f\n", zsum[0] / frames, zsum[1] / frames,
                        zsum[2] / frames, zsum[3] / frames, ballSum / frames);
        std::fflush(stdout);
        for (long u : upright) uprightSum += double(u);
        uprightFrames += 4 * frames;
    }
    std::printf("matches %d  blue %d  red %d  unfinished %d  goals/min %.2f  outs/min %.2f  upright %.3f  real-time x%.0f\n",
                matches, blueWins, redWins, unfinished, totalGoals / (totalSim / 60.0), totalOuts / (totalSim / 60.0),
                uprightSum / double(uprightFrames), totalSim / totalWall);
    std::filesystem::remove_all(dir);
    return unfinished == 0 ? 0 : 1;
}
