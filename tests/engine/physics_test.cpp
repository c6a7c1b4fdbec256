/*
 * Drives the physics world directly, without scene objects, and compares what it does with values
 * worked out by hand. Each test builds its own world, fills it through the fixture helpers or
 * plain descriptors, advances it in fixed steps of kDt and reads the outcome through body,
 * collider and joint handles. Pushes and changes are made between steps, and contact events are
 * read after each one. No state passes from one test to another. Where gravity would blur a
 * result, the world is made without it.
 */
#include "engine/physics/world.h"
#include "tests/engine/physics_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace bp::phys;
using namespace bp::phys::fixture;

namespace {

// Highest centre height reached after the first bounce, above the resting height.
float firstRebound(World& w, Body ball, float radius) {
    // Skips the fall: heights count only once the ball first moves upwards.
    bool rising = false;
    float top = 0.f;
    // The step limit ends the loop for a ball that never rises or never turns; without a bounce
    // the result stays 0, which the case with restitution 0 expects.
    for (int i = 0; i < 400; ++i) {
        w.step(kDt);
        const float vy = ball.velocity().y;
        if (!rising && vy > 0.f) rising = true;
        if (rising) {
            top = std::max(top, ball.position().y - radius);
            // Leaves at the first peak, so later bounces play no part.
            if (vy < 0.f) break;
        }
    }
    return top;
}

struct BounceCase {
    float ball;
    Combine ballRule;
    float ground;
    Combine groundRule;
    float expected;  // the restitution the rule gives
};

}  // namespace

TEST(Physics, DroppedBallBouncesToTheHeightItsMaterialsGive) {
    // In the mixed rows the rule other than Average decides, whichever side holds it. Row two
    // gives max(0.9, 0) = 0.9 where averaging would give 0.45; row four gives min(0.6, 1) = 0.6
    // where averaging would give 0.8.
    const BounceCase cases[] = {
        {0.8f, Combine::Average, 0.8f, Combine::Average, 0.8f},
        {0.9f, Combine::Maximum, 0.f, Combine::Average, 0.9f},
        {0.8f, Combine::Multiply, 0.5f, Combine::Average, 0.4f},
        {0.6f, Combine::Average, 1.f, Combine::Minimum, 0.6f},
        {0.f, Combine::Average, 0.f, Combine::Average, 0.f},
    };
    const float drop = 2.f;
    for (bool ccd : {false, true})
        for (const BounceCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "ccd " << ccd << " expected e " << c.expected);
            World w;
            addGround(w, c.ground, c.groundRule);
            const float r = 0.25f;
            Body ball = addBall(w, {.position = {0.f, drop + r, 0.f}, .radius = r, .bounciness = c.ball,
                                    .rule = c.ballRule, .ccd = ccd});
            const float top = firstRebound(w, ball, r);
            // Speed after the hit is e times the speed before, and height goes with its square:
            // 0.8 * 0.8 * 2 = 1.28.
            const float ideal = c.expected * c.expected * drop;
            // The fixed 0.02 keeps some tolerance when the ideal height is 0 and the relative part
            // vanishes.
            EXPECT_NEAR(top, ideal, 0.05f * ideal + 0.02f);
        }
}

