// Small worlds for the physics tests: a ground slab, balls, boxes, stepping at 50 Hz.
#pragma once
#include "engine/physics/world.h"

#include <glm/glm.hpp>
#include <string>

namespace bp::phys::fixture {

constexpr float kDt = 0.02f;

inline Collider addGround(World& w, float bounciness = 0.f, Combine rule = Combine::Average) {
    ColliderDesc d;
    d.halfExtents = {20.f, 0.5f, 20.f};
    d.position = {0.f, -0.5f, 0.f};  // top face at y = 0
    d.material.bounciness = bounciness;
    d.material.bounceCombine = rule;
    d.name = "Pitch";
    d.tag = "Ground";
    // Tests compare this owner and the tag above with what contacts report, so changing either
    // here breaks them.
    d.owner = 1;
    return w.addCollider(d);
}

// Callers use designated initialisers, which must follow the order of declaration, so reordering
// these fields breaks their builds.
struct BallSpec {
    glm::vec3 position{0.f};
    float radius = 0.25f;
    float mass = 1.25f;
    float bounciness = 0.f;
    Combine rule = Combine::Average;
    bool ccd = false;
    std::uint64_t owner = 7;
};

inline Body addBall(World& w, const BallSpec& s, Collider* collider = nullptr) {
    BodyDesc b;
    b.position = s.position;
    b.mass = s.mass;
    // Keeps the ball simulated even when it lies still; addBox leaves this setting at its default.
    b.canSleep = false;
    b.continuousCollision = s.ccd;
    b.owner = s.owner;
    Body body = w.createBody(b);
    ColliderDesc c;
    c.shape = Shape::Sphere;
    c.radius = s.radius;
    c.material.bounciness = s.bounciness;
    c.material.bounceCombine = s.rule;
    c.name = "SoccerBall";
    c.tag = "Ball";
    c.owner = s.owner;
    Collider made = w.addCollider(c, body);
    // The collider's handle is handed out only on request; null skips it.
    if (collider) *collider = made;
    return body;
}

// Sizes are half extents about the centre: half 0.2 at height 0.6 spans 0.4 to 0.8.
inline Body addBox(World& w, glm::vec3 position, glm::vec3 half, float mass, std::uint64_t owner,
                   const std::string& name = "Box", const std::string& tag = "Box") {
    BodyDesc b;
    b.position = position;
    b.mass = mass;
    b.owner = owner;
    Body body = w.createBody(b);
    ColliderDesc c;
    c.halfExtents = half;
    c.name = name;
    c.tag = tag;
    c.owner = owner;
    w.addCollider(c, body);
    return body;
}

// Advances steps times 0.02 s, so 25 steps are half a second. Afterwards only the last step's
// events can be read.
inline void run(World& w, int steps) {
    for (int i = 0; i < steps; ++i) w.step(kDt);
}

}  // namespace bp::phys::fixture
