/*
 * Steps small physics worlds and checks the contact events left behind by each step: their phases,
 * trigger flag, owners, tags, points and velocities. The tests place bodies with the shared
 * fixture helpers, call w.step, then read the events through eventsOf, which keeps one collider's
 * pairs and puts that collider on side a. Expectations can therefore name the other party as side
 * b, whatever order the world reported. Events describe the latest step alone, so they are read
 * before the next one is taken.
 */
#include "engine/physics/world.h"
#include "tests/engine/physics_fixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace bp::phys;
using namespace bp::phys::fixture;

namespace {

struct Seen {
    ContactPhase phase;
    bool trigger;
    ContactEvent event;  // points valid only in the step it was seen
};

// The events of a step that involve collider c, with c's side first.
std::vector<Seen> eventsOf(const World& w, const Collider& c) {
    std::vector<Seen> out;
    // Taken by value, so the swap turns a copy and the world's own list keeps its order. Only the
    // two sides change places; the point normals keep the direction they were reported with.
    for (ContactEvent e : w.events()) {
        if (e.b.collider == c) std::swap(e.a, e.b);
        if (e.a.collider == c) out.push_back({e.phase, e.trigger, e});
    }
    return out;
}

}  // namespace

TEST(PhysicsContacts, EnterStayExitCarryOwnerTagPointAndVelocity) {
    World w;
    Collider ground = addGround(w);
    // The underside starts at 0.6 - 0.2 = 0.4 above the ground, so the first steps give no events
    // and the phases begin at the landing.
    Body box = addBox(w, {0.f, 0.6f, 0.f}, glm::vec3(0.2f), 2.f, 42, "BluePlayer1LowerLeg_Right_jnt", "player1_1");

    std::vector<ContactPhase> phases;
    for (int i = 0; i < 60; ++i) {
        w.step(kDt);
        for (const Seen& s : eventsOf(w, ground)) {
            phases.push_back(s.phase);
            const ContactEvent& e = s.event;
            EXPECT_FALSE(s.trigger);
            EXPECT_EQ(e.b.owner, 42u);
            EXPECT_EQ(e.b.tag, "player1_1");
            EXPECT_EQ(e.b.name, "BluePlayer1LowerLeg_Right_jnt");
            EXPECT_EQ(e.b.body, box);
            EXPECT_EQ(e.a.tag, "Ground");
            EXPECT_EQ(e.a.owner, 1u);
            EXPECT_FALSE(e.a.body.valid());
            ASSERT_FALSE(e.points.empty());
            for (const ContactPoint& p : e.points) {
                EXPECT_NEAR(p.position.y, 0.f, 0.02f);
                EXPECT_LE(std::abs(p.position.x), 0.21f);
                // From the box (side b) towards the ground (side a) in this view: down.
                EXPECT_NEAR(glm::dot(p.normal, glm::vec3(0.f, -1.f, 0.f)), 1.f, 1e-3f);
            }
            // An exact match: the event carries the velocity the body has once the step is over,
            // not the one it arrived with.
            EXPECT_EQ(e.b.velocity, box.velocity());
        }
    }
    // Must stop the test here, since front() on an empty vector is undefined.
    ASSERT_GE(phases.size(), 10u);
    EXPECT_EQ(phases.front(), ContactPhase::Enter);
    for (std::size_t i = 1; i < phases.size(); ++i) EXPECT_EQ(phases[i], ContactPhase::Stay);

    box.setPosition({0.f, 3.f, 0.f});
    w.step(kDt);
    auto seen = eventsOf(w, ground);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].phase, ContactPhase::Exit);
    EXPECT_TRUE(seen[0].event.points.empty());
    // Exit is reported for one step only; after it the pair is silent.
    w.step(kDt);
    EXPECT_TRUE(eventsOf(w, ground).empty());
}

TEST(PhysicsContacts, EnterSeesTheVelocityTheBounceProduced) {
    for (bool ccd : {false, true}) {
        SCOPED_TRACE(ccd ? "ccd" : "discrete");
        World w;
        Collider ground = addGround(w, 0.8f);
        Body ball = addBall(w, {.position = {0.f, 2.f, 0.f}, .bounciness = 0.8f, .ccd = ccd});
        int enters = 0;
        // Stops at the first step with an Enter, so later bounces are not counted.
        for (int i = 0; i < 60 && enters == 0; ++i) {
            w.step(kDt);
            for (const Seen& s : eventsOf(w, ground))
                if (s.phase == ContactPhase::Enter) {
                    ++enters;
                    EXPECT_EQ(s.event.b.body, ball);
                    // Under earth gravity the fall of 2 - 0.25 = 1.75 lands at about 5.9, and 0.8
                    // of that is about 4.7 upwards. The velocity before the bounce would be
                    // negative and fail.
                    EXPECT_GT(s.event.b.velocity.y, 3.f);  // already on its way up
                    EXPECT_EQ(s.event.relativeVelocity(), -s.event.b.velocity);  // the ground stands still
                }
        }
        EXPECT_EQ(enters, 1);
    }
}

