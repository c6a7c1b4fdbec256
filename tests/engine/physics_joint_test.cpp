#include "engine/physics/world.h"
#include "tests/engine/physics_figure.h"
#include "tests/engine/physics_fixture.h"

#include <glm/gtx/euler_angles.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace bp::phys;
using namespace bp::phys::fixture;

namespace {

// The limb's turn about the joint's x axis relative to its parent, from the two poses alone.
float twistDegrees(const Body& limb, const Body& parent) {
    const glm::quat rel = glm::inverse(parent.rotation()) * limb.rotation();
    return glm::degrees(2.f * std::atan2(rel.x, rel.w));
}

void expectWhole(const Figure& f, float stretch) {
    for (const Body& b : f.parts) {
        const glm::vec3 p = b.position();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        ASSERT_LT(glm::length(p), 10.f);
        ASSERT_LT(glm::length(b.velocity()), 30.f);
    }
    for (const Figure::Link& l : f.links) {
        const glm::vec3 a = l.body.position() + l.body.rotation() * l.inBody;
        const glm::vec3 b = l.parent.position() + l.parent.rotation() * l.inParent;
        ASSERT_LT(glm::distance(a, b), stretch);
    }
}

}  // namespace

TEST(PhysicsJoints, KickDrivenByTwistLimitsEveryStepStaysInsideThemAndHolds) {
    // A heavy torso on one-kilo legs is the solver's worst case: the joints give a little.
    // Knees with a little swing, and knees with none (hinges).
    struct Masses {
        float torso, limb, stretch, kneeSwing;
    } cases[] = {{80.f, 1.f, 0.1f, 5.f},  {20.f, 5.f, 0.03f, 5.f}, {1.f, 1.f, 0.03f, 5.f},  {3.f, 10.f, 0.04f, 5.f},
                 {80.f, 80.f, 0.03f, 5.f}, {80.f, 1.f, 0.1f, 0.f},  {20.f, 5.f, 0.03f, 0.f}, {80.f, 80.f, 0.03f, 0.f}};
    const KickDrive kick;
    for (const Masses& m : cases) {
        SCOPED_TRACE(testing::Message() << "torso " << m.torso << " kg, limbs " << m.limb << " kg, knee swing "
                                        << m.kneeSwing);
        World w;
        addGround(w);
        Figure f = makeFigure(w, {0.f, 0.f, 0.f}, m.torso, m.limb, 5, m.kneeSwing);
        const Body lower = f.parts[5], upper = f.parts[4];
        run(w, 25);  // settle on the ground
        for (int press = 0; press < 3; ++press) {
            const float total = 2.f * kick.windTime + 2.f * kick.holdTime;
            for (float t = 0.f; t < total; t += kDt) {
                const TwistLimits l = kick.at(t);
                f.kick.setLowTwistLimit(l.low);  // the two tweens write one limit each
                f.kick.setHighTwistLimit(l.high);
                w.step(kDt);
                expectWhole(f, m.stretch);
                if (std::abs(t - (kick.windTime + kick.holdTime - kDt)) < 0.5f * kDt) {
                    EXPECT_NEAR(twistDegrees(lower, upper), 99.f, 4.f);
                    EXPECT_NEAR(f.kick.twistAngle(), twistDegrees(lower, upper), 1.f);
                }
            }
            EXPECT_NEAR(twistDegrees(lower, upper), 0.f, 8.f);
        }
    }
}

TEST(PhysicsJoints, CharacterJointHoldsSwingAndTwistLimitsUnderLoad) {
    World w;
    Body anchor = figurePart(w, {0.f, 3.f, 0.f}, glm::vec3(0.2f), 10.f, 1);
    anchor.setKinematic(true);
    // A lower leg of the game's weight.
    Body limb = figurePart(w, {0.f, 2.5f, 0.f}, {0.05f, 0.3f, 0.05f}, 3.4f, 2);
    Joint j = w.createCharacterJoint({.body = limb, .connectedBody = anchor, .anchor = {0.f, 0.3f, 0.f},
                                      .lowTwistLimit = -10.f, .highTwistLimit = 30.f, .swing1Limit = 20.f,
                                      .swing2Limit = 15.f});
    ASSERT_TRUE(j.valid());
    // Turns of the parent seen from the limb, x then y then z: minus the twist, then the swings.
    auto angles = [&] {
        const glm::mat4 m = glm::mat4_cast(glm::inverse(glm::inverse(anchor.rotation()) * limb.rotation()));
        float x, y, z;
        glm::extractEulerAngleXYZ(m, x, y, z);
        return glm::degrees(glm::vec3(-x, y, z));
    };
    // Shoved hard about the twist axis, both ways: it stops at each twist limit.
    for (float push : {400.f, -400.f}) {
        for (int i = 0; i < 50; ++i) {
            limb.addTorque({push, 0.f, 0.f});
            w.step(kDt);
        }
        EXPECT_NEAR(twistDegrees(limb, anchor), push > 0 ? 30.f : -10.f, 2.f);
        EXPECT_NEAR(j.twistAngle(), twistDegrees(limb, anchor), 0.5f);
    }
    // Then every way at once (some 250 rad/s^2 on this limb): it stays inside all three limits,
    // give or take the solver's few degrees under such a load, and calms down.
    const glm::vec3 pushes[] = {{0.f, 0.f, 25.f}, {0.f, 25.f, 25.f}, {-25.f, -25.f, 0.f}, {25.f, 0.f, -25.f}};
    for (const glm::vec3& push : pushes) {
        for (int i = 0; i < 40; ++i) {
            limb.addTorque(push);
            w.step(kDt);
            if (i < 20) continue;  // a new push first swings it across
            const glm::vec3 a = angles();
            EXPECT_GE(a.x, -10.f - 3.f);
            EXPECT_LE(a.x, 30.f + 3.f);
            EXPECT_LE(std::abs(a.y), 20.f + 3.f);
            EXPECT_LE(std::abs(a.z), 15.f + 3.f);
        }
        EXPECT_LT(glm::length(limb.angularVelocity()), 10.f);
    }
}

