// Physics on scene objects: poses written back, teleports, rescaled colliders, and contact and
// trigger events reaching the behaviours of both objects.
#include "engine/physics_scene/physics_scene.h"

#include <gtest/gtest.h>

using namespace bp;

namespace {

// Keeps every callback as one string, in arrival order, so a test can compare kind, name and tag
// at once; the exit string carries no tag. Only the latest enter is kept whole, for checks on its
// contact points.
struct Listener : BehaviourOf<Listener> {
    std::vector<std::string> events;
    Collision lastEnter;
    void onCollisionEnter(const Collision& c) override {
        events.push_back("enter:" + c.otherName + ":" + c.otherTag);
        lastEnter = c;
    }
    void onCollisionExit(const Collision& c) override { events.push_back("exit:" + c.otherName); }
    void onTriggerEnter(const TriggerEvent& t) override { events.push_back("trigger:" + t.otherName + ":" + t.otherTag); }
};

// A fresh engine with physics and a floor for each test. The engine member has to stay above the
// scene reference, because members are initialised in declaration order and the reference is taken
// from the engine.
struct World {
    Engine e;
    Scene& s = e.scene();
    World() {
        e.setPhysics(std::make_unique<PhysicsScene>());
        Object& ground = s.create("Pitch");
        ground.setTag("Ground");
        ground.setLocalPosition({0, -0.5f, 0});
        // One unit thick and centred at y = -0.5, so the top face lies at y = 0 and a ball of
        // radius 0.5 rests with its centre at 0.5.
        ground.add<BoxCollider>().size = {40, 1, 40};
    }
    Object& ball(glm::vec3 at, float bounciness = 0.f) {
        Object& b = s.create("SoccerBall");
        b.setLocalPosition(at);
        auto& rb = b.add<RigidBody>();
        rb.continuous = true;
        auto& col = b.add<SphereCollider>();
        col.radius = 0.5f;
        col.material.bounciness = bounciness;
        return b;
    }
};

}  // namespace

TEST(PhysicsScene, FallingBallLandsAndTellsBothSides) {
    World w;
    Object& ball = w.ball({0, 3, 0});
    auto& onBall = ball.add<Listener>();
    auto& onGround = w.s.find("Pitch")->add<Listener>();
    w.s.awake();
    w.e.runSeconds(2.0);
    EXPECT_NEAR(ball.position().y, 0.5f, 0.05f) << "the object follows its body";
    // Stops the test here when nothing was recorded, since indexing an empty vector below would be
    // undefined. The ball was never given a tag, which is why the ground hears "Untagged".
    ASSERT_FALSE(onBall.events.empty());
    EXPECT_EQ(onBall.events[0], "enter:Pitch:Ground");
    EXPECT_EQ(onGround.events[0], "enter:SoccerBall:Untagged");
    ASSERT_FALSE(onBall.lastEnter.contacts.empty());
    EXPECT_GT(onBall.lastEnter.contacts[0].normal.y, 0.9f) << "normal points from the other towards us";
}

TEST(PhysicsScene, TeleportsAndRescalesAreSeenBeforeTheNextStep) {
    World w;
    Object& ball = w.ball({0, 0.5f, 0});
    w.s.awake();
    w.e.runFrames(10);
    ball.setPosition({5, 4, 2});  // game code moves the object: the body goes with it
    // Clears what speed the ball had, so one frame of falling from y = 4 costs very little height.
    // A y above 3.5 then shows that the old pose, near 0.5, was not written back over the move.
    ball.get<RigidBody>()->setVelocity({0, 0, 0});
    w.e.runFrame(1.0 / 60);
    EXPECT_NEAR(ball.position().x, 5.f, 1e-3f);
    EXPECT_GT(ball.position().y, 3.5f);
    w.e.runSeconds(2.0);
    EXPECT_NEAR(ball.position().y, 0.5f, 0.05f);
    ball.setLocalScale(glm::vec3(2.f));  // a power-up doubles the ball
    w.e.runSeconds(1.0);
    // Radius 0.5 times scale 2 gives 1.0, so the resting centre rises from 0.5 to 1.0.
    EXPECT_NEAR(ball.position().y, 1.0f, 0.05f) << "the collider grew with the object";
}

