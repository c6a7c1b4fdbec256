// Prints a seeded CPU-against-CPU match as a table, ten rows a second: the ball's position and
// speed, and each player's position, lean, ground contact and kick state. For tuning the bodies.
//   bench_bodies_trace_match [seed=1] [seconds=30]
#include "engine/core/engine.h"
#include "engine/physics_scene/physics_scene.h"
#include "engine/random/random.h"
#include "engine/store/settings_store.h"
#include "match/main_script.h"
#include "match/player_controller2.h"
#include "scenes/tuning.h"
#include "scenes/scenes.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace bp;

// Sets up a throwaway settings store and a seeded generator, loads the match scene, switches it to
// computer play and starts a round. It then steps at 60 frames a second until the time is up or
// the match raises its end flag, printing every sixth frame.
int main(int argc, char** argv) {
    const int seed = argc > 1 ? std::atoi(argv[1]) : 1;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 30.0;
    // The process id keeps runs going at the same time out of each other's database.
    const auto dir = std::filesystem::temp_directory_path() / ("bp_trace_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Seeded before the scene loads, so draws from this generator during setup repeat too.
    rng().seed(uint64_t(seed));
    auto store = SettingsStore::open(dir / "s.db");
    Engine e;
    // The engine gets a bare pointer; store is declared first, so it outlives the engine.
    e.store = store.get();
    e.setPhysics(std::make_unique<PhysicsScene>());
    registerScenes(e);
    e.loadSceneNow(1);
    e.runFrames(3);
    Scene& s = e.scene();
    auto* m = s.find("MainObj")->get<MainScript>();
    m->cpuMode = true;
    // Only the variable's presence counts, so SINGLE=0 also picks this branch.
    if (std::getenv("SINGLE")) {
        m->_1player = true;
        m->oneplayer_onebuttonIn();
    } else {
        m->_cpuvscpumode = true;
        m->cpuvscpuIn();
    }
    m->newRound();
    Object* ball = s.find("SoccerBall");
    const char* names[4] = {"BluePlayer1", "BluePlayer2", "RedPlayer1", "RedPlayer2"};
    PlayerController2* pcs[4];
    for (int i = 0; i < 4; ++i) pcs[i] = s.find(names[i])->get<PlayerController2>();
    std::printf("   t  score | ball z    y   vz    vy | B1 z  y  ang g s | B2 | R1 | R2\n");
    int frame = 0;
    // The clock has already advanced during the warm-up frames, so time is measured from here.
    const double start = e.clock().time();
    while (e.clock().time() - start < seconds && !m->gameEndFlag) {
        e.runFrame(1.0 / 60.0);
        // Skipped frames are still simulated; the first row comes after frame 6, at about 0.1 s.
        if (++frame % 6) continue;
        auto* rb = ball->get<RigidBody>();
        std::printf("%5.1f %d-%d | %5.1f %4.1f %5.1f %5.1f |", e.clock().time() - start, m->blueTeamScore,
                    m->redTeamScore, ball->position().z, ball->position().y, rb->velocity().z, rb->velocity().y);
        for (auto* pc : pcs) {
            glm::vec3 p = pc->object()->position();
            // The digits are left and right foot contact, so 10 means left only. K hides s when
            // both apply.
            std::printf(" %5.1f %4.1f %3.0f %d%d%s |", p.z, p.y, pc->angleAboutX(), pc->leftLegOnGround,
                        pc->rightLegOnGround, pc->isStunnedKafaPunch ? "K" : (pc->isShootingNow ? "s" : " "));
        }
        std::printf("\n");
    }
    std::filesystem::remove_all(dir);
}
