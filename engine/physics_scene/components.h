// Physics as components of scene objects: a rigid body, colliders with materials, and the
// character joint. PhysicsScene keeps them in step with the physics world and hands contact and
// trigger events to the behaviours of the objects involved.
#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/physics/world.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace bp {

class PhysicsScene;

using ForceMode = phys::ForceMode;
using Combine = phys::Combine;

struct PhysicMaterial {
    float friction = 0.6f;
    float bounciness = 0.f;
    Combine frictionCombine = Combine::Average;
    Combine bounceCombine = Combine::Average;
};

// A handle that a copy of its component does not share: a template's copy gets its own body.
template <class T>
struct Unshared {
    T v{};
    Unshared() = default;
    Unshared(const Unshared&) {}
    Unshared& operator=(const Unshared&) { return *this; }
};

class RigidBody : public Cloneable<RigidBody> {
public:
    // The scene author's values; they are read when the body goes live.
    float mass = 1.f;
    float drag = 0.f;
    float angularDrag = 0.05f;
    float maxAngularVelocity = 7.f;
    bool useGravity = true;
    bool isKinematic = false;
    bool continuous = false;      // continuous collision, for the fast ball
    bool freezeRotation = false;
    glm::vec3 linearFactor{1.f};  // per world axis: 0 locks it (like a body's position/rotation constraints)
    glm::vec3 angularFactor{1.f};
    bool canSleep = false;        // players and the ball never sleep
    bool hasCenterOfMass = false;
    glm::vec3 centerOfMass{0.f};  // local, used when hasCenterOfMass
    int layer = 0;

    glm::vec3 velocity() const;
    void setVelocity(const glm::vec3& v);
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(const glm::vec3& w);
    void setMaxAngularVelocity(float w);
    void setKinematic(bool on);
    void setMass(float m);
    void setUseGravity(bool on);
    void setDrag(float d);
    void setCenterOfMass(const glm::vec3& local);
    void setLinearFactor(const glm::vec3& f);
    void setAngularFactor(const glm::vec3& f);
    void setAngularDrag(float d);
    // World space. Force and Acceleration act during the next fixed step only.
    void addForce(const glm::vec3& f, ForceMode mode = ForceMode::Force);
    void addRelativeForce(const glm::vec3& f, ForceMode mode = ForceMode::Force);
    void addTorque(const glm::vec3& t, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(const glm::vec3& t, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const glm::vec3& f, const glm::vec3& worldPoint, ForceMode mode = ForceMode::Force);
    // Teleports the body and its object at once.
    void setPosition(const glm::vec3& p);
    void setRotation(const glm::quat& q);
    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 worldCenterOfMass() const;

    // The body is made before the next fixed step, or at once when something asks for it.
    phys::Body body() const;
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsScene;
    mutable Unshared<phys::Body> body_;
    Unshared<glm::vec3> writtenPos_;
    Unshared<glm::quat> writtenRot_;
    Unshared<uint64_t> writtenChain_;  // the object's chainStamp() when last written or checked
};

class Collider : public Component {
public:
    bool isTrigger = false;
    PhysicMaterial material;
    glm::vec3 center{0.f};

    phys::Collider handle() const { return handle_.v; }
    void onEnable() override;
    void onDisable() override;
    // Rebuilds the shape after a change of its fields (a change of the object's scale is seen
    // by itself before every step).
    void refresh();
    virtual phys::ColliderDesc describe() const = 0;
    // Whether describe() would give the shape (kind and size) `built` has; checked every step,
    // so it compares the fields without making a description.
    virtual bool sameShape(const phys::ColliderDesc& built) const = 0;

private:
    friend class PhysicsScene;
    Unshared<phys::Collider> handle_;
    Unshared<phys::ColliderDesc> built_;
    Unshared<uint64_t> builtLabel_;   // the object's labelStamp() when built
    Unshared<uint64_t> seenChain_;    // its chainStamp() when last found where it was built
    Unshared<glm::vec3> builtScale_;
    Unshared<uint64_t> builtScaleStamp_;  // the object's scaleChainStamp() when built
    Unshared<glm::vec3> builtPos_;
    Unshared<glm::quat> builtRot_;
    Unshared<ObjectId> bodyOwner_;
    Unshared<RigidBody*> cachedBody_;   // bodyFor(), valid while the epochs below hold
    Unshared<uint64_t> cachedEpoch_;
};

class BoxCollider : public Cloneable<BoxCollider, Collider> {
public:
    glm::vec3 size{1.f};
    phys::ColliderDesc describe() const override;
    bool sameShape(const phys::ColliderDesc& b) const override {
        return b.shape == phys::Shape::Box && b.halfExtents == size * 0.5f;
    }
};

class SphereCollider : public Cloneable<SphereCollider, Collider> {
public:
    float radius = 0.5f;
    phys::ColliderDesc describe() const override;
    bool sameShape(const phys::ColliderDesc& b) const override {
        return b.shape == phys::Shape::Sphere && b.radius == radius;
    }
};

class CapsuleCollider : public Cloneable<CapsuleCollider, Collider> {
public:
    float radius = 0.5f;
    float height = 2.f;
    int direction = 1;  // 0 x, 1 y, 2 z
    phys::ColliderDesc describe() const override;
    bool sameShape(const phys::ColliderDesc& b) const override {
        return b.shape == phys::Shape::Capsule && b.radius == radius && b.height == height && b.axis == direction;
    }
};

struct JointLimit {
    float limit = 0.f;  // degrees
    float bounciness = 0.f;
    float contactDistance = 0.f;
};

// Joins this object's body to `connectedBody`'s at `anchor` (local to this object); twist about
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
    bool enableCollision = false;

    void setLowTwistLimit(const JointLimit& l);
    void setHighTwistLimit(const JointLimit& l);
    float twistAngle() const;
    phys::Joint joint() const { return joint_.v; }
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsScene;
    Unshared<phys::Joint> joint_;
};

}  // namespace bp