TEST(PhysicsContacts, TriggerReportsRealOverlapsOnlyAndDoesNotPush) {
    World w({.gravity = {0.f, 0.f, 0.f}});
    ColliderDesc goal;
    goal.halfExtents = glm::vec3(1.f);
    goal.isTrigger = true;
    goal.tag = "redGoalTrigger";
    goal.name = "GoalVolume";
    goal.owner = 11;
    Collider volume = w.addCollider(goal);

    // A centimetre off a corner (the bounding boxes overlap) and off a face (close enough for
    // Bullet to keep a contact point, at a positive distance): near, not in.
    Body beside = addBall(w, {.position = {1.18f, 1.18f, 1.18f}, .radius = 0.3f, .owner = 21});
    // The gap to the face is 1.31 - 1 - 0.3 = 0.01. For the corner ball above it is 0.18 times the
    // root of 3, less 0.3, or about 0.012.
    addBall(w, {.position = {1.31f, 0.f, 0.f}, .radius = 0.3f, .owner = 23});
    Body inside = addBall(w, {.position = {0.f, 0.f, 0.f}, .radius = 0.3f, .owner = 22});
    w.step(kDt);
    auto seen = eventsOf(w, volume);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].trigger);
    EXPECT_EQ(seen[0].phase, ContactPhase::Enter);
    EXPECT_EQ(seen[0].event.b.owner, 22u);
    EXPECT_TRUE(seen[0].event.a.isTrigger);
    EXPECT_EQ(seen[0].event.a.tag, "redGoalTrigger");

    // A ball flying through keeps its speed, and leaves with an exit.
    beside.setPosition({0.f, 5.f, 0.f});
    // Moves 0.2 a step and is clear of the volume once its centre passes 1 + 0.3 = 1.3, so the
    // seventh step, at 1.4, brings the Exit.
    inside.setVelocity({0.f, 0.f, 10.f});
    std::vector<ContactPhase> phases;
    for (int i = 0; i < 20; ++i) {
        w.step(kDt);
        for (const Seen& s : eventsOf(w, volume)) phases.push_back(s.phase);
    }
    EXPECT_FLOAT_EQ(inside.velocity().z, 10.f);
    ASSERT_GE(phases.size(), 2u);
    EXPECT_EQ(phases.back(), ContactPhase::Exit);
    // The Enter was already seen before this loop, so all but the last phase must be Stay.
    for (std::size_t i = 0; i + 1 < phases.size(); ++i) EXPECT_EQ(phases[i], ContactPhase::Stay);
}

TEST(PhysicsContacts, ColliderGoneEndsItsPairsQuietly) {
    World w;
    Collider ground = addGround(w);
    Collider ballCollider;
    Body ball = addBall(w, {.position = {0.f, 0.25f, 0.f}}, &ballCollider);
    run(w, 5);
    ASSERT_FALSE(eventsOf(w, ground).empty());
    // Destroying the body ends the pair without an Exit, and the handle to its collider turns
    // invalid as well.
    w.destroy(ball);
    w.step(kDt);
    EXPECT_TRUE(eventsOf(w, ground).empty());
    EXPECT_FALSE(ballCollider.valid());
}

TEST(PhysicsContacts, TriggerOnABodyFollowsItAndLayersSeparateColliders) {
    World w({.gravity = {0.f, 0.f, 0.f}});
    Body carrier = addBox(w, {0.f, 0.f, 0.f}, glm::vec3(0.1f), 1.f, 30);
    ColliderDesc sensor;
    sensor.shape = Shape::Sphere;
    sensor.radius = 0.5f;
    sensor.isTrigger = true;
    sensor.tag = "pickup";
    Collider pickup = w.addCollider(sensor, carrier);
    ColliderDesc post;
    post.halfExtents = glm::vec3(0.2f);
    post.position = {3.f, 0.f, 0.f};
    post.owner = 31;
    post.layer = 4;
    w.addCollider(post);

    w.step(kDt);
    // The carrier's own box sits within the sensor, so this also shows that a trigger does not
    // report the body it rides on.
    EXPECT_TRUE(eventsOf(w, pickup).empty());
    carrier.setPosition({3.f, 0.f, 0.f});
    w.step(kDt);
    auto seen = eventsOf(w, pickup);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].event.b.owner, 31u);

    // Step away first, so that the old pair's Exit is spent before the layers are parted;
    // otherwise it could turn up in the last check.
    carrier.setPosition({0.f, 0.f, 0.f});
    w.step(kDt);
    w.setLayersCollide(0, 4, false);
    carrier.setPosition({3.f, 0.f, 0.f});
    w.step(kDt);
    EXPECT_TRUE(eventsOf(w, pickup).empty());
}
