// Tweens: replacement, easing, time scale, shake bounds; UI fades.
#include "engine/core/engine.h"
#include "engine/ui/widgets.h"

#include <gtest/gtest.h>

using namespace bp;

// Drives tweens frame by frame through a headless-style Engine and checks the values they leave on
// scene objects. A tween is started on an object, runFrames advances the clock and applies it, and
// finished, replaced or orphaned tweens must leave the list. Shakes are held to their strength on
// each axis and must return to the rest position.
TEST(Tweens, MoveReachesTargetAndANewTweenOfTheSamePropertyReplacesIt) {
    Engine e;
    Object& o = e.scene().create("o");
    TweenOptions linear;
    linear.ease = Ease::Linear;
    e.tweens().moveLocal(o, {10, 0, 0}, 1.0, linear);
    e.runFrames(30);
    EXPECT_NEAR(o.localPosition().x, 5.f, 0.2f);
    e.tweens().moveLocal(o, {0, 4, 0}, 0.5, linear);
    EXPECT_EQ(e.tweens().size(), 1u);
    e.runFrames(60);
    EXPECT_NEAR(o.localPosition().x, 0.f, 1e-4f) << "the old tween no longer pulls x to 10";
    EXPECT_NEAR(o.localPosition().y, 4.f, 1e-4f);
    EXPECT_EQ(e.tweens().size(), 0u);
}

TEST(Tweens, ScaledTweensFreezeAtTimeScaleZeroRealTimeOnesDoNot) {
    Engine e;
    Object& a = e.scene().create("a");
    Object& b = e.scene().create("b");
    a.add<Panel>().alpha = 0;
    b.add<Panel>().alpha = 0;
    tweenAlpha(a, 1, 0.3);
    tweenAlpha(b, 1, 0.3, true);
    // The time scale drops to zero after both tweens start. The 30 frames last 0.5 s of real time,
    // enough for the 0.3 s tween that was given `true`.
    e.clock().setTimeScale(0);
    e.runFrames(30);
    EXPECT_FLOAT_EQ(a.get<Panel>()->alpha, 0.f);
    EXPECT_FLOAT_EQ(b.get<Panel>()->alpha, 1.f);
}

TEST(Tweens, CurvesAndEasesMeetTheirEnds) {
    for (Ease ease : {Ease::Linear, Ease::OutQuad, Ease::InQuad, Ease::InOutQuad, Ease::OutCubic,
                      Ease::InOutSine, Ease::OutBack, Ease::OutBounce}) {
        EXPECT_NEAR(applyEase(ease, 0), 0.f, 1e-5);
        EXPECT_NEAR(applyEase(ease, 1), 1.f, 1e-5);
    }
    Curve c({{0, 0, 0, 0}, {0.5f, 1.2f, 0, 0}, {1, 1, 0, 0}});
    EXPECT_NEAR(c.evaluate(0.5f), 1.2f, 1e-5);
    // Time 2 lies past the last key, so the curve holds that key's value of 1.
    EXPECT_NEAR(c.evaluate(2.f), 1.f, 1e-5);
}

TEST(Tweens, ShakeStaysWithinItsStrengthAndComesBackToRest) {
    struct Case { double dur; glm::vec3 strength; int vibrato; bool snap; };
    for (Case c : {Case{1.35, {1, 1, 1}, 12, false}, Case{0.2, {0.5f, 0.5f, 0.5f}, 6, false},
                   Case{1.0, {2, 0, 3}, 10, true}}) {
        Engine e;
        Object& cam = e.scene().create("Main Camera");
        glm::vec3 rest(3, 5, -7);
        cam.setLocalPosition(rest);
        e.tweens().shakePosition(cam, c.dur, c.strength, c.vibrato, 10, c.snap);
        bool moved = false;
        // Two frames beyond the duration let the shake finish: 0.2 s gives 12 + 2 = 14 frames.
        for (int i = 0; i < int(c.dur * 60) + 2; ++i) {
            e.runFrame(1.0 / 60);
            glm::vec3 d = cam.localPosition() - rest;
            // Each axis has its own bound, so the case with strength 0 in y must not move in y.
            for (int k = 0; k < 3; ++k) EXPECT_LE(std::abs(d[k]), c.strength[k] + 1e-4f);
            if (glm::length(d) > 1e-3f) moved = true;
        }
        EXPECT_TRUE(moved);
        EXPECT_NEAR(glm::length(cam.localPosition() - rest), 0.f, 1e-5f);
    }
}

TEST(Tweens, ANewShakeDoesNotDriftTheRestPosition) {
    Engine e;
    Object& cam = e.scene().create("cam");
    e.tweens().shakePosition(cam, 1.0, {1, 1, 1}, 12, 10, false);
    e.runFrames(7);
    // This starts while the first shake is under way. Taking the camera's displaced position as
    // rest would leave it off the origin at the end.
    e.tweens().shakePosition(cam, 0.2, {0.5f, 0.5f, 0.5f}, 6, 10, false);
    e.runFrames(30);
    EXPECT_NEAR(glm::length(cam.localPosition()), 0.f, 1e-5f);
}

TEST(Tweens, ATweenOfADestroyedObjectIsDropped) {
    Engine e;
    Object& o = e.scene().create("o");
    float v = 0;
    e.tweens().value(o, "limit", 0, 100, 1.0, [&v](float x) { v = x; });
    e.runFrames(3);
    e.scene().destroy(&o);
    e.runFrames(2);
    // The value is sampled after the destruction, so any later call of the setter would show as a
    // difference.
    float frozen = v;
    e.runFrames(10);
    EXPECT_EQ(v, frozen);
    EXPECT_EQ(e.tweens().size(), 0u);
}
