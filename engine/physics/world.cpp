/*
 * Runs the rigid-body simulation on Bullet and hands out handles to its contents. World resolves a
 * handle to a record, or to nothing when it is stale, and leaves most of the work to Impl. Bullet
 * objects lead back to their records through a user index and user pointer, on which the pair
 * filter, ray casts and layer look-ups rely. A step applies drag, simulates once, then runs the
 * continuous collision sweep, caps spin and gathers events, in that order.
 */
#include "engine/physics/world.h"

#include "engine/physics/detail/world_impl.h"

#include <algorithm>
#include <cmath>

namespace bp::phys {
namespace detail {

namespace {

int clampLayer(int layer) { return std::clamp(layer, 0, 31); }

}  // namespace

// The user index says which record type the user pointer holds, so it is tested before the cast. A
// body answers with its own layer, whatever layers its solid colliders were given.
int layerOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kBodyObject) return static_cast<const BodyRec*>(o->getUserPointer())->layer;
    if (o->getUserIndex() == kColliderObject)
        return static_cast<const ColliderRec*>(o->getUserPointer())->desc.layer;
    return 0;
}

bool isTriggerObject(const btCollisionObject* o) {
    return o->getUserIndex() == kColliderObject &&
           static_cast<const ColliderRec*>(o->getUserPointer())->desc.isTrigger;
}

Impl::Impl(const WorldSettings& s) : settings(s) {
    layerMask.fill(0xffffffffu);
    filter.impl = this;
    world.getPairCache()->setOverlapFilterCallback(&filter);
    dispatcher.setNearCallback(&nearCallback);
    // A pair can arrive in either order, so both are registered; the swapped flag tells the second
    // creator that the box comes first.
    boxSphere.m_swapped = true;
    dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere);
    world.setGravity(bt(s.gravity));
    // Static colliders are re-boxed when they move; sleeping bodies need no new box.
    world.setForceUpdateAllAabbs(false);
    btContactSolverInfo& info = world.getSolverInfo();
    info.m_numIterations = std::max(1, s.solverIterations);
    info.m_restitutionVelocityThreshold = s.bounceThreshold;
    // Push overlaps apart outside the velocities, so getting out of the ground adds no bounce.
    info.m_splitImpulsePenetrationThreshold = 0.f;
    // Bullet's own continuous collision zeroes the bounce of the contacts it predicts; the
    // ball gets a sweep of ours instead (continuousCollision).
    world.getDispatchInfo().m_useContinuous = false;
    // This hook is one global for all worlds, and Bullet calls it only for objects flagged
    // CF_CUSTOM_MATERIAL_CALLBACK, which createBody and addCollider set.
    gContactAddedCallback = &onContactAdded;

    auto& slots = g_worldSlots;
    // A slot left by a dead world is reused, and its generation goes up so that handles from the
    // earlier world no longer match. Ids start at 1, because world 0 in a handle means it was
    // never given a thing.
    auto it = std::find_if(slots.begin(), slots.end(), [](const WorldSlot& w) { return w.impl == nullptr; });
    if (it == slots.end()) it = slots.insert(slots.end(), WorldSlot{});
    it->impl = this;
    ++it->gen;
    worldId = static_cast<std::uint32_t>(it - slots.begin()) + 1;
    worldGen = it->gen;
}

// Bullet keeps bare pointers, so everything leaves its world before the records that own it are
// freed. Joints go before bodies in both rounds, because a constraint refers to its two bodies.
Impl::~Impl() {
    for (auto& j : joints)
        if (j->alive && j->inWorld) world.removeConstraint(j->c.get());
    for (auto& c : colliders)
        if (c->alive && c->inWorld) world.removeCollisionObject(c->object.get());
    for (auto& b : bodies)
        if (b->alive && b->inWorld) world.removeRigidBody(b->rb.get());
    joints.clear();
    bodies.clear();
    colliders.clear();
    WorldSlot& slot = g_worldSlots[worldId - 1];
    slot.impl = nullptr;
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    return impl->shouldPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                            static_cast<const btCollisionObject*>(p1->m_clientObject));
}