TEST(Physics, ContinuousCollisionStopsTunnellingAndKeepsTheBounce) {
    for (bool ccd : {false, true}) {
        SCOPED_TRACE(ccd ? "ccd" : "discrete");
        World w({.gravity = {0.f, 0.f, 0.f}});
        ColliderDesc wall;
        // Fills z = 4.98 to 5.02. Stepping 0.8 at a time, the ball's centre is at 4.8 and then
        // 5.6; with radius 0.1 it reaches 4.9 before and starts at 5.5 after, so neither position
        // overlaps the wall.
        wall.halfExtents = {2.f, 2.f, 0.02f};
        wall.position = {0.f, 0.f, 5.f};
        wall.material.bounciness = 0.8f;
        wall.tag = "kaleDirekUst";
        wall.owner = 3;
        Collider wallCollider = w.addCollider(wall);
        Body ball = addBall(w, {.position = {0.f, 0.f, 0.f}, .radius = 0.1f, .bounciness = 0.8f, .ccd = ccd});
        ball.setVelocity({0.f, 0.f, 40.f});  // 0.8 m per step against a 4 cm wall
        bool touched = false;
        for (int i = 0; i < 20; ++i) {
            w.step(kDt);
            for (const ContactEvent& e : w.events())
                if (e.phase == ContactPhase::Enter && (e.a.collider == wallCollider || e.b.collider == wallCollider)) {
                    touched = true;
                    // The wall may be either side of the pair, so the ball's side is picked by
                    // comparing handles.
                    const ContactSide& ballSide = e.a.collider == wallCollider ? e.b : e.a;
                    EXPECT_LT(ballSide.velocity.z, 0.f);  // the velocity the hit produced
                    EXPECT_EQ(ballSide.owner, 7u);
                }
        }
        if (ccd) {
            EXPECT_TRUE(touched);
            EXPECT_LT(ball.position().z, 5.f);
            EXPECT_NEAR(ball.velocity().z, -32.f, 0.5f);  // 0.8 of 40 back
        } else {
            EXPECT_GT(ball.position().z, 5.f);  // straight through: why the ball needs the sweep
        }
    }
}

