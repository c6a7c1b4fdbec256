/*
 * Moves one tumbling player, whose kick both makes the body jump and swings the leg. KickHold()
 * pushes the root body and tweens the twist limits of the leg's joint up, and KickRelease() tweens
 * them back. Between kicks, fixedUpdate() rights the body and caps its speed, while update()
 * refreshes masses, lean flags and the shadow. Jumps, knock-downs and kicks taken clear a flag and
 * leave it to a timed routine to set it again; ordinary self-righting needs three such flags set
 * at once. Blue plays towards +z and red towards -z, so pushes and lean tests are mirrored by
 * side.
 */
#include "match/player_controller2.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/physics_scene/components.h"
#include "extras/effect_controller.h"

#include <glm/geometric.hpp>
#include <cmath>
#include <string>

namespace bp {

namespace {
// Null when the scene has no tagged object or it lacks the component, so callers test the result
// before playing a sound.
effectController* effects(const Scene& s) {
    Object* o = s.findWithTag("effectSource");
    return o ? o->get<effectController>() : nullptr;
}
RigidBody* bodyOf(Object* o) { return o ? o->get<RigidBody>() : nullptr; }

// Side and role are in the name: "Blue..." or "Red...", and a keeper's name ends in 1.
bool namedBlue(const std::string& n) { return n.rfind("Blue", 0) == 0; }
bool namedKeeper(const std::string& n) { return !n.empty() && n.back() == '1'; }
}  // namespace

// ---- Role and pose --------------------------------------------------------------------------

bool PlayerController2::isBlue() const { return blue_ >= 0 ? blue_ == 1 : namedBlue(object()->name()); }

// A negative cached value means the name has not been read yet, and the name then decides.
bool PlayerController2::isKeeper() const { return keeper_ >= 0 ? keeper_ == 1 : namedKeeper(object()->name()); }

// Keeps a null for a part without a body, so that partBodies_, physicsParts_ and partsMassValue
// share one index. Must run again whenever the name or the parts change; start() repeats it for
// changes made since created().
void PlayerController2::cacheParts() {
    blue_ = namedBlue(object()->name()) ? 1 : 0;
    keeper_ = namedKeeper(object()->name()) ? 1 : 0;
    partBodies_.clear();
    for (Object* p : physicsParts_) partBodies_.push_back(bodyOf(p));
}

float PlayerController2::angleAboutX() const { return object()->eulerAngleX(); }

// The comparison is strict: with the ball at the player's own z it is not ahead for either side.
// For a player at z 2 and a ball at z 3, blue has it ahead and red has it behind.
bool PlayerController2::ballAhead() const {
    if (!Top_) return false;
    float pz = object()->position().z, bz = Top_->position().z;
    return isBlue() ? bz > pz : bz < pz;
}

CharacterJoint* PlayerController2::shooterJoint() const {
    return shooterLeg ? shooterLeg->get<CharacterJoint>() : nullptr;
}

// ---- Hooks ----------------------------------------------------------------------------------

void PlayerController2::created() {
    r = object()->get<RigidBody>();
    cacheParts();
}

void PlayerController2::onEnable() {
    if (!r) r = object()->get<RigidBody>();
    const std::string& n = object()->name();
    if (r && (n == "BluePlayer1" || n == "BluePlayer2" || n == "RedPlayer1" || n == "RedPlayer2")) {
        r->setCenterOfMass(glm::vec3(0.f));
    }
}

void PlayerController2::start() {
    if (Object* shadow = object()->findChild("playerShadow_")) {
        shadowProjector = shadow;
        // Once detached, the shadow is told from the other players' shadows only by this name.
        shadow->setName("playerShadow_" + object()->name());
        // Detached, so it neither moves nor turns with the tumbling body; update() places it.
        shadow->setParent(nullptr, true);
    }
    cacheParts();
    // Records the starting masses, which update() multiplies afresh each frame. A part of mass 2
    // with a multiplier of 3 therefore stays at 6 instead of growing frame by frame.
    if (partsMassChange) {
        if (partsMassValue.size() < physicsParts_.size()) partsMassValue.resize(physicsParts_.size(), 0.f);
        for (size_t i = 0; i < partBodies_.size(); ++i)
            if (RigidBody* b = partBodies_[i]) partsMassValue[i] = b->mass;
    }
    // Drawing interpolates every body between physics steps, so there is nothing to switch on.
}

void PlayerController2::update() {
    if (!r) return;
    // While this flag is set, the value replaces the zero centre of mass given in onEnable().
    if (centerOffMassChange) {
        r->setCenterOfMass(centerOffMass_);
    }
    if (partsMassChange2)
        for (size_t i = 0; i < partBodies_.size() && i < partsMassValue.size(); ++i)
            if (RigidBody* b = partBodies_[i]) b->setMass(massMultiplier * partsMassValue[i]);
    if (partsMassChange3)
        for (RigidBody* b : partBodies_)
            if (b) b->setMaxAngularVelocity(maxAng);
    r->setMaxAngularVelocity(maxAng);

    if (devKeyDown && object()->name() == "BluePlayer2") {
        if (devKeyDown('Q')) r->addTorque(glm::vec3(-16500.f, 0.f, 0.f));
        if (devKeyDown('W')) r->addTorque(glm::vec3(16500.f, 0.f, 0.f));
    }

    // Angles run from 0 to 360, so a lean the other way shows up as 270 to 350. Within 10 degrees
    // of upright neither flag is set. At 30 degrees blue gets oneYatik and red, who faces the
    // other way, gets arkayaYatik.
    float a = angleAboutX();
    bool forward = a > 10.f && a < 90.f;
    bool backward = a > 270.f && a < 350.f;
    if (!isBlue()) std::swap(forward, backward);
    oneYatik = forward;
    arkayaYatik = backward;

    if (shadowProjector) {
        // The shadow slides along x and z by the body's height, as under slanting light: at height
        // 2 with a zero follow vector it lies 2 units lower on both axes. It stays just above the
        // plane y = 0.
        glm::vec3 p = object()->position();
        shadowProjector->setPosition(glm::vec3(p.x - p.y - shadowProjectorFollowVector.x, 0.01f,
                                               p.z - p.y - shadowProjectorFollowVector.z));
    }
}

// The torque grows with the distance from upright and changes sign with the side of the lean: 20
// degrees gives balance_factor * 20 / balancePercentFactor, and 340 gives the negative of that.
// Angles outside both limit ranges get none. balancePercentFactor must not be zero.
void PlayerController2::selfRightingTorque(float scale) {
    float a = angleAboutX();
    if (a > balanceUpLimits.x && a < balanceUpLimits.y)
        r->addTorque(glm::vec3(balance_factor * a / balancePercentFactor * scale, 0.f, 0.f));
    if (a > balanceDownLimits.x && a < balanceDownLimits.y)
        r->addTorque(glm::vec3(-balance_factor * (360.f - a) / balancePercentFactor * scale, 0.f, 0.f));
}

void PlayerController2::fixedUpdate() {
    if (!r) return;
    // Needs a foot on the ground and three flags: the first is off during a knock-down, the second
    // for 0.5 s after being kicked, the third for 0.3 s after an upright jump.
    if ((leftLegOnGround || rightLegOnGround) && balanceToBalance && balanceToBalance2 && balanceToBalance3)
        selfRightingTorque(1.f);
    // Mashing towards the ball would tip the player onto his face; pull him back harder.
    if (isSpamming && ballAhead()) selfRightingTorque(spammingBalanceForce);
    // A stunned player is left uncapped so that the knock-down impulse can spin him freely.
    if (!isStunnedKafaPunch) {
        glm::vec3 w = r->angularVelocity();
        // Capping the spin also drops its y and z parts: with maxAngular at 1.85, a spin of (3, 1,
        // 0) becomes (1.85, 0, 0). The velocity cap below changes z alone.
        if (w.x > maxAngular) r->setAngularVelocity(glm::vec3(maxAngular, 0.f, 0.f));
        else if (w.x < -maxAngular) r->setAngularVelocity(glm::vec3(-maxAngular, 0.f, 0.f));
        glm::vec3 v = r->velocity();
        if (v.z > maxVelocity) r->setVelocity(glm::vec3(v.x, v.y, maxVelocity));
        else if (v.z < -maxVelocity) r->setVelocity(glm::vec3(v.x, v.y, -maxVelocity));
    }
}

// ---- Kick press and release -----------------------------------------------------------------

void PlayerController2::KickHold() {
    if (!r) return;
    // During the cooldown a press neither jumps nor counts towards mashing, but it still swings
    // the leg further down.
    if (!jumpOnCD) {
        float now = float(engine().clock().time());
        // Presses write the two times in turn, so their difference is the gap between the last two
        // counted presses. Presses at 1.0 and 1.2 s are 0.2 apart and count as mashing; a third at
        // 1.6 overwrites the first time, and the gap of 0.4 ends it. The first press has nothing
        // to compare with, hence isSpamControlStarted.
        if (isSpammingTurn1) {
            isSpammingTime1 = now;
            isSpammingTurn1 = false;
            isSpammingTurn2 = true;
        } else {
            isSpammingTime2 = now;
            isSpammingTurn2 = false;
            isSpammingTurn1 = true;
            isSpamControlStarted = true;
        }
        if (isSpamControlStarted) isSpamming = std::abs(isSpammingTime2 - isSpammingTime1) <= 0.25f;

        if ((leftLegOnGround || rightLegOnGround) && !isStunnedKafaPunch) {
            const bool blue = isBlue();
            const float f = ziplama_factor;
            const glm::vec3 u = object()->up();
            const glm::vec3 pos = object()->position();
            const glm::vec3 ball = Top_ ? Top_->position() : pos;
            const bool ahead = ballAhead();
            // Mashing close behind a low ball earns no push, though the cooldown, the sound and
            // the leg swing still follow.
            const bool mashBlocks = isSpamming && ahead && std::abs(pos.z - ball.z) <= 5.f && ball.y < 2.5f;
            const bool inOwnGoal = blue ? pos.z < -8.6f : pos.z > 8.6f;
            const float side = blue ? 1.f : -1.f;
            bool pushed = false;
            glm::vec3 force(0.f);
            if (isKeeper()) {
                // The order of cases matters: getting out of his own goal comes before the ball's
                // position, and ignores both lean and mashing.
                if (inOwnGoal) {
                    force = {0.f, ziplama_factorGK_ * std::abs(u.y), side * ziplama_factorGK_ * playerGoalAuterForce};
                    pushed = true;
                } else if (!ahead) {
                    // With the ball behind him the keeper jumps back towards his own goal
                    // whichever way he leans: the absolute value fixes the size and -side the
                    // direction. For blue with f 100, u.z 0.5 and vector3UpY 1, z is -50.
                    force = {0.f, f * std::abs(u.y), -side * f * std::abs(u.z * vector3UpY)};
                    pushed = true;
                } else if (!mashBlocks) {
                    force = {0.f, f * std::abs(u.y), f * u.z * vector3UpY};
                    pushed = true;
                }
            } else if (inOwnGoal) {
                force = {0.f, f * std::abs(u.y), side * f * playerGoalAuterForce};
                pushed = true;
            } else if (!mashBlocks) {
                // The striker has no backward case: he jumps the way he leans, since u.z carries
                // the sign.
                force = {0.f, f * std::abs(u.y), f * u.z * transformPower.z};
                pushed = true;
            }
            if (pushed) {
                r->addForce(force, ForceMode::Force);
                isOnGroundCertainlyFlag = true;
                // Suspends self-righting briefly so that it does not work against the jump.
                balanceFlagFuncChanger();
            }
            // Has to be set here, because the routine only clears it after its wait.
            jumpOnCD = true;
            if (auto* fx = effects(scene())) fx->PlayJump();
            startRoutine("PlayerControllerCD", PlayerControllerCD());
        }
    }

    // A release tween still running would fight the new swing over the same joint limits.
    stopLegTweens();
    if (isStunnedKafaPunch) return;
    CharacterJoint* j = shooterJoint();
    if (!j) return;
    // Starting from the current limits lets a swing that interrupts another carry on without a
    // jump.
    const float low = j->lowTwistLimit.limit, high = j->highTwistLimit.limit;
    const float a = angleAboutX();
    // A player already tipped far forward gets a shorter swing in half the time. Blue at 70
    // degrees ends with limits 36 and 38; at 30 degrees he ends with 98 and 100. The limits finish
    // 2 degrees apart, which forces the leg to that angle.
    const bool farForward = isBlue() ? (a > 65.f && a < 90.f) : (a > 270.f && a < 295.f);
    auto& tw = engine().tweens();
    const double t = farForward ? legShootTime * 0.5 : legShootTime;
    legShootTween2 = tw.value(*shooterLeg, "legShootTween2", low, farForward ? 36.f : 98.f, t,
                              [this](float v) { LegMethodShoot2(v); });
    legShootTween1 = tw.value(*shooterLeg, "legShootTween1", high, farForward ? 38.f : 100.f, t,
                              [this](float v) { LegMethodShoot1(v); });
    if (!farForward)
        if (auto* fx = effects(scene())) fx->playJumpUp();
    isShootingNow = true;
}

// Brings the limits back to -5 and 5, where the leg hangs with a little play. There is no stun
// test, so a leg can be lowered during a knock-down.
void PlayerController2::KickRelease() {
    stopLegTweens();
    if (CharacterJoint* j = shooterJoint()) {
        auto& tw = engine().tweens();
        legReleaseTween2 = tw.value(*shooterLeg, "legReleaseTween2", j->lowTwistLimit.limit, -5.f,
                                    legReleaseTime, [this](float v) { LegMethodRelease2(v); });
        legReleaseTween1 = tw.value(*shooterLeg, "legReleaseTween1", j->highTwistLimit.limit, 5.f,
                                    legReleaseTime, [this](float v) { LegMethodRelease1(v); });
    }
    isShootingNow = false;
}

void PlayerController2::stopLegTweens() {
    auto& tw = engine().tweens();
    for (TweenId* id : {&legShootTween1, &legShootTween2, &legReleaseTween1, &legReleaseTween2}) {
        // Zero stands for no tween, so a cancelled id is not cancelled again.
        if (*id) tw.cancel(*id);
        *id = 0;
    }
}

void PlayerController2::LegMethodShoot1(float v) {
    if (CharacterJoint* j = shooterJoint()) {
        // Edits a copy and hands it to the setter, which keeps the limit's other fields as they
        // were.
        JointLimit l = j->highTwistLimit;
        l.limit = v;
        j->setHighTwistLimit(l);
    }
}

void PlayerController2::LegMethodShoot2(float v) {
    if (CharacterJoint* j = shooterJoint()) {
        JointLimit l = j->lowTwistLimit;
        l.limit = v;
        j->setLowTwistLimit(l);
    }
}

void PlayerController2::LegMethodRelease1(float v) { LegMethodShoot1(v); }
void PlayerController2::LegMethodRelease2(float v) { LegMethodShoot2(v); }

// ---- Knock-down, being kicked, pauses ---------------------------------------------------------

void PlayerController2::yikilFunc() {
    // Another hit during the stun is ignored, so it does not prolong the two seconds.
    if (isStunnedKafaPunch) return;
    stopRoutine("yikilNumerator");
    startRoutine("yikilNumerator", yikilNumerator());
}

Routine PlayerController2::yikilNumerator() {
    if (auto* fx = effects(scene())) {
        fx->PlaykafaPunch();
        fx->PlaykafaPunch();
    }
    balanceToBalance = false;
    isStunnedKafaPunch = true;
    maxAngular = 5.f;
    if (r) r->addTorque(glm::vec3(isBlue() ? -kafaHeadShotTorq : kafaHeadShotTorq, 0.f, 0.f), ForceMode::Impulse);
    co_await WaitForSeconds(2.0);
    maxAngular = 1.85f;
    balanceToBalance = true;
    isStunnedKafaPunch = false;
}

void PlayerController2::shootSoundFuncChanger() {
    // The flag gates the push as well as the sound: contacts within 0.2 s of the first count as
    // one kick.
    if (!kickSoundEnableFlag) return;
    startRoutine("shootSoundNumChanger", shootSoundNumChanger());
    balanceToKickFuncChanger();
    if (!r) return;
    const float s = isBlue() ? -1.f : 1.f;
    r->addForce(s * tekmeYemeFactor, ForceMode::Force);
    r->addTorque(glm::vec3(s * tekmeTorque, 0.f, 0.f), ForceMode::Force);
}

void PlayerController2::shootFriendSoundFuncChanger() {
    if (!kickFriendSoundEnableFlag) return;
    startRoutine("shootFriendSoundNumChanger", shootFriendSoundNumChanger());
    // Opposite in sign to an opponent's kick: a team-mate's sends blue towards +z, without torque
    // or a pause in self-righting.
    if (r) r->addForce(glm::vec3(0.f, 0.f, isBlue() ? tekmeYemeFactor.z : -tekmeYemeFactor.z), ForceMode::Force);
}

void PlayerController2::shootForceFuncChanger() {
    if (shootForceEnableFlag) startRoutine("shootForceNumChanger", shootForceNumChanger());
}

void PlayerController2::balanceToKickFuncChanger() {
    if (balanceToBalance2) startRoutine("balanceToKickNumChanger", balanceToKickNumChanger());
}

void PlayerController2::balanceFlagFuncChanger() {
    // A player with either lean flag set keeps self-righting through his jump. The lean flags are
    // those of the last update().
    if (balanceToBalance3 && balanceToBalance4 && !oneYatik && !arkayaYatik)
        startRoutine("balanceFlagNumChanger", balanceFlagNumChanger());
}

// Callers test the flag before starting a routine of this kind; a second one running alongside
// would let the earlier one set the flag too soon.
Routine PlayerController2::shootForceNumChanger() {
    shootForceEnableFlag = false;
    co_await WaitForSeconds(1.5);
    shootForceEnableFlag = true;
}

Routine PlayerController2::balanceToKickNumChanger() {
    balanceToBalance2 = false;
    co_await WaitForSeconds(0.5);
    balanceToBalance2 = true;
}

Routine PlayerController2::balanceFlagNumChanger() {
    balanceToBalance3 = false;
    co_await WaitForSeconds(0.3);
    balanceToBalance3 = true;
}

// Started by the kick-off reset: for 0.3 s a jump cannot suspend self-righting, so the player
// settles first.
Routine PlayerController2::balanceFlag4NumChanger() {
    balanceToBalance4 = false;
    co_await WaitForSeconds(0.3);
    balanceToBalance4 = true;
}

Routine PlayerController2::shootSoundNumChanger() {
    kickSoundEnableFlag = false;
    co_await WaitForSeconds(0.2);
    kickSoundEnableFlag = true;
}

Routine PlayerController2::shootFriendSoundNumChanger() {
    kickFriendSoundEnableFlag = false;
    co_await WaitForSeconds(0.2);
    kickFriendSoundEnableFlag = true;
}

Routine PlayerController2::PlayerControllerCD() {
    co_await WaitForSeconds(0.1);
    jumpOnCD = false;
}

// ---- Kick-off reset and freezing --------------------------------------------------------------

void PlayerController2::resetPlayerPhysicsValues() {
    // The kinematic switch stops every part; a frozen player stays frozen.
    for (Object* p : physicsParts_)
        if (RigidBody* b = bodyOf(p)) {
            b->setKinematic(true);
            b->setKinematic(frozen_);
        }
    if (r) {
        r->setKinematic(true);
        r->setKinematic(frozen_);
        r->setVelocity(glm::vec3(0.f));
        r->setAngularVelocity(glm::vec3(0.f));
        // glm takes w first, so this is the identity rotation: upright.
        r->setRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    }
    // A stopped routine never gets past its wait, so the stun and balance flags are restored here.
    stopRoutine("yikilNumerator");
    isStunnedKafaPunch = false;
    balanceToBalance = true;

    isSpammingTime1 = 0.f;
    isSpammingTime2 = 0.f;
    // The next press must write the first time and be compared with nothing, or it would be
    // measured against a press from before the reset.
    isSpammingTurn1 = true;
    isSpammingTurn2 = false;
    isSpamControlStarted = false;
    isSpamming = false;

    startRoutine("balanceFlag4NumChanger", balanceFlag4NumChanger());
}

void PlayerController2::freezePlayer() {
    // Remembered so that a reset during the freeze leaves the bodies kinematic. Routines and
    // tweens are not stopped here.
    frozen_ = true;
    for (Object* p : physicsParts_)
        if (RigidBody* b = bodyOf(p)) b->setKinematic(true);
    if (r) r->setKinematic(true);
}

void PlayerController2::unfreezePlayer() {
    // Cleared so that later resets leave the bodies moving. The listed parts all become dynamic,
    // whatever they were before the freeze.
    frozen_ = false;
    for (Object* p : physicsParts_)
        if (RigidBody* b = bodyOf(p)) b->setKinematic(false);
    if (r) r->setKinematic(false);
}

}  // namespace bp
