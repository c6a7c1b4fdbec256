// The physics world: bodies, colliders and joints on Bullet, stepped at a fixed step by the
// frame loop, with the contact and trigger events of each step. Main thread only.
#pragma once
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/contact.h"
#include "engine/physics/joint.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <vector>

namespace bp::phys {

namespace detail {
struct Impl;
}

struct WorldSettings {
    glm::vec3 gravity{0.f, -9.81f, 0.f};
    // Passes of the contact and joint solver per step: more make joints stiffer under heavy
    // loads, and every pass costs every contact and every joint.
    int solverIterations = 10;
    // Below this closing speed (m/s) a contact does not bounce, so resting bodies stay at rest.
    float bounceThreshold = 1.f;
};

struct RayHit {
    Collider collider;
    Body body;
    std::uint64_t owner = 0;
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f};
    float distance = 0.f;
};

// Handles to the world's bodies, colliders and joints read as nothing once the world is gone.
class World {
public:
    explicit World(const WorldSettings& settings = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Exactly one step of dt seconds (no internal sub-steps). Angular speeds are capped as the
    // step begins (so an impulse torque cannot whirl a body through it) and after it; then the
    // step's events are gathered.
    void step(float dt);
    const std::vector<ContactEvent>& events() const;
    std::uint64_t stepCount() const;

    glm::vec3 gravity() const;
    void setGravity(const glm::vec3& g);
    // Solver passes per step: fewer is cheaper and softer.
    int solverIterations() const;
    void setSolverIterations(int n);
    // Whether the solver takes its rows in a shuffled order each step (the same shuffle for the
    // same run): with few passes, a fixed order favours whatever is solved first. Setting it
    // starts the shuffle over.
    bool solverOrderShuffled() const;
    void setSolverOrderShuffled(bool on);
    // Whether colliders of two layers meet (all pairs do at first).
    void setLayersCollide(int a, int b, bool collide);
    bool layersCollide(int a, int b) const;

    Body createBody(const BodyDesc& desc);
    void destroy(Body body);  // its colliders and joints go with it
    // On `body`, or standing alone in the world when `body` is empty.
    Collider addCollider(const ColliderDesc& desc, Body body = {});
    void destroy(Collider collider);
    Joint createCharacterJoint(const CharacterJointDesc& desc);
    Joint createFixedJoint(const FixedJointDesc& desc);
    void destroy(Joint joint);

    // Closest hit along the ray within maxDistance; triggers only when asked.
    std::optional<RayHit> raycast(const glm::vec3& origin, const glm::vec3& direction,
                                  float maxDistance, std::uint32_t layerMask = 0xffffffffu,
                                  bool hitTriggers = false) const;

    std::size_t bodyCount() const;
    std::size_t colliderCount() const;

private:
    std::unique_ptr<detail::Impl> impl_;
};

}  // namespace bp::phys
