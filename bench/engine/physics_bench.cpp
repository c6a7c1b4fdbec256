// Cost of one physics step of a match-sized world: a pitch with two goals (posts, crossbar,
// net walls, goal volumes), jointed figures of seven bodies kicking and hopping, and a
// bouncing ball swept against the goal frames.
#include "engine/physics/world.h"
#include "tests/engine/physics_figure.h"
#include "tests/engine/physics_fixture.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace bp::phys;
using namespace bp::phys::fixture;

namespace {

void addGoal(World& w, float z, float facing) {
    auto box = [&](glm::vec3 at, glm::vec3 half, const char* tag, bool trigger = false) {
        ColliderDesc d;
        d.halfExtents = half;
        d.position = at;
        d.tag = tag;
        d.isTrigger = trigger;
        d.material.bounciness = 0.3f;
        w.addCollider(d);
    };
    box({-2.2f, 1.2f, z}, {0.06f, 1.2f, 0.06f}, "kaleDirek");
    box({2.2f, 1.2f, z}, {0.06f, 1.2f, 0.06f}, "kaleDirek");
    box({0.f, 2.4f, z}, {2.26f, 0.06f, 0.06f}, "kaleDirekUst");
    box({0.f, 1.2f, z + facing * 1.2f}, {2.2f, 1.2f, 0.02f}, "net");
    box({-2.2f, 1.2f, z + facing * 0.6f}, {0.02f, 1.2f, 0.6f}, "net");
    box({2.2f, 1.2f, z + facing * 0.6f}, {0.02f, 1.2f, 0.6f}, "net");
    box({0.f, 1.1f, z + facing * 0.65f}, {2.1f, 1.1f, 0.55f}, facing < 0 ? "blueGoalTrigger" : "redGoalTrigger", true);
}

struct Match {
    World world;
    std::vector<Figure> figures;
    Body ball;
    KickDrive kick;
    int step = 0;

    explicit Match(int players) {
        addGround(world, 0.2f);
        addGoal(world, -10.5f, -1.f);
        addGoal(world, 10.39f, 1.f);
        for (float x : {-6.f, 6.f}) {
            ColliderDesc wall;
            wall.halfExtents = {0.2f, 1.f, 12.f};
            wall.position = {x, 1.f, 0.f};
            world.addCollider(wall);
        }
        for (int i = 0; i < players; ++i) {
            const glm::vec3 at{(i % 3 - 1) * 1.5f, 0.f, (i - players / 2) * 2.f};
            Figure f = makeFigure(world, at, 20.f, 3.f, 100 + i);
            // The seventh body: a hip block under the torso.
            Body hip = figurePart(world, at + glm::vec3(0.f, 0.85f, 0.f), {0.25f, 0.05f, 0.15f}, 3.f, 100 + i);
            f.joints.push_back(world.createFixedJoint({.body = hip, .connectedBody = f.parts[0]}));
            f.parts.push_back(hip);
            figures.push_back(std::move(f));
        }
        ball = addBall(world, {.position = {0.f, 3.f, 0.3f}, .radius = 0.23f, .bounciness = 0.86f, .ccd = true});
        ball.setMaxAngularVelocity(25.f);
        ball.setVelocity({0.5f, 0.f, 6.f});
    }

    // One fixed step as the game drives it: kick limits, hops, a righting torque, then the step.
    void advance() {
        for (std::size_t i = 0; i < figures.size(); ++i) {
            Figure& f = figures[i];
            const float t = std::fmod((step + 17 * int(i)) * kDt, 2.2f);
            const TwistLimits l = kick.at(t);
            f.kick.setLowTwistLimit(l.low);
            f.kick.setHighTwistLimit(l.high);
            Body torso = f.parts[0];
            if (std::abs(t) < 0.5f * kDt) torso.addForce({0.f, 7600.f, (i % 2 ? -1.f : 1.f) * 1500.f});
            const glm::vec3 up = torso.rotation() * glm::vec3(0.f, 1.f, 0.f);
            torso.addTorque(glm::cross(up, glm::vec3(0.f, 1.f, 0.f)) * 300.f);
        }
        if (ball.position().y < -1.f || std::abs(ball.position().z) > 14.f) {
            ball.setPose({0.f, 3.f, 0.f}, glm::quat(1.f, 0.f, 0.f, 0.f));
            ball.setVelocity({0.f, 0.f, step % 2 ? 9.f : -9.f});
        }
        world.step(kDt);
        ++step;
    }
};

void BM_MatchStep(benchmark::State& state) {
    Match m(int(state.range(0)));
    for (int i = 0; i < 100; ++i) m.advance();  // past the first landing
    std::size_t events = 0;
    for (auto _ : state) {
        m.advance();
        events += m.world.events().size();
    }
    state.counters["bodies"] = double(m.world.bodyCount());
    state.counters["events/step"] = benchmark::Counter(double(events) / double(state.iterations()));
    state.counters["steps/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MatchStep)->Arg(4)->Arg(5)->Unit(benchmark::kMicrosecond);

// The ball alone on the pitch with the goals: the floor under everything else.
void BM_BallOnlyStep(benchmark::State& state) {
    Match m(0);
    for (auto _ : state) m.advance();
    state.counters["steps/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BallOnlyStep)->Unit(benchmark::kMicrosecond);

}  // namespace