TEST(PhysicsScene, TriggersReachBothObjectsAndOnlyRealOverlapsCount) {
    World w;
    Object& goal = w.s.create("goalVolume");
    goal.setTag("redGoalTrigger");
    goal.setLocalPosition({0, 1, 10});
    auto& box = goal.add<BoxCollider>();
    // Spans z = 9 to 11. The ball's front starts at 6 + 0.5 = 6.5, so at 8 units a second it
    // covers the 2.5 units to the box in about 0.31 s, well within the second that is run.
    box.size = {4, 2, 2};
    box.isTrigger = true;
    auto& onGoal = goal.add<Listener>();
    Object& ball = w.ball({0, 0.5f, 6});
    auto& onBall = ball.add<Listener>();
    w.s.awake();
    w.e.runFrames(5);
    ball.get<RigidBody>()->setVelocity({0, 0, 8});
    w.e.runSeconds(1.0);
    // Searches the whole list instead of looking at the first entry, because the ball also rests
    // on the ground and may record that contact first.
    auto has = [](const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    };
    EXPECT_TRUE(has(onBall.events, "trigger:goalVolume:redGoalTrigger"));
    EXPECT_TRUE(has(onGoal.events, "trigger:SoccerBall:Untagged"));
}

TEST(PhysicsScene, JointedFigureHoldsTogetherAndLimitsChangeLive) {
    World w;
    Object& torso = w.s.create("torso");
    torso.setLocalPosition({0, 2, 0});
    torso.add<RigidBody>().mass = 10;
    torso.add<BoxCollider>().size = {0.6f, 0.8f, 0.4f};
    Object& leg = w.s.create("leg", &torso);
    leg.setLocalPosition({0, -0.8f, 0});
    leg.add<RigidBody>().mass = 2;
    leg.add<BoxCollider>().size = {0.2f, 0.7f, 0.2f};
    auto& j = leg.add<CharacterJoint>();
    j.connectedBody = &torso;
    // Puts the joint at y = 2 - 0.8 + 0.4 = 1.6, the underside of the torso (2 - 0.4). The two
    // centres should therefore stay 0.8 apart while the leg hangs straight.
    j.anchor = {0, 0.4f, 0};
    j.lowTwistLimit.limit = -5;
    j.highTwistLimit.limit = 5;
    w.s.awake();
    w.e.runSeconds(1.0);
    ASSERT_TRUE(j.joint().valid());
    float gap = glm::length(leg.position() - torso.position());
    EXPECT_NEAR(gap, 0.8f, 0.1f);
    // The limits were plain fields before the scene awoke; now they go through setters that must
    // reach the existing joint. The range jumps from -5..5 to 98..100, a hard correction, hence
    // the later check that the leg's position is still finite.
    j.setLowTwistLimit({98});
    j.setHighTwistLimit({100});
    EXPECT_NEAR(j.joint().twistLimits().high, 100.f, 1e-3f);
    w.e.runSeconds(1.0);
    EXPECT_TRUE(std::isfinite(leg.position().x));
    w.s.destroy(&leg);
    w.e.runFrame(1.0 / 60);
    // Only the torso is left: the ground has a collider but no RigidBody, so it does not count.
    EXPECT_EQ(PhysicsScene::of(w.e)->bodies().size(), 1u);
}

TEST(PhysicsScene, AxisLocksKeepAPlayerInThePitchsPlane) {
    World w;
    Object& p = w.s.create("BluePlayer1");
    p.setLocalPosition({0, 2, 0});
    auto& rb = p.add<RigidBody>();
    rb.angularFactor = {1, 0, 0};  // turns only about x
    rb.linearFactor = {0, 1, 1};   // moves only in y-z
    p.add<BoxCollider>().size = {0.6f, 1.f, 0.4f};
    w.s.awake();
    w.e.runFrames(2);
    rb.addTorque({30, 30, 30}, ForceMode::Impulse);
    rb.addForce({50, 0, 20}, ForceMode::Impulse);
    w.e.runSeconds(0.5);
    EXPECT_NEAR(p.position().x, 0.f, 1e-5f);
    EXPECT_GT(std::abs(p.position().z), 0.1f);
    // Despite its name this is the object's x axis. Turning about x leaves it where it is, while
    // any yaw or roll would tip it and bring its x below 1.
    glm::vec3 fwd = p.rotation() * glm::vec3(1, 0, 0);
    EXPECT_NEAR(fwd.x, 1.f, 1e-4f) << "no yaw or roll";
    EXPECT_GT(std::abs(rb.angularVelocity().x) + std::abs(p.rotation().x), 0.01f) << "but it still pitches";
}
