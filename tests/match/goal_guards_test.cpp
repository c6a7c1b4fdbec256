// Goals and outs through the real trigger volumes: the controller's guards between them, the
// final goal, and a goal counted only when the ball is really inside the goal volume.
#include "ball_world.h"

#include "extras/player_ai.h"

#include <glm/gtc/quaternion.hpp>

using namespace bp;
using bp::testing::BallWorld;

namespace {

enum class Event { BlueScores, RedScores, OutRed, OutBlue };

const char* triggerTag(Event e) {
    switch (e) {
        case Event::BlueScores: return "redGoalTrigger";  // the ball in red's goal is blue's goal
        case Event::RedScores: return "blueGoalTrigger";
        case Event::OutRed: return "redAutTrigger";
        case Event::OutBlue: return "blueAutTrigger";
    }
    return "";
}

struct GoalWorld : BallWorld {
    // The centre of the volume tagged `tag`, in the world.
    glm::vec3 centreOf(const char* tag) {
        Object* t = s().findWithTag(tag);
        EXPECT_NE(t, nullptr) << tag;
        auto* box = t ? t->get<BoxCollider>() : nullptr;
        if (!box) return t ? t->position() : glm::vec3(0.f);
        return t->position() + t->rotation() * (box->center * t->lossyScale());
    }
    // Drops the ball into the volume and lets the step see it there.
    void send(Event e) {
        putBall(centreOf(triggerTag(e)));
        steps(2);
    }
    int goals() { return m().blueTeamScore + m().redTeamScore; }
    bool outRunning() { return outRunning(Event::OutRed) || outRunning(Event::OutBlue); }
    bool outRunning(Event e) {
        return gs().isRoutineRunning(e == Event::OutRed ? "redAut_InFunction" : "blueAut_InFunction");
    }
};

}  // namespace

TEST(GoalGuards, AGoalCountsWithConfettiShakeAndACpuPause) {
    GoalWorld w;
    w.startMatch();
    const ObjectId before = w.lastId();
    w.send(Event::BlueScores);
    EXPECT_EQ(w.m().blueTeamScore, 1);
    EXPECT_EQ(w.m().redTeamScore, 0);
    EXPECT_FALSE(w.m().canGoal);
    EXPECT_EQ(w.madeSince(before, "konft"), 2);
    EXPECT_TRUE(w.e.tweens().isTweening(w.obj("Main Camera"), "shake"));
    EXPECT_FALSE(w.obj("PluginDeposu").get<Player_AI>()->canJumpNow_ExternalFactor);
    w.e.runSeconds(1.6);
    EXPECT_TRUE(w.obj("PluginDeposu").get<Player_AI>()->canJumpNow_ExternalFactor);
}

TEST(GoalGuards, SecondEventInsideTheGuardWindowIsDropped) {
    struct Case {
        const char* what;
        Event first, second;
        double after;  // scaled seconds between the two
        bool counts;
    };
    const Case cases[] = {
        {"second goal 2 s after a goal", Event::BlueScores, Event::RedScores, 2.0, false},
        {"second goal 5.5 s after a goal", Event::BlueScores, Event::RedScores, 5.5, true},
        {"goal 2 s after an out", Event::OutRed, Event::BlueScores, 2.0, false},
        {"goal 4.5 s after an out", Event::OutRed, Event::BlueScores, 4.5, true},
        {"out 2 s after a goal", Event::RedScores, Event::OutBlue, 2.0, false},
        {"out 5.5 s after a goal", Event::RedScores, Event::OutBlue, 5.5, true},
        {"second out 2 s after an out", Event::OutBlue, Event::OutRed, 2.0, false},
    };
    for (const Case& c : cases) {
        GoalWorld w;
        w.startMatch();
        w.send(c.first);
        const bool firstIsGoal = c.first == Event::BlueScores || c.first == Event::RedScores;
        EXPECT_EQ(w.goals(), firstIsGoal ? 1 : 0) << c.what;
        EXPECT_EQ(w.outRunning(), !firstIsGoal) << c.what;
        w.e.runSeconds(c.after);
        const int goalsBefore = w.goals();
        const ObjectId before = w.lastId();
        const bool secondIsGoal = c.second == Event::BlueScores || c.second == Event::RedScores;
        w.send(c.second);
        if (secondIsGoal) {
            EXPECT_EQ(w.goals(), goalsBefore + (c.counts ? 1 : 0)) << c.what;
            EXPECT_EQ(w.madeSince(before, "konft"), c.counts ? 2 : 0) << c.what;
            EXPECT_EQ(w.e.tweens().isTweening(w.obj("Main Camera"), "shake"), c.counts) << c.what;
        } else {
            EXPECT_EQ(w.outRunning(c.second), c.counts) << c.what;
            EXPECT_EQ(w.goals(), goalsBefore) << c.what;
        }
    }
}

TEST(GoalGuards, AfterTheFinalGoalOnlyOutsCountOnceTheGuardRunsOut) {
    GoalWorld w;
    w.startMatch();
    w.m().blueTeamScore = 2;
    w.send(Event::BlueScores);
    EXPECT_EQ(w.m().blueTeamScore, 3);
    w.e.runSeconds(5.5);
    EXPECT_TRUE(w.m().gameEndFlag);
    EXPECT_TRUE(w.m().canGoal);
    w.send(Event::RedScores);
    EXPECT_EQ(w.m().redTeamScore, 0) << "no goal after the final one";
    w.send(Event::OutBlue);
    EXPECT_TRUE(w.outRunning(Event::OutBlue)) << "an out still starts";
}

TEST(GoalGuards, NothingCountsInTheMenu) {
    GoalWorld w;  // the scene as it starts: the menu, goalEnable off
    EXPECT_FALSE(w.bs().goalEnable);
    w.send(Event::BlueScores);
    w.send(Event::OutRed);
    EXPECT_EQ(w.goals(), 0);
    EXPECT_FALSE(w.outRunning());
}

TEST(GoalGuards, ABallBesideTheVolumesEdgeIsNoGoal) {
    GoalWorld w;
    w.startMatch();
    Object* t = w.s().findWithTag("redGoalTrigger");
    ASSERT_NE(t, nullptr);
    auto* box = t->get<BoxCollider>();
    ASSERT_NE(box, nullptr);
    // The volume sits snug under the bar and the net, and the out volume starts over the bar;
    // that one is switched off here so only the goal volume can answer.
    w.s().findWithTag("redAutTrigger")->setActive(false);
    const float r = w.ball().get<SphereCollider>()->radius * w.ball().lossyScale().x;
    const glm::vec3 half = glm::abs(box->size * t->lossyScale()) * 0.5f;
    const glm::vec3 centre = w.centreOf("redGoalTrigger");
    // Off the top edge facing the pitch, along the diagonal: the ball's bounding box overlaps the
    // volume's, the ball itself stays 0.3 r clear of it.
    const glm::vec3 edge = centre + glm::vec3(0.f, half.y, -half.z);
    const glm::vec3 at = edge + glm::normalize(glm::vec3(0.f, 1.f, -1.f)) * (1.3f * r);
    ASSERT_LT(at.y - edge.y, r);
    ASSERT_LT(edge.z - at.z, r);
    w.ballBody().setUseGravity(false);
    w.putBall(at);
    w.steps(2);
    EXPECT_EQ(w.goals(), 0);
    w.putBall(centre);
    w.steps(2);
    EXPECT_EQ(w.m().blueTeamScore, 1);
}
