// Inside the physics layer only: the Bullet objects and records behind the public handles.
// Nothing outside engine/physics includes this (game code never sees Bullet).
#pragma once
#include "engine/physics/world.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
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
    bool heard = true;  // somebody listens to its trigger overlaps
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
    btTransform comFrameInv = btTransform::getIdentity();  // kept with comFrame: pivot() is hot
    btVector3 inertiaPerKg{0.1f, 0.1f, 0.1f};
    float ccdRadius = 0.f;
    btTransform prevPivot = btTransform::getIdentity();
    btVector3 preStepCom{0, 0, 0};

    bool heard = true;  // any of its colliders is heard (Collider::setTriggerHeard)
    void refreshHeard() {
        heard = colliders.empty();
        for (const ColliderRec* c : colliders) heard = heard || c->heard;
    }

    btTransform pivot() const { return rb->getWorldTransform() * comFrameInv; }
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
    // A character joint whose swings are both held at zero is a hinge: three moves and two turns
    // locked and the twist limits as one row when reached, against the six-degree constraint's
    // nine rows every step. Otherwise, and for the fixed joint, the six-degree constraint.
    std::unique_ptr<btTypedConstraint> c;
    btGeneric6DofSpring2Constraint* six = nullptr;
    btHingeConstraint* hinge = nullptr;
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
    std::uint32_t seq = 0;  // the order it was found in: ties keep it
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

// Bullet's world with one pass taken out: with its own continuous collision off (the ball has a
// sweep of ours), working every body's next pose out before the step decides nothing, and it
// was a third of the integration's cost.
struct DynamicsWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    // Bullet guesses every body's pose after the step here, for its own continuous collision and
    // for motion states; we use neither (the guess is overwritten when the step integrates), so
    // only the damping it applies on the way stays.
    void predictUnconstraintMotion(btScalar timeStep) override {
        if (getDispatchInfo().m_useContinuous) return btDiscreteDynamicsWorld::predictUnconstraintMotion(timeStep);
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (!body->isStaticOrKinematicObject()) body->applyDamping(timeStep);
        }
    }
    void createPredictiveContacts(btScalar timeStep) override {
        if (getDispatchInfo().m_useContinuous) return btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
        releasePredictiveContacts();
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(1.f);
    }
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
    // Bullet's default sends a sphere against a box through the general convex solver (GJK and
    // its penetration pass); the ball meets boxes on almost every step.
    btSphereBoxCollisionAlgorithm::CreateFunc sphereBox;
    btSphereBoxCollisionAlgorithm::CreateFunc boxSphere;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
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
    void makeConstraint(JointRec& j);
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

// Bullet's narrow phase for one pair, skipping a trigger overlap nobody hears.
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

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

// Every live world has a slot here, so a handle can tell that its world is gone.
struct WorldSlot {
    Impl* impl = nullptr;
    std::uint32_t gen = 0;
};
inline std::vector<WorldSlot> g_worldSlots;

template <class Rec>
Rec* resolveRec(const Impl& w, const std::vector<std::unique_ptr<Rec>>& recs, const Handle& h) {
    if (h.world != w.worldId || h.worldGen != w.worldGen || h.index >= recs.size()) return nullptr;
    Rec* r = recs[h.index].get();
    return (r->alive && r->gen == h.gen) ? r : nullptr;
}

// Resolves a handle to its record, or null when the thing or its world is gone. Inline: game
// code goes through a handle for every velocity it reads.
inline Impl* worldOf(const Handle& h) {
    if (h.world == 0 || h.world > g_worldSlots.size()) return nullptr;
    const WorldSlot& s = g_worldSlots[h.world - 1];
    return (s.impl != nullptr && s.gen == h.worldGen) ? s.impl : nullptr;
}
inline BodyRec* Impl::body(const Handle& h) { return resolveRec(*this, bodies, h); }
inline ColliderRec* Impl::collider(const Handle& h) { return resolveRec(*this, colliders, h); }
inline JointRec* Impl::joint(const Handle& h) { return resolveRec(*this, joints, h); }
inline BodyRec* lookupBody(const Handle& h) {
    Impl* w = worldOf(h);
    return w ? w->body(h) : nullptr;
}
inline ColliderRec* lookupCollider(const Handle& h) {
    Impl* w = worldOf(h);
    return w ? w->collider(h) : nullptr;
}
inline JointRec* lookupJoint(const Handle& h) {
    Impl* w = worldOf(h);
    return w ? w->joint(h) : nullptr;
}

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
