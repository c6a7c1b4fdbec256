// The ball with its behaviours, its shadow, and the effect and pickup templates the match copies.
#include "extras/power_ups.h"
#include "extras/power_ups_taken.h"
#include "match/ball_start.h"
#include "match/goal_script.h"
#include "scenes/auto_remove.h"
#include "scenes/game_scene.h"
#include "scenes/scene_kit.h"
#include "scenes/tuning.h"

namespace bp {

using namespace tuning;

namespace {

// Builds an inactive original for the match to copy: while inactive, its removal timer does not
// start, so the template itself is not used up. A copy has to be activated to play.
Object& effectTemplate(Scene& s, const char* name, ParticleKind kind, int count, float lifetime, glm::vec3 area,
                       glm::vec3 velocity, float spread, glm::vec4 color, float size) {
    Object& o = kit::node(s, name);
    auto& p = o.add<ParticleEmitter>();
    p.kind = kind;
    p.burst = true;
    p.count = count;
    p.lifetime = lifetime;
    p.area = area;
    p.velocity = velocity;
    p.spread = spread;
    p.color = color;
    p.particleSize = size;
    // One second beyond the particle lifetime lets the burst finish before the copy goes: 3 s for
    // Konfeti gives 4 s, 0.9 s for HitSmoke gives 1.9 s.
    o.add<AutoRemove>().lifetime = lifetime + 1.f;
    o.setActive(false);
    return o;
}

void pickupTemplate(Scene& s, const char* name, const char* colour, glm::vec4 tint) {
    Object& o = kit::node(s, name);
    auto& c = o.add<SphereCollider>();
    // Half the 1.2 mesh size below, so a pickup is touched where its sphere is seen; being a
    // trigger, it does not push the ball away.
    c.radius = 0.6f;
    c.isTrigger = true;
    kit::mesh(o, MeshKind::Sphere, glm::vec3(1.2f), tint);
    o.add<powerUps_Taken>().thisPowerUp = colour;
    o.setActive(false);
}

}  // namespace

void buildBall(Scene& s) {
    Object& ball = kit::node(s, "SoccerBall", nullptr, {0.23f, 5.85f, -2.f});
    ball.setLocalScale(glm::vec3(kBallScale));
    auto& rb = ball.add<RigidBody>();
    rb.mass = 1.55f;
    rb.drag = kBallDrag;
    rb.angularDrag = kBallAngularDrag;
    rb.maxAngularVelocity = 25.f;
    rb.continuous = true;
    // A ball at rest stays in the simulation instead of being put to sleep.
    rb.canSleep = false;
    rb.linearFactor = kBallLinearFactor;  // stays in line with the players (x 0.23)
    auto& col = ball.add<SphereCollider>();
    // Radius before the object's scale; the mesh below is twice this value, so the visible ball
    // and the collider stay the same size at any kBallScale.
    col.radius = kBallRadiusUnit;
    col.material = kit::material(kBallFriction, kBallBounce);
    kit::mesh(ball, MeshKind::Sphere, glm::vec3(2.f * kBallRadiusUnit), {1.f, 1.f, 1.f, 1.f}, {0.f, 0.f, 0.f}, "ball");
    auto& bs = ball.add<ballStart>();
    bs.gkCritShootVector = kGkCritShootVector;
    bs.strikerCritShootVector = kStrikerCritShootVector;
    bs.externalEffectsStriker = kExternalEffectsStriker;
    // Points at the collider's own material, not a copy, so the collider must be added first and
    // stay as long as ballStart uses it.
    bs.pmat = &col.material;
    ball.add<goalScript>();
    ball.add<powerUps_>();


    // A separate object, not a child, so the ball's spin and scale do not reach it. It starts
    // under the ball, at the same x 0.23 and z -2.
    Object& shadow = kit::node(s, "ballShadow", nullptr, {0.23f, 0.02f, -2.f});
    auto& sm = kit::mesh(shadow, MeshKind::Quad, {0.8f, 1.f, 0.8f}, {0.f, 0.f, 0.f, 0.45f}, {0.f, 0.f, 0.f}, "shadow");
    sm.castShadow = false;

    // Effects the match copies: small and big confetti, the kick-hit smoke and the pickup burst.
    effectTemplate(s, "Konfeti", ParticleKind::Confetti, 140, 3.f, {0.6f, 0.3f, 0.6f}, {0.f, 7.f, 0.f}, 3.f,
                   {1.f, 1.f, 1.f, 1.f}, 0.12f);
    effectTemplate(s, "BigKonfeti", ParticleKind::Confetti, 400, 5.f, {6.f, 0.5f, 2.f}, {0.f, 4.f, 0.f}, 5.f,
                   {1.f, 1.f, 1.f, 1.f}, 0.14f);
    effectTemplate(s, "HitSmoke", ParticleKind::Smoke, 24, 0.9f, {0.2f, 0.2f, 0.2f}, {0.f, 1.2f, 0.f}, 1.2f,
                   {0.92f, 0.92f, 0.9f, 0.8f}, 0.35f);
    effectTemplate(s, "PowerUpTaken", ParticleKind::Sparkle, 60, 1.2f, {0.4f, 0.4f, 0.4f}, {0.f, 2.f, 0.f}, 3.f,
                   {1.f, 0.95f, 0.5f, 1.f}, 0.15f);

    // Only the colour word reaches powerUps_Taken and the tint is just for looks, so each loop
    // must pass a matching pair.
    const glm::vec4 yellow{1.f, 0.86f, 0.15f, 0.9f}, green{0.2f, 0.85f, 0.3f, 0.9f}, red{0.9f, 0.2f, 0.2f, 0.9f};
    for (const char* n : {"YELLOWpowerupballBiggerObj", "YELLOWpowerupballSmallerObj"}) pickupTemplate(s, n, "yellow", yellow);
    for (const char* n : {"GREENpowerupPlayerJumpIncrease", "GREENpowerupPlayerOppFreeze", "GREENpowerupBasketOwnDecrease",
                          "GREENpowerupBasketOppIncrease", "GREENpowerupHeadOwnIncrease", "GREENpowerupHeadOppDecrease"})
        pickupTemplate(s, n, "green", green);
    for (const char* n : {"REDpowerupPlayerJumpDecrease", "REDpowerupPlayerOwnFreeze", "REDpowerupBasketOppDecrease",
                          "REDpowerupBasketOwnIncrease", "REDpowerupHeadOppIncrease", "REDpowerupHeadOwnDecrease"})
        pickupTemplate(s, n, "red", red);
}

}  // namespace bp
