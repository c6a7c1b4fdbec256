// Contact and trigger events of one physics step, per pair of colliders.
#pragma once
#include "engine/physics/body.h"
#include "engine/physics/collider.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <span>
#include <string_view>

namespace bp::phys {

enum class ContactPhase { Enter, Stay, Exit };

struct ContactPoint {
    glm::vec3 position{0.f};
    glm::vec3 normal{0.f};  // from side b towards side a
    float separation = 0.f; // negative when overlapping
};

struct ContactSide {
    Collider collider;
    Body body;  // empty for a collider without a body
    std::uint64_t owner = 0;
    // Views of the collider's own strings: valid until it is renamed, retagged or destroyed.
    std::string_view tag;
    std::string_view name;
    bool isTrigger = false;
    glm::vec3 velocity{0.f};  // the body's linear velocity after the step
    std::uint64_t bodyOwner = 0;  // what `body` is handed out for (0 without a body)
};

// Side a is the collider with the lower id. A trigger event has `trigger` set. Exit events carry
// no points. Points stay valid until the next step.
struct ContactEvent {
    ContactPhase phase = ContactPhase::Enter;
    bool trigger = false;
    ContactSide a;
    ContactSide b;
    std::span<const ContactPoint> points;
    glm::vec3 relativeVelocity() const { return a.velocity - b.velocity; }
};

}  // namespace bp::phys
