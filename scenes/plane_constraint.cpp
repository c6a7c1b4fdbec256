/*
 * Each fixed step corrects the RigidBody on its own object: sideways velocity and position first,
 * then spin and rotation, writing back only what has strayed.
 */
#include "scenes/plane_constraint.h"

#include "engine/core/object.h"
#include "engine/physics_scene/components.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace bp {

void PlaneConstraint::fixedUpdate() {
    auto* rb = object()->get<RigidBody>();
    if (!rb || rb->isKinematic) return;
    glm::vec3 v = rb->velocity();
    if (v.x != 0.f) rb->setVelocity({0.f, v.y, v.z});
    glm::vec3 p = object()->position();
    if (std::abs(p.x - x) > slack) rb->setPosition({x, p.y, p.z});
    if (!turnAboutXOnly) return;
    glm::vec3 w = rb->angularVelocity();
    if (w.y != 0.f || w.z != 0.f) rb->setAngularVelocity({w.x, 0.f, 0.f});
    // Back onto a pure turn about x with the same pitch; children follow their parent.
    const glm::quat q = object()->rotation();
    const glm::vec3 up = q * glm::vec3(0.f, 1.f, 0.f);
    // An up axis tipped to (0, 0, 1) gives atan2(1, 0), a quarter turn about x.
    const glm::quat flat = glm::angleAxis(std::atan2(up.z, up.y), glm::vec3(1.f, 0.f, 0.f));
    // q and -q are the same rotation, hence the absolute value.
    if (std::abs(glm::dot(q, flat)) < 0.99999f) rb->setRotation(flat);
}

}  // namespace bp
