// The physics world of a scene: brings teleports and kinematic moves in before each fixed step,
// writes the bodies' poses back to their objects after it, and delivers the step's contact and
// trigger events to the behaviours of both objects involved.
#pragma once
#include "engine/core/engine.h"
#include "engine/physics_scene/components.h"

#include <optional>
#include <vector>

namespace bp {

struct RaycastHit {
    Object* object = nullptr;  // the object that owns the hit collider
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f};
    float distance = 0.f;
};

class PhysicsScene : public PhysicsStepper {
public:
    explicit PhysicsScene(const phys::WorldSettings& settings = {});
    ~PhysicsScene() override;

    // The engine's physics scene, or null when it runs without physics.
    static PhysicsScene* of(const Engine& e);
    static PhysicsScene* of(const Component& c);

    phys::World& world() { return world_; }
    void step(double dt) override;
    // Every body the physics moves is drawn between its last two steps, so 50 steps a second
    // look smooth at any frame rate.
    void beforeDraw(double stepFraction) override;
    std::optional<RaycastHit> raycast(const glm::vec3& origin, const glm::vec3& dir, float maxDistance,
                                      bool hitTriggers = false) const;
    uint64_t stepCount() const { return world_.stepCount(); }
    const std::vector<RigidBody*>& bodies() const { return bodies_; }

    // One side of a contact as the behaviours hear of it, copied out of the world's events.
    struct Side {
        ObjectId collider = 0;  // the collider's object
        ObjectId body = 0;      // the body's object, when different
        glm::vec3 velocity{0.f};
    };
    struct Pending {
        phys::ContactPhase phase;
        bool trigger;
        Side a, b;
        uint32_t first = 0, count = 0;  // points in pendingPoints_, normals from b towards a
    };

private:
    friend class RigidBody;
    friend class Collider;
    friend class CharacterJoint;
    void addBody(RigidBody* rb);
    void makeBody(RigidBody* rb);
    void removeBody(RigidBody* rb);
    void addCollider(Collider* c);
    void removeCollider(Collider* c);
    void buildCollider(Collider* c);
    void addJoint(CharacterJoint* j);
    void removeJoint(CharacterJoint* j);
    RigidBody* bodyFor(const Object& o) const;
    void syncIn();
    void syncOut();
    void refreshHeard();
    void dispatch();
    void deliver(Object* self, const Pending& e, const Side& me, const Side& other, bool flip);

    phys::World world_;
    std::vector<RigidBody*> bodies_;
    std::vector<Collider*> colliders_;
    std::vector<CharacterJoint*> joints_;
    uint64_t bodiesEpoch_ = 1;  // goes up when a body comes or goes
    std::vector<Pending> pending_;
    std::vector<ContactPoint> pendingPoints_;
    Collision collisionScratch_;
    TriggerEvent triggerScratch_;
    bool dispatching_ = false;
    uint64_t heardEpoch_ = 0;
    bool heardDirty_ = true;
    RigidBody* cachedBodyFor(Collider& c);
};

}  // namespace bp