// With both swings at zero the joint turns about its twist axis only: limits hold both ways,
// between two bodies and on the world, and the swing stays shut under a sideways push.
TEST(PhysicsJoints, ACharacterJointWithoutSwingIsAHingeThatKeepsItsTwistLimits) {
    for (bool onWorld : {false, true}) {
        SCOPED_TRACE(onWorld ? "on the world" : "on a body");
        World w;
        w.setGravity({0.f, 0.f, 0.f});
        // On the world the anchor only stands by as the unturned frame, out of the limb's way.
        Body anchor = figurePart(w, {onWorld ? 5.f : 0.f, 3.f, 0.f}, glm::vec3(0.2f), 10.f, 1);
        anchor.setKinematic(true);
        Body limb = figurePart(w, {0.f, 2.5f, 0.f}, {0.05f, 0.3f, 0.05f}, 3.4f, 2);
        Joint j = w.createCharacterJoint({.body = limb, .connectedBody = onWorld ? Body() : anchor,
                                          .anchor = {0.f, 0.3f, 0.f}, .lowTwistLimit = -10.f, .highTwistLimit = 30.f,
                                          .swing1Limit = 0.f, .swing2Limit = 0.f});
        ASSERT_TRUE(j.valid());
        for (float push : {400.f, -400.f}) {
            for (int i = 0; i < 50; ++i) {
                limb.addTorque({push, 0.f, 0.f});
                w.step(kDt);
            }
            EXPECT_NEAR(twistDegrees(limb, anchor), push > 0 ? 30.f : -10.f, 2.f);
            EXPECT_NEAR(j.twistAngle(), twistDegrees(limb, anchor), 0.5f);
        }
        // Limits moved while it rests against one are followed, as the kick drives them.
        j.setTwistLimits(15.f, 20.f);
        for (int i = 0; i < 25; ++i) w.step(kDt);
        EXPECT_NEAR(j.twistAngle(), 15.f, 2.f);
        for (int i = 0; i < 40; ++i) {
            limb.addTorque({0.f, 30.f, 30.f});
            w.step(kDt);
        }
        const glm::vec3 along = limb.rotation() * glm::vec3(1.f, 0.f, 0.f);
        EXPECT_GT(along.x, std::cos(glm::radians(3.f))) << "no swing";
        // Swings given back later make it a swinging joint again, limits kept.
        j.setSwingLimits(20.f, 15.f);
        EXPECT_EQ(j.twistLimits().low, 15.f);
        EXPECT_NEAR(j.twistAngle(), twistDegrees(limb, anchor), 0.5f);
    }
}

TEST(PhysicsJoints, SameInputsGiveBitIdenticalRuns) {
    auto runOnce = [] {
        World w;
        addGround(w, 0.2f);
        std::vector<Figure> figures;
        for (int i = 0; i < 2; ++i) figures.push_back(makeFigure(w, {i * 0.9f - 0.45f, 0.f, i * 1.5f}, 20.f, 3.f, 10 + i));
        Body ball = addBall(w, {.position = {0.f, 1.5f, 0.8f}, .bounciness = 0.86f, .ccd = true});
        const KickDrive kick;
        std::vector<float> trace;
        std::uint64_t eventHash = 0;
        for (int s = 0; s < 500; ++s) {
            const float t = std::fmod(s * kDt, 1.7f);
            for (Figure& f : figures) {
                const TwistLimits l = kick.at(t);
                f.kick.setTwistLimits(l.low, l.high);
            }
            if (s % 50 == 0) figures[s / 50 % 2].parts[0].addForce({0.f, 2500.f, 300.f});
            w.step(kDt);
            for (const ContactEvent& e : w.events())
                eventHash = eventHash * 1099511628211ull + e.a.collider.id() * 31 + e.b.collider.id() * 7 + int(e.phase);
            for (const Figure& f : figures)
                for (const Body& b : f.parts) {
                    const bp::phys::Pose p = b.pose();
                    trace.insert(trace.end(), {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.w});
                }
            const glm::vec3 bp = ball.position();
            trace.insert(trace.end(), {bp.x, bp.y, bp.z});
        }
        trace.push_back(float(eventHash % 1000003));
        return trace;
    };
    const std::vector<float> first = runOnce();
    const std::vector<float> second = runOnce();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}