TEST(Physics, ForceModesChangeVelocityAsTheirNamesSay) {
    struct Case {
        ForceMode mode;
        float expected;  // along x after one step, for 10 units on 2 kg
    } cases[] = {
        {ForceMode::Force, 10.f * kDt / 2.f},
        {ForceMode::Acceleration, 10.f * kDt},
        {ForceMode::Impulse, 10.f / 2.f},
        {ForceMode::VelocityChange, 10.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        World w({.gravity = {0.f, 0.f, 0.f}});
        BodyDesc d;
        d.mass = 2.f;
        d.angularDrag = 0.f;
        // The impulse case spins the sphere to 10 / 0.2 = 50 radians a second, so the cap must lie
        // above that or it would clip the result.
        d.maxAngularVelocity = 100.f;
        Body b = w.createBody(d);
        ColliderDesc sphere;
        sphere.shape = Shape::Sphere;
        sphere.radius = 0.5f;
        w.addCollider(sphere, b);
        b.addForce({10.f, 0.f, 0.f}, c.mode);
        b.addTorque({0.f, 10.f, 0.f}, c.mode);
        w.step(kDt);
        EXPECT_NEAR(b.velocity().x, c.expected, 1e-4f);
        // A solid sphere: I = 0.4 m r^2 = 0.2, so a torque turns it 5 times what a force moves it.
        const float inertiaFactor = (c.mode == ForceMode::Force || c.mode == ForceMode::Impulse) ? 2.f / 0.2f : 1.f;
        // The expected value already contains the division by 2 kg where mass matters. The factor
        // takes that out and divides by the inertia instead: for an impulse, 5 * 2 / 0.2 = 50.
        EXPECT_NEAR(b.angularVelocity().y, c.expected * inertiaFactor, 1e-3f);
        w.step(kDt);  // a force lasts one step only
        EXPECT_NEAR(b.velocity().x, c.expected, 1e-4f);
    }
}

TEST(Physics, AngularSpeedIsCappedAfterEachStep) {
    for (float cap : {7.f, 25.f, 70.f}) {
        World w({.gravity = {0.f, 0.f, 0.f}});
        Body b = addBall(w, {.radius = 0.3f, .mass = 1.f});
        b.setMaxAngularVelocity(cap);
        // As a velocity change, 500 is far above the largest cap of 70, so every case is really
        // clipped.
        b.addTorque({0.f, 0.f, 500.f}, ForceMode::VelocityChange);
        w.step(kDt);
        EXPECT_NEAR(glm::length(b.angularVelocity()), cap, 1e-3f * cap);
    }
}

TEST(Physics, KinematicBodiesStayPutCarryLoadsAndStopWhenSwitched) {
    World w;
    Body platform = addBox(w, {0.f, 1.f, 0.f}, {1.f, 0.1f, 1.f}, 50.f, 2);
    platform.setKinematic(true);
    Body box = addBox(w, {0.f, 1.6f, 0.f}, {0.2f, 0.2f, 0.2f}, 1.f, 3);
    run(w, 50);
    EXPECT_NEAR(platform.position().y, 1.f, 1e-6f);
    EXPECT_NEAR(box.position().y, 1.1f + 0.2f, 0.02f);  // resting on the platform

    platform.setPosition({0.f, 3.f, 0.f});  // a kinematic body goes where it is put
    // Read before any step, so the new position has to be visible at once.
    EXPECT_FLOAT_EQ(platform.position().y, 3.f);
    run(w, 60);
    EXPECT_FLOAT_EQ(platform.position().y, 3.f);
    // This world has no ground, so nothing stops the box once the platform is gone.
    EXPECT_LT(box.position().y, 1.f);  // left behind, falling

    // Gives the box a known speed first, so the zero read below must come from switching to
    // kinematic.
    box.setVelocity({0.f, -5.f, 0.f});
    box.setKinematic(true);
    EXPECT_EQ(box.velocity(), glm::vec3(0.f));
    const float held = box.position().y;
    run(w, 10);
    EXPECT_FLOAT_EQ(box.position().y, held);
    box.setKinematic(false);
    run(w, 10);
    EXPECT_LT(box.position().y, held - 0.1f);
}

TEST(Physics, ScaledColliderKeepsMassAndGrowsItsShape) {
    World w;
    addGround(w);
    Collider shape;
    Body ball = addBall(w, {.position = {0.f, 0.25f, 0.f}, .radius = 0.25f}, &shape);
    run(w, 20);
    EXPECT_NEAR(ball.position().y, 0.25f, 0.01f);
    const glm::vec3 inertia = ball.inertia();
    // The centre is still at 0.25 while the radius becomes 0.5, so the ball starts 0.25 deep in
    // the ground and the following steps must push it out.
    shape.setScale(glm::vec3(2.f));
    run(w, 40);
    EXPECT_NEAR(ball.position().y, 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(ball.mass(), 1.25f);
    // A sphere's inertia grows with the square of its radius; at unchanged mass, twice the radius
    // gives four times the inertia.
    EXPECT_NEAR(ball.inertia().x, inertia.x * 4.f, 1e-4f);
}

TEST(Physics, CentreOfMassMovesWithoutMovingTheBody) {
    World w({.gravity = {0.f, 0.f, 0.f}});
    Body b = addBox(w, {1.f, 2.f, 3.f}, {0.5f, 1.f, 0.5f}, 4.f, 1);
    // Turned on purpose: a local offset wrongly used as a world offset would go unnoticed on an
    // upright body.
    b.setRotation(glm::angleAxis(0.5f, glm::vec3(0.f, 0.f, 1.f)));
    const bp::phys::Pose before = b.pose();
    b.setCenterOfMass({0.f, -0.8f, 0.f});
    EXPECT_NEAR(glm::distance(b.position(), before.position), 0.f, 1e-5f);
    EXPECT_NEAR(glm::distance(b.worldCenterOfMass(), before.position + before.rotation * glm::vec3(0.f, -0.8f, 0.f)), 0.f, 1e-5f);
    // Pushed at its centre of mass it moves without turning.
    b.addForceAtPosition({10.f, 0.f, 0.f}, b.worldCenterOfMass(), ForceMode::Impulse);
    w.step(kDt);
    EXPECT_NEAR(glm::length(b.angularVelocity()), 0.f, 1e-5f);
    // An impulse of 10 on 4 kg gives 2.5.
    EXPECT_NEAR(b.velocity().x, 2.5f, 1e-4f);
}

TEST(Physics, HandlesOfDestroyedThingsReadAsNothing) {
    // Declared outside the block so that these handles outlive the world they point into.
    Body kept;
    Collider keptCollider;
    {
        World w;
        addGround(w);
        Body ball = addBall(w, {.position = {0.f, 1.f, 0.f}});
        Body other = addBox(w, {0.f, 3.f, 0.f}, glm::vec3(0.2f), 1.f, 9);
        Joint j = w.createFixedJoint({.body = ball, .connectedBody = other});
        ASSERT_TRUE(j.valid());
        w.destroy(ball);
        EXPECT_FALSE(ball.valid());
        EXPECT_FALSE(j.valid());
        ball.setVelocity({1.f, 2.f, 3.f});  // harmless
        EXPECT_EQ(ball.velocity(), glm::vec3(0.f));
        Body reused = addBall(w, {.position = {0.f, 1.f, 0.f}});
        EXPECT_FALSE(ball.valid());  // a recycled slot is not the old body
        EXPECT_TRUE(reused.valid());
        kept = other;
        // Straight down from y = 10 the ray meets the box at 3 before the ball at 1, so the
        // collider found is the one with owner 9.
        keptCollider = w.raycast({0.f, 10.f, 0.f}, {0.f, -1.f, 0.f}, 20.f)->collider;
        EXPECT_EQ(keptCollider.owner(), 9u);
        run(w, 5);
    }
    EXPECT_FALSE(kept.valid());  // its world is gone
    EXPECT_FALSE(keptCollider.valid());
    EXPECT_EQ(keptCollider.tag(), "");
}

TEST(Physics, RaycastFindsTheClosestSolidColliderAndSkipsTriggers) {
    World w;
    addGround(w);
    ColliderDesc trigger;
    trigger.halfExtents = glm::vec3(1.f);
    trigger.position = {0.f, 2.f, 0.f};
    trigger.isTrigger = true;
    trigger.owner = 5;
    w.addCollider(trigger);
    // The direction has length 2, yet the distance must come back as 5 in world units, so it may
    // not be scaled by the vector's length. The trigger box from y = 1 to 3 lies on the way and
    // has to be passed over.
    auto hit = w.raycast({0.f, 5.f, 0.f}, {0.f, -2.f, 0.f}, 10.f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->owner, 1u);
    EXPECT_NEAR(hit->point.y, 0.f, 1e-4f);
    EXPECT_NEAR(hit->distance, 5.f, 1e-4f);
    EXPECT_NEAR(hit->normal.y, 1.f, 1e-4f);
    auto withTriggers = w.raycast({0.f, 5.f, 0.f}, {0.f, -1.f, 0.f}, 10.f, 0xffffffffu, true);
    ASSERT_TRUE(withTriggers);
    EXPECT_EQ(withTriggers->owner, 5u);
    EXPECT_FALSE(w.raycast({0.f, 5.f, 0.f}, {0.f, 1.f, 0.f}, 10.f));
}

TEST(Physics, InterpolationRunsFromTheLastStepAndTeleportsDoNotSmear) {
    World w({.gravity = {0.f, 0.f, 0.f}});
    Body b = addBall(w, {.position = {0.f, 1.f, 0.f}});
    b.setVelocity({5.f, 0.f, 0.f});
    w.step(kDt);
    EXPECT_FLOAT_EQ(b.previousPose().position.x, 0.f);
    // One step at speed 5 moves 0.1, and half of that is 0.05.
    EXPECT_NEAR(b.interpolatedPose(0.5f).position.x, 0.05f, 1e-5f);
    EXPECT_EQ(b.interpolatedPose(1.f).position, b.position());
    b.setPosition({10.f, 1.f, 0.f});
    // A teleport must move the previous pose as well; otherwise blending would draw the ball
    // sweeping across from where it was.
    EXPECT_EQ(b.interpolatedPose(0.f).position, glm::vec3(10.f, 1.f, 0.f));
}

TEST(Physics, RestingBodiesSleepUnlessTheyMayNot) {
    World w;
    addGround(w);
    // Both boxes start with their undersides exactly on the ground, so they have no fall to settle
    // from.
    Body dozer = addBox(w, {-1.f, 0.2f, 0.f}, glm::vec3(0.2f), 1.f, 2);
    Body player = addBox(w, {1.f, 0.2f, 0.f}, glm::vec3(0.2f), 1.f, 3);
    player.setCanSleep(false);
    run(w, 200);
    EXPECT_TRUE(dozer.isSleeping());
    EXPECT_FALSE(player.isSleeping());
    dozer.addForce({0.f, 0.f, 50.f}, ForceMode::Impulse);  // a push wakes it
    // Checked before the next step: adding the force has to wake the body itself, or the impulse
    // might never be applied.
    EXPECT_FALSE(dozer.isSleeping());
    w.step(kDt);
    EXPECT_GT(dozer.velocity().z, 1.f);
}
