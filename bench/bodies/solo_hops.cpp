// One player alone on the pitch pressing kick at a steady rhythm: where his hops take him and
// how he leans. For tuning the bodies.
//   bench_bodies_solo_hops [player=BluePlayer2] [presses=20] [hold seconds=0.25] [period=1.2]
#include "engine/core/engine.h"
#include "engine/physics_scene/physics_scene.h"
#include "engine/store/settings_store.h"
#include "match/player_controller2.h"
#include "scenes/tuning.h"
#include "scenes/game_scene.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace bp;

// Builds the pitch scene, strips it down to the chosen player and lets him settle for one
// simulated second. Each press then runs a held phase and a released phase at 60 frames a second,
// and prints where he started and ended. Posture figures gather over the whole run for the closing
// line. Environment variables change the setup: SOLO_BALL adds a ball, SOLO_NOJUMP sets the jump
// cooldown flag and SOLO_VERBOSE traces each frame.
int main(int argc, char** argv) {
    const std::string who = argc > 1 ? argv[1] : "BluePlayer2";
    const int presses = argc > 2 ? std::atoi(argv[2]) : 20;
    const double hold = argc > 3 ? std::atof(argv[3]) : 0.25;
    const double period = argc > 4 ? std::atof(argv[4]) : 1.2;
    Engine e;
    e.setPhysics(std::make_unique<PhysicsScene>());
    e.registerScene(1, [&who](Scene& s) {
        buildPitch(s);
        buildGoals(s);
        buildPlayers(s);
        if (std::getenv("SOLO_BALL")) buildBall(s);
        // The other players go, and the destruction is flushed, before wireGameScene runs, so the
        // wiring sees only who is left.
        for (const char* n : {"BluePlayer1", "BluePlayer2", "RedPlayer1", "RedPlayer2"})
            if (who != n) s.destroy(s.findAny(n));
        s.flushDestroyed();
        wireGameScene(s);
    });
    e.loadSceneNow(1);
    Scene& s = e.scene();
    e.runSeconds(1.0);
    auto* pc = s.find(who)->get<PlayerController2>();
    if (const char* bz = std::getenv("SOLO_BALL")) {
        auto* brb = s.find("SoccerBall")->get<RigidBody>();
        // Kinematic, so gravity and hits don't move it from the spot; SOLO_BALL's value is its z.
        brb->setKinematic(true);
        brb->setPosition({0.23f, 0.41f, float(std::atof(bz))});
    }
    const bool verbose = std::getenv("SOLO_VERBOSE") != nullptr;
    auto* rb = pc->r;
    auto show = [&](const char* what) {
        if (!verbose) return;
        glm::vec3 p = pc->object()->position(), v = rb->velocity(), w = rb->angularVelocity();
        auto* j = pc->shooterLeg->get<CharacterJoint>();
        // A point 0.45 down the leg's own axis, rotated into world space so that it follows the
        // swing.
        const glm::vec3 boot = pc->shooterLeg->position() + pc->shooterLeg->rotation() * glm::vec3(0.f, -0.45f, 0.f);
        std::printf("   boot dz %+.2f dy %+.2f |", boot.z - pc->object()->position().z, boot.y - pc->object()->position().y);
        std::printf("   %s t %.2f z %6.2f y %5.2f ang %5.1f vz %5.2f vy %5.2f wx %5.2f legs %d%d b3 %d twist %5.1f [%5.1f %5.1f]\n",
                    what, e.clock().time(), p.z, p.y, pc->angleAboutX(), v.z, v.y, w.x, pc->leftLegOnGround,
                    pc->rightLegOnGround, pc->balanceToBalance3, j->twistAngle(), j->lowTwistLimit.limit,
                    j->highTwistLimit.limit);
    };
    double maxLean = 0;
    int upright = 0, frames = 0;
    for (int i = 0; i < presses; ++i) {
        glm::vec3 p0 = pc->object()->position();
        float a0 = pc->angleAboutX();
        if (std::getenv("SOLO_NOJUMP")) pc->jumpOnCD = true;
        pc->KickHold();
        double t = 0;
        // t carries on into the release loop, so period includes the hold: by default about 15
        // frames held, then about 57 released.
        for (; t < hold; t += 1.0 / 60) {
            e.runFrame(1.0 / 60);
            ++frames;
            // The dot product is the cosine of the tilt, and 0.866 is cos 30, so a lean under 30
            // degrees in any direction counts as upright.
            if (glm::dot(pc->object()->up(), glm::vec3(0, 1, 0)) > 0.866f) ++upright;
            show("h");
        }
        pc->KickRelease();
        double top = 0;
        for (; t < period; t += 1.0 / 60) {
            e.runFrame(1.0 / 60);
            ++frames;
            if (glm::dot(pc->object()->up(), glm::vec3(0, 1, 0)) > 0.866f) ++upright;
            top = std::max(top, double(pc->object()->position().y));
            show("r");
            float a = pc->angleAboutX();
            // Angles past 180 fold back, so 350 counts as a lean of 10. Only released frames feed
            // this maximum, while the upright share covers both phases.
            maxLean = std::max(maxLean, double(a > 180 ? 360 - a : a));
        }
        glm::vec3 p1 = pc->object()->position();
        std::printf("press %2d  angle %5.1f  z %6.2f -> %6.2f (%+.2f)  top y %.2f  x %.2f\n", i, a0, p0.z, p1.z,
                    p1.z - p0.z, top, p1.x);
    }
    std::printf("upright share %.2f  max lean %.0f\n", double(upright) / frames, maxLean);
}
