// Bodies drawn between physics steps: 50 steps a second drawn at 60 frames a second, each frame
// showing every moving body part of the way from its pose at the step before to its pose now.
#include "engine/physics_scene/physics_scene.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

using namespace bp;

namespace {

// Moves its object from game code on one chosen frame. Frames count from 1, so the default of -1
// never matches.
struct Mover : BehaviourOf<Mover> {
    int teleportAtFrame = -1;
    glm::vec3 to{0.f};
    int frame = 0;
    void update() override {
        if (++frame == teleportAtFrame) object()->setPosition(to);
    }
};

struct DrawnWorld {
    Engine e;
    // Bound to the engine's scene, so e has to be declared before it: members are initialised in
    // order of declaration.
    Scene& s = e.scene();
    Object* ball = nullptr;
    DrawnWorld() {
        e.setPhysics(std::make_unique<PhysicsScene>());
        Object& ground = s.create("Pitch");
        // Half the box's height of 1 below zero, which puts the top face at y = 0.
        ground.setLocalPosition({0, -0.5f, 0});
        ground.add<BoxCollider>().size = {40, 1, 40};
        ball = &s.create("SoccerBall");
        ball->setLocalPosition({0, 6, 0});
        ball->setLocalScale(glm::vec3(2.f));
        ball->add<RigidBody>();
        ball->add<SphereCollider>().radius = 0.25f;
    }
    RigidBody& body() { return *ball->get<RigidBody>(); }
};

glm::vec3 translationOf(const glm::mat4& m) { return glm::vec3(m[3]); }

}  // namespace

TEST(DrawnPose, AMovingBodyIsDrawnBetweenItsLastTwoSteps) {
    DrawnWorld w;
    w.s.awake();
    // A frame of 1/60 s is shorter than a step of 1/50 s, so one frame may pass without a step.
    // This one is spent before the checks are installed, because they need two differing poses.
    w.e.runFrame(1.0 / 60);
    w.body().setVelocity({3, 4, 1});
    int drawnBetween = 0, frames = 0;
    w.e.render = [&] {
        ++frames;
        const glm::mat4* drawn = w.ball->drawnMatrix();
        ASSERT_NE(drawn, nullptr) << "frame " << frames;
        const phys::Body b = w.body().body();
        const glm::vec3 from = b.previousPose().position, to = b.pose().position;
        const glm::vec3 at = translationOf(*drawn);
        const glm::vec3 step = to - from;
        ASSERT_GT(glm::length(step), 1e-3f) << "the ball is in flight";
        // Projects the drawn point onto the line between the two poses: 0 is the earlier step, 1
        // the latest, and a quarter of the way gives 0.25. The length check above keeps the
        // divisor from being zero.
        const float t = glm::dot(at - from, step) / glm::dot(step, step);
        EXPECT_GE(t, -1e-4f) << "frame " << frames;
        EXPECT_LE(t, 1.f + 1e-4f) << "frame " << frames;
        EXPECT_LT(glm::length(at - (from + t * step)), 1e-4f) << "on the way from one step to the next";
        EXPECT_NEAR(t, w.e.clock().stepFraction(), 1e-3f) << "as far along as the frame is past the step";
        // The object's own scale comes along.
        EXPECT_NEAR(glm::length(glm::vec3((*drawn)[0])), 2.f, 1e-4f);
        if (t > 0.05f && t < 0.95f) ++drawnBetween;
        // What is drawn is only drawn: the object stays at its step.
        EXPECT_LT(glm::length(w.ball->position() - to), 1e-4f);
    };
    w.e.runFrames(30);
    // A failed ASSERT leaves only the callback, not the test, so the count is checked here to show
    // that it ran on every frame.
    EXPECT_EQ(frames, 30);
    // Each frame advances 5/6 of a step, so the fraction cycles through sixths and about five
    // frames in six, some 25 of 30, fall strictly between.
    EXPECT_GT(drawnBetween, 10) << "60 frames over 50 steps fall between steps most of the time";
}

TEST(DrawnPose, WhatGameCodeMovesIsDrawnWhereItIsAndHeadlessDrawsNothing) {
    struct Case {
        const char* what;
        bool drawing;
        int teleportAtFrame;
    };
    for (const Case& c : {Case{"headless", false, -1}, Case{"teleported after the step", true, 20}}) {
        SCOPED_TRACE(c.what);
        DrawnWorld w;
        auto& mover = w.ball->add<Mover>();
        mover.teleportAtFrame = c.teleportAtFrame;
        mover.to = {10, 3, -4};
        w.s.awake();
        int frame = 0, drawnAtAll = 0;
        // Its frame count goes up once per runFrame, as the Mover's does, so both mean the same
        // frame by teleportAtFrame.
        auto look = [&] {
            ++frame;
            const glm::mat4* drawn = w.ball->drawnMatrix();
            drawnAtAll += drawn != nullptr;
            if (frame == c.teleportAtFrame) EXPECT_EQ(drawn, nullptr) << "moved since the step: drawn as it is";
            // The frame after, the body starts again from where it was put: no smear across the pitch.
            if (frame == c.teleportAtFrame + 1 && drawn)
                EXPECT_LT(glm::length(translationOf(*drawn) - mover.to), 0.2f);
        };
        if (c.drawing) w.e.render = look;
        for (int i = 0; i < 40; ++i) {
            w.e.runFrame(1.0 / 60);
            // With no render callback set, nothing calls look during the frame, so it is called by
            // hand afterwards.
            if (!c.drawing) look();
        }
        if (c.drawing) EXPECT_GT(drawnAtAll, 30);
        else EXPECT_EQ(drawnAtAll, 0) << "nothing is worked out for a screen that is not there";
    }
}