bool Impl::shouldPair(const btCollisionObject* o0, const btCollisionObject* o1) const {
    auto bodyOf = [](const btCollisionObject* o) -> const BodyRec* {
        if (o->getUserIndex() == kBodyObject) return static_cast<const BodyRec*>(o->getUserPointer());
        if (o->getUserIndex() == kColliderObject)
            return static_cast<const ColliderRec*>(o->getUserPointer())->body;
        return nullptr;
    };
    const BodyRec* b0 = bodyOf(o0);
    const BodyRec* b1 = bodyOf(o1);
    if (b0 == nullptr && b1 == nullptr) return false;  // the static world never meets itself
    if (b0 == b1) return false;                         // a body's trigger and its own shapes
    if (isTriggerObject(o0) && isTriggerObject(o1)) return false;
    if (!layersMeet(*this, layerOf(o0), layerOf(o1))) return false;
    // Asked both ways because Bullet keeps ignored partners per object, so an entry may stand on
    // one side only.
    return o0->checkCollideWith(o1) && o1->checkCollideWith(o0);
}

// The record is stored on the shape itself, since one compound may hold several colliders. The
// child index matters only for a compound, where one out of range, such as -1, gives null.
ColliderRec* Impl::colliderAt(const btCollisionObject* o, int childIndex) const {
    const btCollisionShape* s = o->getCollisionShape();
    if (s == nullptr) return nullptr;
    if (s->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(s);
        if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
        s = compound->getChildShape(childIndex);
    }
    return static_cast<ColliderRec*>(s->getUserPointer());
}

void Impl::step(float dt) {
    // The negated test refuses NaN too; such a call leaves the last step's events and the step
    // count as they were.
    if (!(dt > 0.f)) return;
    raw.clear();
    for (auto& up : bodies) {
        BodyRec& b = *up;
        if (!b.alive || !b.inWorld) continue;
        btRigidBody& rb = *b.rb;
        b.prevPivot = b.pivot();
        if (b.dynamic()) {
            // Dividing keeps drag stable at any strength: with drag 100 and dt 0.02 the speed
            // falls to a third, where multiplying by 1 - drag * dt would reverse it. Bullet's own
            // damping is zero, so drag is not applied twice.
            if (b.linearDrag > 0.f) rb.setLinearVelocity(rb.getLinearVelocity() / (1.f + b.linearDrag * dt));
            if (b.angularDrag > 0.f) rb.setAngularVelocity(rb.getAngularVelocity() / (1.f + b.angularDrag * dt));
            capAngularSpeed(b);  // an impulse torque of this frame must not spin the step itself
            b.preStepCom = rb.getCenterOfMassPosition();
        }
        // Bullet does not move a collider's separate object, such as a trigger's, along with the
        // body, so it is brought up to date before the step.
        for (ColliderRec* c : b.colliders)
            if (c->inWorld) syncObject(*c);
    }

    // With zero sub-steps Bullet advances by exactly dt at once and saves no leftover time for a
    // later call.
    world.stepSimulation(dt, 0, dt);
    continuousCollision(dt);
    capAngularSpeeds();
    collectEvents();
    ++steps;
}

// Scales the whole vector, so the spin keeps its axis: (6, 8, 0) has length 10 and under a cap of
// 7 becomes (4.2, 5.6, 0). A body at rest never reaches the division, even with a cap of 0.
void Impl::capAngularSpeed(BodyRec& b) {
    const btVector3 w = b.rb->getAngularVelocity();
    const btScalar max = b.maxAngularVelocity;
    const btScalar len2 = w.length2();
    if (len2 > max * max) b.rb->setAngularVelocity(w * (max / std::sqrt(len2)));
}

void Impl::capAngularSpeeds() {
    for (auto& up : bodies)
        if (up->alive && up->inWorld && up->dynamic()) capAngularSpeed(*up);
}

// Removing a body drops its pairs, and adding it back makes Bullet ask the filter afresh.
void Impl::readd(BodyRec& b) {
    if (!b.inWorld) return;
    removeFromWorld(b, true);
    addToWorld(b);
}

}  // namespace detail

using detail::Access;
using detail::BodyRec;
using detail::ColliderRec;
using detail::Impl;
using detail::JointRec;

World::World(const WorldSettings& settings) : impl_(std::make_unique<Impl>(settings)) {}
World::~World() = default;

void World::step(float dt) { impl_->step(dt); }
const std::vector<ContactEvent>& World::events() const { return impl_->events; }
std::uint64_t World::stepCount() const { return impl_->steps; }

glm::vec3 World::gravity() const { return impl_->settings.gravity; }

