// Inside the physics layer only: the Bullet objects and records behind the public handles.
// Nothing outside engine/physics includes this (game code never sees Bullet).
#pragma once
#include "engine/physics/world.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bp::phys::detail {

struct Impl;
struct BodyRec;
struct JointRec;

inline btVector3 bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion bt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat gl(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
inline btTransform bt(const Pose& p) { return btTransform(bt(p.rotation), bt(p.position)); }
inline Pose gl(const btTransform& t) { return {gl(t.getOrigin()), gl(t.getRotation())}; }

// Bullet's collision objects point back at these through their user index and pointer.
constexpr int kBodyObject = 1;
constexpr int kColliderObject = 2;

struct ColliderRec {
    Impl* world = nullptr;
    std::uint32_t index = 0;
    std::uint32_t gen = 1;
    bool alive = false;
    std::uint64_t serial = 0;
    ColliderDesc desc;
    bool enabled = true;
    BodyRec* body = nullptr;
    std::unique_ptr<btCollisionShape> shape;    // the leaf shape at its current scale
    std::unique_ptr<btCollisionObject> object;  // own object: colliders without a body, triggers
    bool inWorld = false;
    bool ownsObject() const { return body == nullptr || desc.isTrigger; }
    bool solidOnBody() const { return body != nullptr && !desc.isTrigger; }
};

struct BodyRec {
    Impl* world = nullptr;
    std::uint32_t index = 0;
    std::uint32_t gen = 1;
    bool alive = false;
    std::uint64_t serial = 0;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;  // when the solid colliders need one
    std::unique_ptr<btEmptyShape> empty;        // stands in while the body has no solid collider
    std::vector<ColliderRec*> colliders;
    std::vector<JointRec*> joints;
    float mass = 1.f;
    float linearDrag = 0.f;
    float angularDrag = 0.05f;
    float maxAngularVelocity = 7.f;
    bool kinematic = false;
    bool useGravity = true;
    bool canSleep = true;
    bool ccd = false;
    bool freezeRotation = false;
    btVector3 linearFactor{1, 1, 1};
    btVector3 angularFactor{1, 1, 1};
    bool enabled = true;
    bool inWorld = false;
    int layer = 0;
    std::uint64_t owner = 0;
    bool autoCom = true;
    btVector3 comLocal{0, 0, 0};          // centre of mass in the body's frame
    btTransform comFrame = btTransform::getIdentity();  // body frame -> Bullet's (principal) frame
    btVector3 inertiaPerKg{0.1f, 0.1f, 0.1f};
    float ccdRadius = 0.f;
    btTransform prevPivot = btTransform::getIdentity();
    btVector3 preStepCom{0, 0, 0};

    btTransform pivot() const { return rb->getWorldTransform() * comFrame.inverse(); }
    bool dynamic() const { return !kinematic; }
};

struct JointRec {
    Impl* world = nullptr;
    std::uint32_t index = 0;
    std::uint32_t gen = 1;
    bool alive = false;
    BodyRec* body = nullptr;       // the limb
    BodyRec* connected = nullptr;  // the parent, or null for the world
    btTransform frameInBody = btTransform::getIdentity();       // joint frame in the limb's frame (x: twist axis)
    btTransform frameInConnected = btTransform::getIdentity();  // in the parent's frame, or in the world
    std::unique_ptr<btGeneric6DofSpring2Constraint> c;
    bool character = true;
    bool enableCollision = false;
    bool inWorld = false;
    float low = 0.f, high = 0.f, swing1 = 0.f, swing2 = 0.f;
};

// A pair of colliders touching in this step, in id order.
struct PairKey {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    auto operator<=>(const PairKey&) const = default;
};

struct RawTouch {
    PairKey key;
    ColliderRec* a = nullptr;
    ColliderRec* b = nullptr;
    ContactPoint point;
};

struct PairState {
    PairKey key;
    Handle a, b;
    bool trigger = false;
    std::uint32_t first = 0;  // into Impl::points
    std::uint32_t count = 0;
};

struct PairFilter : btOverlapFilterCallback {
    Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct Impl {
    explicit Impl(const WorldSettings& s);
    ~Impl();

    WorldSettings settings;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;

    std::uint32_t worldId = 0;
    std::uint32_t worldGen = 0;
    std::uint64_t nextSerial = 1;
    std::uint64_t steps = 0;
    std::array<std::uint32_t, 32> layerMask;

    std::vector<std::unique_ptr<BodyRec>> bodies;
    std::vector<std::uint32_t> freeBodies;
    std::vector<std::unique_ptr<ColliderRec>> colliders;
    std::vector<std::uint32_t> freeColliders;
    std::vector<std::unique_ptr<JointRec>> joints;
    std::vector<std::uint32_t> freeJoints;
    std::size_t liveBodies = 0;
    std::size_t liveColliders = 0;

    // Contact bookkeeping, reused every step.
    std::vector<RawTouch> raw;
    std::vector<PairState> pairs;
    std::vector<PairState> prevPairs;
    std::vector<ContactPoint> points;
    std::vector<ContactEvent> events;

    Handle handleOf(const BodyRec& r) const { return {worldId, worldGen, r.index, r.gen}; }
    Handle handleOf(const ColliderRec& r) const { return {worldId, worldGen, r.index, r.gen}; }
    Handle handleOf(const JointRec& r) const { return {worldId, worldGen, r.index, r.gen}; }
    BodyRec* body(const Handle& h);
    ColliderRec* collider(const Handle& h);
    JointRec* joint(const Handle& h);

    // Bodies.
    void rebuildBody(BodyRec& b);
    void applyMassProps(BodyRec& b);
    void applyGravity(BodyRec& b);
    void applyActivation(BodyRec& b);
    void addToWorld(BodyRec& b);
    void removeFromWorld(BodyRec& b, bool keepJoints);
    void readd(BodyRec& b);  // so the broadphase and Bullet's lists see a changed body afresh
    void teleport(BodyRec& b, const btTransform& pivot);
    void destroyBody(BodyRec& b);

    // Colliders.
    void makeShape(ColliderRec& c);
    void syncObject(ColliderRec& c);  // own object to its pose (triggers follow their body)
    void addObject(ColliderRec& c);
    void removeObject(ColliderRec& c);
    void destroyCollider(ColliderRec& c);

    // Joints.
    void applyJointFrames(JointRec& j);
    void applyJointLimits(JointRec& j);
    void addJoint(JointRec& j);
    void removeJoint(JointRec& j);
    void destroyJoint(JointRec& j);
    JointRec* newJoint(BodyRec* body, BodyRec* connected, const btTransform& frameWorld,
                       bool character, bool enableCollision);

    // Pairing and events.
    bool shouldPair(const btCollisionObject* o0, const btCollisionObject* o1) const;
    ColliderRec* colliderAt(const btCollisionObject* o, int childIndex) const;
    void collectEvents();
    void continuousCollision(float dt);
    void capAngularSpeed(BodyRec& b);
    void capAngularSpeeds();

    void step(float dt);
};

// Mixes the two colliders' materials into every contact point Bullet makes.
bool onContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int partId0, int index0,
                    const btCollisionObjectWrapper* w1, int partId1, int index1);

// Records one touching point of two colliders (normal given from c1 towards c0).
void addTouch(std::vector<RawTouch>& raw, ColliderRec* c0, ColliderRec* c1, const btVector3& position,
              const btVector3& normalFrom1To0, float separation);

// Layer test of one object against another's layer.
inline bool layersMeet(const Impl& w, int a, int b);

// A fresh record in a recycled slot (same index, generation kept) or a new one.
template <class Rec>
Rec* allocateRec(std::vector<std::unique_ptr<Rec>>& recs, std::vector<std::uint32_t>& freeList,
              Impl* world) {
    Rec* r;
    if (!freeList.empty()) {
        r = recs[freeList.back()].get();
        freeList.pop_back();
        const std::uint32_t index = r->index;
        const std::uint32_t gen = r->gen;
        *r = Rec{};
        r->index = index;
        r->gen = gen;
    } else {
        recs.push_back(std::make_unique<Rec>());
        r = recs.back().get();
        r->index = static_cast<std::uint32_t>(recs.size() - 1);
    }
    r->world = world;
    r->alive = true;
    return r;
}

// Resolves a handle to its record, or null when the thing or its world is gone.
Impl* worldOf(const Handle& h);
BodyRec* lookupBody(const Handle& h);
ColliderRec* lookupCollider(const Handle& h);
JointRec* lookupJoint(const Handle& h);

inline bool layersMeet(const Impl& w, int a, int b) { return (w.layerMask[a] >> b) & 1u; }

// Layer and trigger flag of a Bullet object of ours.
int layerOf(const btCollisionObject* o);
bool isTriggerObject(const btCollisionObject* o);

struct Access {
    static Body body(const BodyRec* r) { return r ? Body(r->world->handleOf(*r)) : Body(); }
    static Collider collider(const ColliderRec* r) {
        return r ? Collider(r->world->handleOf(*r)) : Collider();
    }
    static Joint joint(const JointRec* r) { return r ? Joint(r->world->handleOf(*r)) : Joint(); }
    static const Handle& of(const Body& b) { return b.h_; }
    static const Handle& of(const Collider& c) { return c.h_; }
    static const Handle& of(const Joint& j) { return j.h_; }
};

}  // namespace bp::phys::detail
