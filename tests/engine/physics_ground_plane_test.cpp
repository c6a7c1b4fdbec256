// The ground as a plane, and bodies held to the y-z plane as the match's figures are.
#include "engine/physics/world.h"
#include "tests/engine/physics_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace bp::phys;
using namespace bp::phys::fixture;

namespace {

Collider addGroundPlane(World& w, float bounciness = 0.f) {
    ColliderDesc d;
    d.shape = Shape::Plane;
    d.material.bounciness = bounciness;
    d.name = "Pitch";
    d.tag = "Ground";
    d.owner = 1;
    return w.addCollider(d);
}

float wrapDegrees(float a) { return a - 360.f * std::round(a / 360.f); }

// Turn about x in degrees (-180..180), from a rotation about x alone.
float pitchDegrees(const Body& b) {
    const glm::quat q = b.rotation();
    return wrapDegrees(glm::degrees(2.f * std::atan2(q.x, q.w)));
}

// A torso with one boot reaching out ahead of it (forward = +z, or -z mirrored), held to the plane
// x = at.x, as a player is: it moves along y and z and turns about x only.
Body addFigure(World& w, glm::vec3 at, float forward, std::uint64_t owner) {
    BodyDesc b;
    b.position = at;
    b.mass = 20.f;
    b.canSleep = false;
    b.owner = owner;
    b.linearFactor = {0.f, 1.f, 1.f};
    b.angularFactor = {1.f, 0.f, 0.f};
    Body body = w.createBody(b);
    ColliderDesc torso;
    torso.halfExtents = {0.4f, 0.5f, 0.25f};
    torso.position = {0.f, 0.9f, 0.f};
    torso.owner = owner;
    w.addCollider(torso, body);
    ColliderDesc boot;  // under one side only, so the body is not symmetric across x
    boot.halfExtents = {0.12f, 0.09f, 0.3f};
    boot.position = {0.2f, 0.09f, forward * 0.2f};
    boot.owner = owner;
    w.addCollider(boot, body);
    return body;
}

}  // namespace

// Whatever rests on, bounces off or is cast at the ground finds the plane where it found the top
// of the ground's box, with the same name and tag in its contacts.
TEST(GroundPlane, HoldsBouncesAndAnswersAsTheGroundBoxDoes) {
    struct Seen {
        float restY = 0.f, bounceTop = 0.f, rayY = 0.f, fastBallY = 0.f;
        bool enteredGround = false, stayedOnGround = false;
    };
    auto play = [](bool plane) {
        World w;
        plane ? addGroundPlane(w, 0.5f) : addGround(w, 0.5f);
        Seen seen;
        Body box = addBox(w, {3.f, 1.f, 0.f}, {0.3f, 0.2f, 0.4f}, 5.f, 3);
        Body ball = addBall(w, {.position = {-3.f, 2.f, 0.f}, .bounciness = 0.5f});
        Body fast = addBall(w, {.position = {0.f, 3.f, 4.f}, .radius = 0.2f, .ccd = true, .owner = 9});
        fast.setVelocity({0.f, -90.f, 0.f});
        bool bounced = false;
        for (int i = 0; i < 150; ++i) {
            w.step(kDt);
            for (const ContactEvent& e : w.events()) {
                if (e.a.tag != "Ground" || e.b.owner != 3) continue;
                seen.enteredGround |= e.phase == ContactPhase::Enter;
                seen.stayedOnGround |= e.phase == ContactPhase::Stay;
            }
            if (ball.velocity().y > 0.f) bounced = true;
            if (bounced) seen.bounceTop = std::max(seen.bounceTop, ball.position().y);
            seen.fastBallY = std::min(seen.fastBallY == 0.f ? 99.f : seen.fastBallY, fast.position().y);
        }
        seen.restY = box.position().y;
        if (auto hit = w.raycast({1.f, 5.f, -2.f}, {0.f, -1.f, 0.f}, 20.f)) seen.rayY = hit->point.y;
        return seen;
    };
    const Seen onBox = play(false), onPlane = play(true);
    EXPECT_NEAR(onPlane.restY, 0.2f, 0.02f);
    EXPECT_NEAR(onPlane.restY, onBox.restY, 0.01f);
    EXPECT_GT(onPlane.bounceTop, 0.5f) << "the ball bounces";
    EXPECT_NEAR(onPlane.bounceTop, onBox.bounceTop, 0.1f);
    EXPECT_NEAR(onPlane.rayY, 0.f, 1e-3f);
    EXPECT_GT(onPlane.fastBallY, 0.1f) << "a fast ball does not go through";
    EXPECT_TRUE(onPlane.enteredGround);
    EXPECT_TRUE(onPlane.stayedOnGround);
}

