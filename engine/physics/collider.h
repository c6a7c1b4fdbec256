// A collider: a box, sphere or capsule on a body (several make a compound) or standing alone
// in the world (the pitch, goals, walls). It carries what contact events report about it.
#pragma once
#include "engine/physics/body.h"
#include "engine/physics/handle.h"
#include "engine/physics/material.h"

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>

namespace bp::phys {

enum class Shape { Box, Sphere, Capsule };

struct ColliderDesc {
    Shape shape = Shape::Box;
    glm::vec3 halfExtents{0.5f};  // box
    float radius = 0.5f;          // sphere, capsule
    float height = 2.f;           // capsule, end to end
    int axis = 1;                 // capsule: 0 x, 1 y, 2 z
    // Relative to the body's frame; for a collider without a body, its world pose.
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    // Multiplies the size (sign ignored): a box per axis; a sphere by the largest factor; a
    // capsule's radius by the larger of the two cross factors and its height by the axis one.
    glm::vec3 scale{1.f};
    bool isTrigger = false;  // overlap events only, no collision response
    Material material{};
    std::string name;
    std::string tag;
    std::uint64_t owner = 0;
    int layer = 0;  // used by colliders without a body and by triggers
};

class Collider {
public:
    Collider() = default;
    bool valid() const;
    explicit operator bool() const { return valid(); }
    // Whether this handle was ever given a thing, alive or not: a check without a look-up, for
    // owners that empty their handles themselves when the thing goes.
    bool held() const { return h_.world != 0; }
    bool operator==(const Collider& o) const { return h_ == o.h_; }
    std::uint64_t id() const;  // unique in its world, never reused; orders contact pairs
    Body body() const;         // empty for a collider without a body
    Shape shape() const;
    bool isTrigger() const;

    std::uint64_t owner() const;
    void setOwner(std::uint64_t owner);
    const std::string& name() const;
    void setName(const std::string& name);
    const std::string& tag() const;
    void setTag(const std::string& tag);

    // Takes effect for contacts from the next step on.
    Material material() const;
    void setMaterial(const Material& m);

    glm::vec3 scale() const;
    void setScale(const glm::vec3& s);
    // Pose relative to the body, or in the world for a collider without a body.
    Pose pose() const;
    void setPose(const glm::vec3& p, const glm::quat& q);
    Pose worldPose() const;
    int layer() const;
    void setLayer(int layer);

    // A disabled collider takes no part (its pairs end without an exit event).
    bool enabled() const;
    void setEnabled(bool on);
    // Whether anybody listens to this collider's trigger overlaps (on by default). The overlap of
    // a trigger and a collider that both nobody hears is not worked out at all; when one of them
    // is heard again, an overlap under way is reported from that step as a new one.
    bool triggerHeard() const;
    void setTriggerHeard(bool on);

private:
    friend class World;
    friend struct detail::Access;
    explicit Collider(detail::Handle h) : h_(h) {}
    detail::Handle h_;
};

}  // namespace bp::phys
