// A rigid body in a physics world, held by a handle that knows when the body is gone: every
// call on a dead handle does nothing and every read gives a zero value.
#pragma once
#include "engine/physics/handle.h"

#include <cstdint>
#include <optional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace bp::phys {

// Force: a force for one fixed step (uses the mass). Acceleration: the same, ignoring the mass.
// Impulse: an instant change of momentum. VelocityChange: an instant change of velocity.
enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

struct Pose {
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
};

struct BodyDesc {
    glm::vec3 position{0.f};  // the body's own frame (its object's pivot), not the centre of mass
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    float mass = 1.f;
    float linearDrag = 0.f;   // v *= 1 / (1 + drag * dt) every step
    float angularDrag = 0.05f;
    float maxAngularVelocity = 7.f;  // rad/s, clamped after every step
    bool kinematic = false;
    bool useGravity = true;
    bool canSleep = true;
    bool continuousCollision = false;
    bool freezeRotation = false;
    // Per world axis: 0 locks movement (or turning) along (about) that axis, 1 leaves it free.
    glm::vec3 linearFactor{1.f};
    glm::vec3 angularFactor{1.f};
    int layer = 0;  // 0..31, for every solid collider of the body
    std::uint64_t owner = 0;
};

class Body {
public:
    Body() = default;
    bool valid() const;
    explicit operator bool() const { return valid(); }
    // Whether this handle was ever given a thing, alive or not: a check without a look-up, for
    // owners that empty their handles themselves when the thing goes.
    bool held() const { return h_.world != 0; }
    bool operator==(const Body& o) const { return h_ == o.h_; }
    std::uint64_t id() const;  // unique in its world, never reused; 0 when dead
    std::uint64_t owner() const;
    void setOwner(std::uint64_t owner);

    // Pose of the body's frame. Setting it teleports (no sweep, no interpolation smear).
    glm::vec3 position() const;
    glm::quat rotation() const;
    Pose pose() const;
    // The pose of a live body that moves by itself (not kinematic); nothing otherwise. One
    // look-up, for writing every body back after a step.
    std::optional<Pose> dynamicPose() const;
    void setPosition(const glm::vec3& p);
    void setRotation(const glm::quat& q);
    void setPose(const glm::vec3& p, const glm::quat& q);
    // Where a live body is and how it moves (position() and the two velocities), in one look-up,
    // for whatever watches every body every frame; nothing for a dead handle.
    struct Motion {
        glm::vec3 position{0.f};
        glm::vec3 velocity{0.f};
        glm::vec3 angularVelocity{0.f};
    };
    std::optional<Motion> motion() const;
    // The pose before the last step; interpolatedPose(0) is that, (1) the current pose.
    Pose previousPose() const;
    Pose interpolatedPose(float alpha) const;

    // Velocity of the centre of mass, and angular velocity (rad/s), world space.
    glm::vec3 velocity() const;
    void setVelocity(const glm::vec3& v);
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(const glm::vec3& w);
    glm::vec3 pointVelocity(const glm::vec3& worldPoint) const;

    float mass() const;
    void setMass(float m);
    float linearDrag() const;
    void setLinearDrag(float d);
    float angularDrag() const;
    void setAngularDrag(float d);
    float maxAngularVelocity() const;
    void setMaxAngularVelocity(float w);
    // Principal moments of inertia (from the colliders, uniform density).
    glm::vec3 inertia() const;

    // A kinematic body ignores forces and gravity and stays where it is put; it pushes dynamic
    // bodies but is not pushed. Switching either way stops the body (velocities to zero).
    bool isKinematic() const;
    void setKinematic(bool on);
    bool useGravity() const;
    void setUseGravity(bool on);
    bool canSleep() const;
    void setCanSleep(bool on);
    bool isSleeping() const;
    void wakeUp();
    // Sweeps the body against static and kinematic colliders, so a fast ball neither passes
    // through a thin wall nor loses its bounce on it.
    bool continuousCollision() const;
    void setContinuousCollision(bool on);
    bool freezeRotation() const;
    void setFreezeRotation(bool on);
    glm::vec3 linearFactor() const;
    void setLinearFactor(const glm::vec3& f);
    glm::vec3 angularFactor() const;
    void setAngularFactor(const glm::vec3& f);
    int layer() const;
    void setLayer(int layer);
    // A disabled body leaves the simulation (its colliders and joints go quiet) until enabled.
    bool enabled() const;
    void setEnabled(bool on);

    // Centre of mass in the body's frame: automatic (the colliders' centroid) until set.
    glm::vec3 centerOfMass() const;
    void setCenterOfMass(const glm::vec3& local);
    void resetCenterOfMass();
    glm::vec3 worldCenterOfMass() const;

    // World-space force or torque; Force and Acceleration act during the next step only.
    void addForce(const glm::vec3& f, ForceMode mode = ForceMode::Force);
    void addTorque(const glm::vec3& t, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const glm::vec3& f, const glm::vec3& worldPoint,
                            ForceMode mode = ForceMode::Force);

private:
    friend class World;
    friend struct detail::Access;
    explicit Body(detail::Handle h) : h_(h) {}
    detail::Handle h_;
};

}  // namespace bp::phys