// Two figures that are each other's mirror image along z, dropped flat side by side and tipped the
// same way in their own facing, move as mirror images: the ground favours neither facing.
TEST(GroundPlane, AFigureFacingEitherWayRestsAndTipsAlike) {
    for (bool plane : {true, false}) {
        SCOPED_TRACE(plane ? "on the plane" : "on the box");
        World w;
        plane ? addGroundPlane(w) : addGround(w);
        Body ahead = addFigure(w, {-2.f, 0.05f, 0.f}, 1.f, 3);
        Body behind = addFigure(w, {2.f, 0.05f, 0.f}, -1.f, 4);
        float worst = 0.f;
        for (int i = 0; i < 300; ++i) {
            if (i >= 100 && i < 110) {  // a shove forward, each his own way
                ahead.addTorque({300.f, 0.f, 0.f});
                behind.addTorque({-300.f, 0.f, 0.f});
            }
            w.step(kDt);
            worst = std::max(worst, std::abs(wrapDegrees(pitchDegrees(ahead) + pitchDegrees(behind))));
            ASSERT_NEAR(ahead.position().z, -behind.position().z, 0.02f) << "step " << i;
            ASSERT_NEAR(ahead.position().y, behind.position().y, 0.02f) << "step " << i;
        }
        EXPECT_LT(worst, 1.f) << "mirror images turn alike, degrees apart at worst";
        EXPECT_GT(std::abs(pitchDegrees(ahead)), 0.f);
    }
}

// A body held to the y-z plane whose parts are not balanced across x (one leg on its body) keeps
// turning about x alone and stays at its x, however it is pushed, and so does a leg hinged to it
// that is held the same way: nothing of either creeps off the plane.
TEST(GroundPlane, ABodyHeldToThePlaneStaysOnIt) {
    World w;
    addGroundPlane(w);
    Body figure = addFigure(w, {0.f, 0.3f, 0.f}, 1.f, 3);
    BodyDesc legDesc;
    legDesc.position = {-0.2f, 0.3f, 0.f};
    legDesc.mass = 2.f;
    legDesc.canSleep = false;
    legDesc.owner = 5;
    legDesc.linearFactor = {0.f, 1.f, 1.f};
    legDesc.angularFactor = {1.f, 0.f, 0.f};
    Body leg = w.createBody(legDesc);
    ColliderDesc shin;
    shin.halfExtents = {0.1f, 0.2f, 0.1f};
    shin.position = {0.f, -0.2f, 0.1f};
    shin.owner = 5;
    w.addCollider(shin, leg);
    Joint knee = w.createCharacterJoint({.body = leg, .connectedBody = figure, .axis = {1.f, 0.f, 0.f},
                                         .lowTwistLimit = -5.f, .highTwistLimit = 5.f, .swing1Limit = 0.f,
                                         .swing2Limit = 0.f});
    ASSERT_TRUE(knee.valid());
    for (int i = 0; i < 600; ++i) {
        const float t = i * kDt;
        figure.addTorque({std::sin(t * 3.f) * 900.f, 0.f, 0.f});
        if (i % 50 == 0) figure.addForce({0.f, 9000.f, i % 100 ? 3000.f : -3000.f});
        const float kick = std::fmod(t, 1.2f) < 0.5f ? 95.f : 0.f;
        knee.setTwistLimits(kick - 5.f, kick + 5.f);
        w.step(kDt);
        for (const Body* b : {&figure, &leg}) {
            const glm::quat q = b->rotation();
            ASSERT_LT(std::abs(q.y) + std::abs(q.z), 1e-5f) << "step " << i;
        }
        ASSERT_NEAR(figure.position().x, 0.f, 1e-5f) << "step " << i;
        ASSERT_NEAR(leg.position().x, -0.2f, 1e-5f) << "step " << i;
        const glm::vec3 inLeg = leg.position();
        const glm::vec3 inFigure = figure.position() + figure.rotation() * glm::vec3(-0.2f, 0.f, 0.f);
        // Under shoves this hard the knee gives a little, as Bullet's own hinge does (0.2 here).
        ASSERT_LT(glm::distance(inLeg, inFigure), 0.3f) << "step " << i;
    }
}
