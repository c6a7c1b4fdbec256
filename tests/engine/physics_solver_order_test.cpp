// The solver's shuffled order: a stack of boxes knocked about plays the same in every world
// built the same way, so a seeded match stays a replayable match.
#include "engine/physics/world.h"
#include "tests/engine/physics_fixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace bp::phys;
using namespace bp::phys::fixture;

namespace {

struct Pile {
    std::vector<Body> boxes;
};

// Five boxes stacked off-centre on the ground, the top one shoved: many contacts for the
// solver to order, and a result that depends on the order.
Pile buildPile(World& w) {
    Pile p;
    for (int i = 0; i < 5; ++i)
        p.boxes.push_back(addBox(w, {0.07f * i, 0.25f + 0.5f * i, 0.f}, glm::vec3(0.25f), 1.f, 10 + i));
    return p;
}

void restart(Pile& p) {
    for (int i = 0; i < int(p.boxes.size()); ++i) {
        p.boxes[i].setPose({0.07f * i, 0.25f + 0.5f * i, 0.f}, glm::quat(1.f, 0.f, 0.f, 0.f));
        p.boxes[i].setVelocity(glm::vec3(0.f));
        p.boxes[i].setAngularVelocity(glm::vec3(0.f));
    }
    p.boxes.back().setVelocity({2.f, 0.f, 1.f});
}

std::vector<float> play(World& w, Pile& p) {
    std::vector<float> trace;
    for (int s = 0; s < 150; ++s) {
        w.step(kDt);
        for (Body b : p.boxes) {
            const glm::vec3 x = b.position();
            trace.insert(trace.end(), {x.x, x.y, x.z});
        }
    }
    return trace;
}

}  // namespace

TEST(PhysicsSolverOrder, AShuffledWorldPlaysTheSameEveryTimeAndStartsOverWhenAskedAgain) {
    auto fresh = [] {
        World w;
        w.setSolverIterations(3);
        w.setSolverOrderShuffled(true);
        addGround(w);
        Pile p = buildPile(w);
        restart(p);
        return play(w, p);
    };
    const std::vector<float> first = fresh();
    EXPECT_EQ(fresh(), first);

    // And the shuffle does change the course: the fixed order plays it otherwise.
    World w;
    w.setSolverIterations(3);
    addGround(w);
    Pile p = buildPile(w);
    restart(p);
    EXPECT_FALSE(w.solverOrderShuffled());
    EXPECT_NE(play(w, p), first);
}
