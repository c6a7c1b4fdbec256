/*
 * Runs one endless routine for each side, tweening its two stands between a low and a high local
 * position. Each wait lasts as long as the tween before it, so one half-bob ends as the next
 * begins.
 */
#include "extras/crowd_control.h"

#include "engine/core/engine.h"

namespace bp {

namespace {
// A stand that is not set is skipped, and the side's other stand still moves.
void bob(Object* o, const glm::vec3& to, float t) {
    if (!o) return;
    TweenOptions linear;
    linear.ease = Ease::Linear;
    o->scene().engine()->tweens().moveLocal(*o, to, t, linear);
}
}  // namespace

void crowdControl::start() { startRoutine("startInit", startInit()); }

Routine crowdControl::startInit() {
    startRoutine("blueCrowdRoutine", blueCrowdRoutine(blueCrowdSpeed));
    // Puts red 0.12 s behind blue, so equal speeds do not move both sides in step.
    co_await WaitForSeconds(0.12);
    startRoutine("redCrowdRoutine", redCrowdRoutine(redCrowdSpeed));
}

// One full bob, then again with whatever speed the side has by then.
Routine crowdControl::blueCrowdRoutine(float t) {
    for (;;) {
        bob(crowd1, {-7.6f, -12.32f, 14.9f}, t);
        bob(crowd1_1, {-8.490974f, -9.740001f, 13.16f}, t);
        co_await WaitForSeconds(t);
        bob(crowd1, {-7.6f, -12.22f, 14.9f}, t);
        bob(crowd1_1, {-8.490974f, -9.81f, 13.16f}, t);
        co_await WaitForSeconds(t);
        // A new speed waits for the full bob to end: up to 1.2 s at 0.6.
        t = blueCrowdSpeed;
    }
}

Routine crowdControl::redCrowdRoutine(float t) {
    for (;;) {
        bob(crowd2, {-30.83f, -12.32f, 14.9f}, t);
        bob(crowd2_1, {-8.39214f, -9.739999f, 13.14205f}, t);
        co_await WaitForSeconds(t);
        bob(crowd2, {-30.83f, -12.22f, 14.9f}, t);
        bob(crowd2_1, {-8.39214f, -9.8f, 13.14205f}, t);
        co_await WaitForSeconds(t);
        t = redCrowdSpeed;
    }
}

}  // namespace bp
