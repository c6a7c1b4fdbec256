#include "match/ball_start.h"

#include "engine/core/engine.h"
#include "engine/gfx/renderable.h"
#include "engine/log/log.h"
#include "engine/random/random.h"
#include "extras/effect_controller_ball.h"
#include "extras/fps_display.h"
#include "extras/player_ai.h"
#include "extras/power_ups.h"
#include "match/main_script.h"
#include "match/player_controller2.h"

#include <cmath>
#include <glm/geometric.hpp>

namespace bp {

namespace {

bool isBlueTag(const std::string& t) { return t == "player1_1" || t == "player1_2"; }
bool isRedTag(const std::string& t) { return t == "player2_1" || t == "player2_2"; }
bool isPlayerTag(const std::string& t) { return isBlueTag(t) || isRedTag(t); }

bool isRightLeg(const std::string& name, const char* player) {
    const std::string p = player;
    return name == p + "1UpperLeg_Right_jnt" || name == p + "1LowerLeg_Right_jnt" ||
           name == p + "2UpperLeg_Right_jnt" || name == p + "2LowerLeg_Right_jnt";
}

PlayerController2* controllerOf(Object* player) { return player ? player->get<PlayerController2>() : nullptr; }

// A boosted shot or clearance: higher and faster, but only while the ball already heads for the
// goal that side attacks. Says whether it fired.
bool boost(RigidBody& r, const glm::vec3& factor, bool blue) {
    glm::vec3 v = r.velocity();
    if (!(blue ? v.z > 0.f : v.z < 0.f)) return false;
    v.y = std::abs(v.y) * factor.y;
    v.z *= factor.z;
    r.setVelocity(v);
    return true;
}

}  // namespace

void ballStart::created() { r = object()->get<RigidBody>(); }

void ballStart::start() {
    if (Object* o = scene().find("MainObj")) m = o->get<MainScript>();
    if (Object* o = scene().find("PluginDeposu")) p = o->get<Player_AI>();
    u = object()->get<powerUps_>();
    if (r) r->setMaxAngularVelocity(25.f);
}

void ballStart::startFade() {
    if (r) r->setKinematic(true);
    startRoutine("startFading", startFading());
}

void ballStart::stopFade() { stopRoutine("startFading"); }

Routine ballStart::startFading() {
    ilkVurus = true;
    ilkCarpis = true;
    topYereCarpti = false;
    if (r) r->setMass(ballStartMass);
    // Each 0.16 s is counted from the start of the drop, not from the frame the last wait ended
    // in, so frame rounding never adds up and the ball always falls 1.12 s after the drop began.
    const double t0 = engine().clock().time();
    Clock& clock = engine().clock();
    auto until = [t0, &clock](int slot) { return WaitForSeconds(t0 + 0.16 * slot - clock.time()); };
    co_await until(1);
    // Three blinks while it hangs, so everybody sees where the kick-off ball will drop.
    for (int i = 0; i < 6; ++i) {
        if (auto* mr = object()->get<MeshRenderer>()) mr->setEnabled(i % 2 == 1);
        co_await until(i + 2);
    }
    if (r) r->setKinematic(false);
}

void ballStart::ballMinZSyncFunc() {
    if (ballMinZSync) startRoutine("ballMinZSyncNum", ballMinZSyncNum());
}

Routine ballStart::ballMinZSyncNum() {
    ballMinZSync = false;
    co_await WaitForSeconds(0.2);
    ballMinZSync = true;
}

void ballStart::fixedUpdate() {
    if (!r) return;
    glm::vec3 v = r->velocity();
    const glm::vec3 v0 = v;
    if (v.y >= maxBallYVelo) v.y = maxBallYVelo;
    if (v.z >= maxBallZVelo) v.z = maxBallZVelo;
    else if (v.z <= -maxBallZVelo) v.z = -maxBallZVelo;

    const float z = r->position().z;
    if (blue1 && blue2 && red1 && red2) {
        const float z1 = blue1->position().z, z2 = blue2->position().z;
        const float z3 = red1->position().z, z4 = red2->position().z;
        const bool beyondAll = z > z1 && z > z2 && z > z3 && z > z4;
        const bool behindAll = z < z1 && z < z2 && z < z3 && z < z4;
        ballCanMinZSync = !(beyondAll || behindAll);
    }

    // Keeps a dead ball from stalling between the players; penalty areas are left to the players.
    if (topYereCarpti && !ilkVurus && ballCanMinZSync) {
        cezaSahasiIcinde = z <= -4.5f || z >= 4.5f;
        if (std::abs(v.z) <= minBallZVelo && !cezaSahasiIcinde && ballMinZSync)
            v.z = v.z < 0.f ? -minBallZVelo : minBallZVelo;
    }
    if (v != v0) r->setVelocity(v);
}

void ballStart::update() {
    const glm::vec3 pos = object()->position();
    if (_ballShadow) _ballShadow->setPosition({pos.x - 0.65f * pos.y, 0.02f, pos.z - 0.65f * pos.y});
    if (pmat && r) {
        // Livelier near the top of a lob, so a dropping ball keeps bouncing.
        pmat->bounciness = (pos.y > 0.52f && r->velocity().y < 1.f) ? 0.98f : 0.86f;
        applyMaterial();
    }
}

void ballStart::applyMaterial() {
    if (pmat->bounciness == appliedBounce_) return;
    for (auto* c : object()->getAll<Collider>()) {
        if (&c->material != pmat) continue;
        if (auto h = c->handle())
            h.setMaterial({pmat->friction, pmat->bounciness, pmat->frictionCombine, pmat->bounceCombine});
    }
    appliedBounce_ = pmat->bounciness;
}

void ballStart::strikerBoost(Object* striker, bool blue) {
    auto* pc = controllerOf(striker);
    if (!pc || !r) return;
    const float ballZ = r->position().z, sZ = striker->position().z;
    const bool ahead = blue ? ballZ > sZ : ballZ < sZ;
    if (!pc->shootForceEnableFlag || !pc->isShootingNow || pc->isStunnedKafaPunch || !ahead) return;
    if (boost(*r, strikerCritShootVector, blue)) pc->shootForceFuncChanger();
    const float tx = rng().range(-ballShowTorque, ballShowTorque);
    const float ty = rng().range(-ballShowTorque, ballShowTorque);
    const float tz = rng().range(-ballShowTorque, ballShowTorque);
    r->addTorque({tx, ty, tz});
}

void ballStart::onCollisionEnter(const Collision& c) {
    const std::string& tag = c.otherTag;
    const std::string& name = c.otherName;
    auto* ballSounds = [&]() -> effectControllerBall* {
        Object* o = scene().findWithTag("effectSourceBall");
        return o ? o->get<effectControllerBall>() : nullptr;
    }();

    // 1. Which side touched it last, for the power-ups; a leg touch lets the ball be slow a moment.
    if (isBlueTag(tag)) {
        if (u) u->lastHit = "blue";
        if (isRightLeg(name, "BluePlayer")) ballMinZSyncFunc();
    } else if (isRedTag(tag)) {
        if (u) u->lastHit = "red";
        if (isRightLeg(name, "RedPlayer")) ballMinZSyncFunc();
    }

    // 2. Ground: heavy until the first bounce, then the lighter play mass.
    if (tag == "Ground") {
        if (ballSounds) ballSounds->PlayTopYereCarpma();
        if (!topYereCarpti) {
            if (r) r->setMass(ballGamePlayMass);
            topYereCarpti = true;
        }
    }

    // 3. Striker boost.
    if (externalEffectsStriker) {
        if (tag == "player1_2" && name != "Head_jnt") {
            log::line("yo blue2");
            strikerBoost(blue2, true);
        } else if (tag == "player2_2" && name != "Head_jnt") {
            strikerBoost(red2, false);
        }
    }

    // 4. Keeper boost: a clearance from a keeper covering behind his striker.
    if (externalEffectsGK && r && c.other && blue1 && blue2 && red1 && red2) {
        const float ballZ = r->position().z, oZ = c.other->position().z;
        if (tag == "player1_1" && ballZ > oZ && blue1->position().z < blue2->position().z &&
            glm::distance(blue1->position(), blue2->position()) <= 5.f) {
            log::line("yo blue1 gk");
            if (boost(*r, gkCritShootVector, true))
                if (auto* pc = controllerOf(blue1)) pc->shootForceFuncChanger();
        } else if (tag == "player2_1" && ballZ < oZ && red1->position().z > red2->position().z &&
                   glm::distance(red1->position(), red2->position()) <= 5.f) {
            log::line("yo red1 gk");
            if (boost(*r, gkCritShootVector, false))
                if (auto* pc = controllerOf(red1)) pc->shootForceFuncChanger();
        }
    }

    // 5. Any player part.
    if (isPlayerTag(tag)) {
        ilkVurus = false;
        if (ballSounds) ballSounds->BallKickSound();
    }

    // 6. Crossbar.
    if (tag == "kaleDirekUst") {
        if (ballSounds) {
            ballSounds->PlayTopDirek();
            ballSounds->PlayTopDirek();
        }
        if (Object* cam = scene().find("Main Camera"))
            if (auto* fps = cam->get<FPSDisplay>()) fps->ShakeCamDirek();
    }

    // 7. A hard ball in the face knocks a player down, but only one that somebody else sent.
    if (name == "Head_jnt" && !ilkCarpis && r) {
        Object* hit = tag == "player1_1" ? blue1 : tag == "player1_2" ? blue2
                    : tag == "player2_1" ? red1  : tag == "player2_2" ? red2 : nullptr;
        const bool byOther = isPlayerTag(balllastHitTagName) && balllastHitTagName != tag;
        if (hit && byOther && std::abs(r->velocity().z) > kafaPunchForce)
            if (auto* pc = controllerOf(hit)) pc->yikilFunc();
    }

    // 8, 9. The side that kicks off touched it first: the CPU leaves its kick-off script.
    if (m && p && ilkCarpis) {
        if (isRedTag(tag) && m->sira_Red) {
            p->stopRoutine("startDelay");
            p->defence_FirstRedAttack();
            log::line("kırmızı ilk carpıs yaptı");
        }
        if (isBlueTag(tag) && !m->sira_Red) {
            p->stopRoutine("startDelay_");
            p->defence_FirstRedAttack_();
            log::line("mavi ilk carpıs yaptı");
        }
    }

    if (name != "awwwwwww") ilkCarpis = false;
    balllastHitTagName = tag;
}

}  // namespace bp