// Bodies are created with Bullet's world gravity switched off, so the call on the Bullet world
// does not reach them and each live body is updated in turn.
void World::setGravity(const glm::vec3& g) {
    impl_->settings.gravity = g;
    impl_->world.setGravity(detail::bt(g));
    for (auto& b : impl_->bodies)
        if (b->alive) impl_->applyGravity(*b);
}

int World::solverIterations() const { return impl_->world.getSolverInfo().m_numIterations; }

void World::setSolverIterations(int n) {
    impl_->settings.solverIterations = std::max(1, n);
    impl_->world.getSolverInfo().m_numIterations = impl_->settings.solverIterations;
}

void World::setLayersCollide(int a, int b, bool collide) {
    a = detail::clampLayer(a);
    b = detail::clampLayer(b);
    auto& m = impl_->layerMask;
    if (collide) {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    } else {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    }
    // Pairs already found were let through by the old rule: find them again.
    for (auto& r : impl_->bodies)
        if (r->alive) impl_->readd(*r);
    for (auto& c : impl_->colliders)
        if (c->alive && c->inWorld && c->body == nullptr) {
            impl_->removeObject(*c);
            impl_->addObject(*c);
        }
}

bool World::solverOrderShuffled() const { return impl_->world.getSolverInfo().m_solverMode & SOLVER_RANDMIZE_ORDER; }

void World::setSolverOrderShuffled(bool on) {
    int& mode = impl_->world.getSolverInfo().m_solverMode;
    mode = on ? (mode | SOLVER_RANDMIZE_ORDER) : (mode & ~SOLVER_RANDMIZE_ORDER);
    // The shuffle starts over, so a scene built again in the same world plays as in a new one.
    impl_->solver.setRandSeed(0);
}

bool World::layersCollide(int a, int b) const {
    return detail::layersMeet(*impl_, detail::clampLayer(a), detail::clampLayer(b));
}

Body World::createBody(const BodyDesc& d) {
    Impl& w = *impl_;
    BodyRec* b = detail::allocateRec(w.bodies, w.freeBodies, &w);
    ++w.liveBodies;
    b->serial = w.nextSerial++;
    // Bullet takes a mass of zero to mean a static body, so the floor keeps a mass of 0 or less
    // from making one.
    b->mass = std::max(d.mass, 1e-4f);
    b->linearDrag = std::max(d.linearDrag, 0.f);
    b->angularDrag = std::max(d.angularDrag, 0.f);
    b->maxAngularVelocity = std::max(d.maxAngularVelocity, 0.f);
    b->kinematic = d.kinematic;
    b->useGravity = d.useGravity;
    b->canSleep = d.canSleep;
    b->ccd = d.continuousCollision;
    b->freezeRotation = d.freezeRotation;
    b->linearFactor = btVector3(d.linearFactor.x, d.linearFactor.y, d.linearFactor.z);
    b->angularFactor = btVector3(d.angularFactor.x, d.angularFactor.y, d.angularFactor.z);
    b->layer = detail::clampLayer(d.layer);
    b->owner = d.owner;
    b->empty = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(b->mass, nullptr, b->empty.get(), b->inertiaPerKg * b->mass);
    info.m_linearDamping = 0.f;
    info.m_angularDamping = 0.f;
    info.m_linearSleepingThreshold = 0.05f;
    info.m_angularSleepingThreshold = 0.05f;
    b->rb = std::make_unique<btRigidBody>(info);
    btRigidBody& rb = *b->rb;
    rb.setUserIndex(detail::kBodyObject);
    rb.setUserPointer(b);
    // Otherwise Bullet would overwrite the body's own gravity with the world's when adding it,
    // whatever useGravity says.
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    rb.setCenterOfMassTransform(detail::bt(Pose{d.position, glm::normalize(d.rotation)}));
    w.rebuildBody(*b);
    b->prevPivot = b->pivot();
    w.addToWorld(*b);
    return Access::body(b);
}

void World::destroy(Body body) {
    if (BodyRec* b = impl_->body(Access::of(body))) impl_->destroyBody(*b);
}

void World::destroy(Collider collider) {
    if (ColliderRec* c = impl_->collider(Access::of(collider))) impl_->destroyCollider(*c);
}

void World::destroy(Joint joint) {
    if (JointRec* j = impl_->joint(Access::of(joint))) impl_->destroyJoint(*j);
}

