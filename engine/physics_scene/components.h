// Physics as components of scene objects: a rigid body, colliders, materials and the character
// joint. The scene's PhysicsScene keeps them in step with the physics world and hands contact
// and trigger events to the behaviours of the objects involved.
#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>

namespace bp {

class PhysicsScene;

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };
enum class Combine { Average, Minimum, Multiply, Maximum };

struct PhysicMaterial {
    float staticFriction = 0.6f;
    float dynamicFriction = 0.6f;
    float bounciness = 0.f;
    Combine frictionCombine = Combine::Average;
    Combine bounceCombine = Combine::Average;
};

class RigidBody : public Cloneable<RigidBody> {
public:
    // Set before the body goes live (the scene author's values); changes later are applied too.
    float mass = 1.f;
    float drag = 0.f;
    float angularDrag = 0.05f;
    float maxAngularVelocity = 7.f;
    bool useGravity = true;
    bool isKinematic = false;
    bool interpolate = true;
    bool continuous = false;      // continuous collision, for the fast ball
    bool freezeRotation = false;
    bool hasCenterOfMass = false;
    glm::vec3 centerOfMass{0.f};  // local, used when hasCenterOfMass

    RigidBody() = default;
    RigidBody(const RigidBody& o);
    ~RigidBody() override;

    glm::vec3 velocity() const;
    void setVelocity(const glm::vec3& v);
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(const glm::vec3& w);
    void setMaxAngularVelocity(float w);
    void setKinematic(bool on);
    void setMass(float m);
    void setUseGravity(bool on);
    // A force acts for one fixed step; torque likewise. World space.
    void addForce(const glm::vec3& f, ForceMode mode = ForceMode::Force);
    void addRelativeForce(const glm::vec3& f, ForceMode mode = ForceMode::Force);
    void addTorque(const glm::vec3& t, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(const glm::vec3& t, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const glm::vec3& f, const glm::vec3& worldPoint, ForceMode mode = ForceMode::Force);
    // Teleports the body (and its object) at once.
    void setPosition(const glm::vec3& p);
    void setRotation(const glm::quat& q);
    glm::vec3 position() const;
    glm::quat rotation() const;
    void wakeUp() {}

    void onEnable() override;
    void onDisable() override;

    // For the physics scene.
    struct Impl;
    Impl* impl() const { return impl_.get(); }

private:
    friend class PhysicsScene;
    std::unique_ptr<Impl> impl_;
};

class Collider : public Component {
public:
    bool isTrigger = false;
    PhysicMaterial material;
    glm::vec3 center{0.f};
    void onEnable() override;
    void onDisable() override;
    // Rebuilds the shape after a size change (the ball and heads grow and shrink).
    void refresh();
};

class BoxCollider : public Cloneable<BoxCollider, Collider> {
public:
    glm::vec3 size{1.f};
};

class SphereCollider : public Cloneable<SphereCollider, Collider> {
public:
    float radius = 0.5f;
};

class CapsuleCollider : public Cloneable<CapsuleCollider, Collider> {
public:
    float radius = 0.5f;
    float height = 2.f;
    int direction = 1;  // 0 x, 1 y, 2 z
};

struct JointLimit {
    float limit = 0.f;  // degrees
    float bounciness = 0.f;
    float contactDistance = 0.f;
};

// Joins this object's body to `connectedBody` at `anchor` (local to this object); twist about
// `axis`, swings about `swingAxis` and the third axis. The twist limits may change every frame.
class CharacterJoint : public Cloneable<CharacterJoint> {
public:
    ObjectRef connectedBody;
    glm::vec3 anchor{0.f};
    glm::vec3 axis{1.f, 0.f, 0.f};
    glm::vec3 swingAxis{0.f, 1.f, 0.f};
    JointLimit lowTwistLimit{-20.f};
    JointLimit highTwistLimit{70.f};
    JointLimit swing1Limit{40.f};
    JointLimit swing2Limit{40.f};

    CharacterJoint() = default;
    CharacterJoint(const CharacterJoint& o);
    ~CharacterJoint() override;
    void setLowTwistLimit(const JointLimit& l);
    void setHighTwistLimit(const JointLimit& l);
    void onEnable() override;
    void onDisable() override;

    struct Impl;

private:
    friend class PhysicsScene;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bp