Collider World::addCollider(const ColliderDesc& d, Body body) {
    Impl& w = *impl_;
    BodyRec* b = nullptr;
    // An empty handle asks for a collider standing alone in the world; a dead one must not be
    // taken for that, or the collider would be left behind as static scenery.
    if (Access::of(body).world != 0) {
        b = w.body(Access::of(body));
        if (b == nullptr) return {};  // a dead body takes no colliders
    }
    ColliderRec* c = detail::allocateRec(w.colliders, w.freeColliders, &w);
    ++w.liveColliders;
    c->serial = w.nextSerial++;
    c->desc = d;
    c->desc.layer = detail::clampLayer(d.layer);
    c->desc.rotation = glm::normalize(d.rotation);
    c->body = b;
    w.makeShape(*c);
    // A solid collider on a body gets no object here and joins the body's shape through
    // rebuildBody below; triggers and colliders standing alone get their own.
    if (c->ownsObject()) {
        c->object = std::make_unique<btCollisionObject>();
        btCollisionObject& o = *c->object;
        o.setCollisionShape(c->shape.get());
        o.setUserIndex(detail::kColliderObject);
        o.setUserPointer(c);
        int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        if (d.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (b != nullptr) {
            // A body's trigger rides along with it.
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            // Never sleeping, the trigger has its box refreshed each step, which this world does
            // only for active objects.
            o.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            flags |= btCollisionObject::CF_STATIC_OBJECT;
            o.forceActivationState(ISLAND_SLEEPING);
        }
        o.setCollisionFlags(flags);
        w.syncObject(*c);
        if (b == nullptr || b->inWorld) w.addObject(*c);
    }
    if (b != nullptr) {
        // The collider must be listed before the two calls below, which are given the body alone.
        // A trigger adds nothing solid, so it needs no rebuild.
        b->colliders.push_back(c);
        b->refreshHeard();
        if (!d.isTrigger) w.rebuildBody(*b);
    }
    return Access::collider(c);
}

namespace {

struct RayCallback : btCollisionWorld::RayResultCallback {
    const Impl* impl = nullptr;
    std::uint32_t mask = 0;
    bool triggers = false;
    btVector3 normal{0, 0, 0};
    int child = -1;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() != detail::kBodyObject && o->getUserIndex() != detail::kColliderObject)
            return false;
        if (!triggers && detail::isTriggerObject(o)) return false;
        // Bit n lets layer n through: a mask of 8 hits layer 3 only. For a body this is the body's
        // layer, not that of the collider struck.
        return (mask >> detail::layerOf(o)) & 1u;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Bullet drops hits beyond this fraction, so lowering it with each accepted hit leaves the
        // closest one in the fields.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // For a compound, Bullet reports the child's number as the triangle index, which
        // colliderAt needs to pick the collider.
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return r.m_hitFraction;
    }
};

}  // namespace

std::optional<RayHit> World::raycast(const glm::vec3& origin, const glm::vec3& direction,
                                     float maxDistance, std::uint32_t layerMask, bool hitTriggers) const {
    const float len = glm::length(direction);
    // The direction may have any length above zero; a zero or NaN length, or such a distance,
    // gives no hit.
    if (!(len > 0.f) || !(maxDistance > 0.f)) return std::nullopt;
    const glm::vec3 dir = direction / len;
    const btVector3 from = detail::bt(origin);
    const btVector3 to = detail::bt(origin + dir * maxDistance);
    RayCallback cb;
    cb.impl = impl_.get();
    cb.mask = layerMask;
    cb.triggers = hitTriggers;
    impl_->world.rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    ColliderRec* c = impl_->colliderAt(cb.m_collisionObject, cb.child);
    if (c == nullptr) return std::nullopt;
    RayHit hit;
    hit.collider = Access::collider(c);
    hit.body = Access::body(c->body);
    hit.owner = c->desc.owner;
    // The fraction runs over the whole ray, so 0.25 with a maxDistance of 20 is a distance of 5.
    hit.distance = cb.m_closestHitFraction * maxDistance;
    hit.point = origin + dir * hit.distance;
    hit.normal = detail::gl(cb.normal.normalized());
    return hit;
}

std::size_t World::bodyCount() const { return impl_->liveBodies; }
std::size_t World::colliderCount() const { return impl_->liveColliders; }

}  // namespace bp::phys
