// How a body's colliders become one Bullet shape with a mass distribution, and how bodies and
// colliders enter and leave the Bullet world.
#include "engine/physics/detail/world_impl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bp::phys::detail {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Floor for half extents and radii, so that a size or scale of zero still gives a shape with some
// volume and a sweep radius above zero.
constexpr float kMinSize = 1e-3f;

// Reads the built Bullet shape rather than the description, so scale and the size floor are
// already in the result. makeShape must have run since desc.shape was set, as the casts trust the
// two to match.
float volumeOf(const ColliderRec& c) {
    const btCollisionShape* s = c.shape.get();
    switch (c.desc.shape) {
    case Shape::Box: {
        const btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
        return 8.f * h.x() * h.y() * h.z();
    }
    case Shape::Sphere: {
        const float r = static_cast<const btSphereShape*>(s)->getRadius();
        return 4.f / 3.f * kPi * r * r * r;
    }
    case Shape::Capsule: {
        const auto* cap = static_cast<const btCapsuleShape*>(s);
        const float r = cap->getRadius();
        // getHalfHeight covers the cylinder alone, without the caps. Radius 0.5 and half height
        // 0.5 give 0.785 for the cylinder plus 0.524 for the two caps, 1.309 in all.
        return kPi * r * r * 2.f * cap->getHalfHeight() + 4.f / 3.f * kPi * r * r * r;
    }
    }
    return 0.f;
}

// Radius of the largest sphere about the collider's centre that fits inside it.
float innerRadius(const ColliderRec& c) {
    const btCollisionShape* s = c.shape.get();
    switch (c.desc.shape) {
    case Shape::Box: {
        const btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
        return std::min({h.x(), h.y(), h.z()});
    }
    case Shape::Sphere: return static_cast<const btSphereShape*>(s)->getRadius();
    case Shape::Capsule: return static_cast<const btCapsuleShape*>(s)->getRadius();
    }
    return 0.f;
}

// q and -q are the same turn, hence the absolute value of w. The limits let through an offset of
// 1e-6 and a turn of about 0.003 radians.
bool nearlyIdentity(const btTransform& t) {
    if (t.getOrigin().length2() > 1e-12f) return false;
    const btQuaternion q = t.getRotation();
    return std::abs(std::abs(q.w()) - 1.f) < 1e-6f;
}

btMatrix3x3 outer(const btVector3& a, const btVector3& b) {
    return btMatrix3x3(a.x() * b.x(), a.x() * b.y(), a.x() * b.z(),  //
                       a.y() * b.x(), a.y() * b.y(), a.y() * b.z(),  //
                       a.z() * b.x(), a.z() * b.y(), a.z() * b.z());
}

}  // namespace

// Builds the shape from the description and replaces c.shape, which frees the old one. If Bullet
// may still point at the old shape, the caller has to move it out first and keep it until the new
// one is in place. Mass and the world are left for the caller to update.
void Impl::makeShape(ColliderRec& c) {
    const glm::vec3 s = glm::abs(c.desc.scale);
    std::unique_ptr<btCollisionShape> shape;
    switch (c.desc.shape) {
    case Shape::Box: {
        const glm::vec3 h = glm::max(glm::abs(c.desc.halfExtents) * s, glm::vec3(kMinSize));
        auto box = std::make_unique<btBoxShape>(bt(h));
        // Bullet keeps the margin inside the box; small boxes need a smaller one.
        box->setMargin(std::min(0.04f, 0.2f * std::min({h.x, h.y, h.z})));
        shape = std::move(box);
        break;
    }
    case Shape::Sphere:
        shape = std::make_unique<btSphereShape>(std::max(std::abs(c.desc.radius) * std::max({s.x, s.y, s.z}), kMinSize));
        break;
    case Shape::Capsule: {
        const int axis = std::clamp(c.desc.axis, 0, 2);
        const float cross = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
        const float r = std::max(std::abs(c.desc.radius) * cross, kMinSize);
        // The description's height runs end to end, while Bullet takes only the part between the
        // caps. Radius 0.5, height 2, axis 1 and scale (1, 2, 3) give r = 1.5 and a cylinder of 4
        // - 3 = 1. A height under 2r gives 0, which leaves a ball.
        const float cylinder = std::max(std::abs(c.desc.height) * s[axis] - 2.f * r, 0.f);
        if (axis == 0) shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
        else if (axis == 1) shape = std::make_unique<btCapsuleShape>(r, cylinder);
        else shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
        break;
    }
    }
    // Leads from a bare Bullet shape back to its collider. It is an address, so the record must
    // not move while the shape lives.
    shape->setUserPointer(&c);
    c.shape = std::move(shape);
}

// Derives shape, centre of mass, inertia and sweep radius from the enabled solid colliders. Their
// poses are relative to the pivot, but Bullet wants everything about the centre of mass along the
// principal axes, and comFrame converts between the two. To be called after any change to the set,
// size or pose of those colliders.
void Impl::rebuildBody(BodyRec& b) {
    btRigidBody& rb = *b.rb;
    // Read before comFrame changes: the body is put back on this pivot below, so a shifted centre
    // of mass does not move it visibly.
    const btTransform pivot = b.pivot();
    const btVector3 v = rb.getLinearVelocity();
    const btVector3 w = rb.getAngularVelocity();

    std::vector<ColliderRec*> solids;
    for (ColliderRec* c : b.colliders)
        if (c->enabled && !c->desc.isTrigger) solids.push_back(c);

    // Mass spreads over the colliders by volume, as if the body were of one material.
    std::vector<float> share(solids.size(), 0.f);
    float total = 0.f;
    for (std::size_t i = 0; i < solids.size(); ++i) total += share[i] = volumeOf(*solids[i]);
    btVector3 centroid(0, 0, 0);
    for (std::size_t i = 0; i < solids.size(); ++i) {
        // Volumes 1 and 3 become shares 0.25 and 0.75; with the colliders at x = 0 and x = 4 the
        // centroid lies at x = 3. If the volumes add up to nothing, the shares are equal.
        share[i] = total > 0.f ? share[i] / total : 1.f / float(solids.size());
        centroid += bt(solids[i]->desc.position) * share[i];
    }
    const btVector3 com = b.autoCom ? centroid : b.comLocal;
    if (b.autoCom) b.comLocal = centroid;

    // The shares add up to 1, so this is the inertia of a one-kilogram body. applyMassProps scales
    // it, and a change of mass alone needs no rebuild.
    btMatrix3x3 inertia(0, 0, 0, 0, 0, 0, 0, 0, 0);
    b.ccdRadius = 0.f;
    for (std::size_t i = 0; i < solids.size(); ++i) {
        const ColliderRec& c = *solids[i];
        const btScalar m = share[i];  // per kilogram of body
        btVector3 local;
        c.shape->calculateLocalInertia(m, local);
        const btMatrix3x3 r(bt(c.desc.rotation));
        const btMatrix3x3 diag(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
        // Bullet gives the moments along the collider's own axes; this turns them into the body's
        // axes before they are summed.
        inertia = inertia + r * diag * r.transpose();
        const btVector3 d = bt(c.desc.position) - com;
        // Parallel axis theorem, for a collider away from the centre of mass. A share of 0.5 at d
        // = (2, 0, 0) adds nothing about x and 2 about y and z.
        inertia = inertia + btMatrix3x3::getIdentity() * (m * d.length2()) - outer(d, d) * m;
        const float inner = innerRadius(c);
        // The smallest inner radius wins. Zero means none found yet, and if it stays zero
        // continuousCollision skips the body.
        b.ccdRadius = b.ccdRadius > 0.f ? std::min(b.ccdRadius, inner) : inner;
    }
    btMatrix3x3 principal = btMatrix3x3::getIdentity();
    btVector3 moments(0.1f, 0.1f, 0.1f);  // no collider: a half-metre ball's
    if (!solids.empty()) {
        btMatrix3x3 diag = inertia;
        // Bullet stores only three moments, so the tensor is made diagonal in place and the turn
        // that does it goes into principal, which becomes the rotation of comFrame.
        diag.diagonalize(principal, 1e-6f, 32);
        moments = btVector3(diag[0][0], diag[1][1], diag[2][2]);
        // The floor keeps the inverse inertia finite.
        for (int k = 0; k < 3; ++k) moments[k] = std::max(moments[k], btScalar(1e-6f));
    }
    b.comFrame = btTransform(principal, com);
    b.comFrameInv = b.comFrame.inverse();
    b.inertiaPerKg = moments;

    // The rigid body points at the old compound until setCollisionShape, so it is held here until
    // the function returns.
    auto oldCompound = std::move(b.compound);
    btCollisionShape* shape = b.empty.get();
    if (!solids.empty()) {
        const btTransform toCom = b.comFrame.inverse();
        const btTransform first = toCom * btTransform(bt(solids[0]->desc.rotation), bt(solids[0]->desc.position));
        // A lone collider centred on the centre of mass and lined up with the principal axes needs
        // no compound. One at (0, 1, 0) qualifies on position with autoCom, but not with comLocal
        // fixed at the origin.
        if (solids.size() == 1 && nearlyIdentity(first)) {
            shape = solids[0]->shape.get();
        } else {
            // The compound does not own its children, so each collider's shape has to outlive its
            // place in here.
            b.compound = std::make_unique<btCompoundShape>(true, int(solids.size()));
            for (ColliderRec* c : solids)
                b.compound->addChildShape(toCom * btTransform(bt(c->desc.rotation), bt(c->desc.position)),
                                          c->shape.get());
            shape = b.compound.get();
        }
    }
    rb.setCollisionShape(shape);
    applyMassProps(b);
    // After the mass properties, because this also recomputes the world inertia tensor for the new
    // orientation.
    rb.setCenterOfMassTransform(pivot * b.comFrame);
    if (b.dynamic()) {
        rb.setLinearVelocity(v);
        rb.setAngularVelocity(w);
    }
    // Constraint frames are relative to the centre of mass, which may just have moved or turned.
    for (JointRec* j : b.joints) applyJointFrames(*j);
    if (b.inWorld) {
        // Cached collision algorithms know the old shape.
        broadphase.getOverlappingPairCache()->cleanProxyFromPairs(rb.getBroadphaseHandle(), &dispatcher);
        world.updateSingleAabb(&rb);
        rb.activate(true);
    }
}

// Pushes the record's mass, freedoms and gravity to Bullet. A kinematic body gets mass zero there,
// while b.mass keeps the real value for when it turns dynamic again.
void Impl::applyMassProps(BodyRec& b) {
    btRigidBody& rb = *b.rb;
    if (b.kinematic) {
        rb.setMassProps(0.f, btVector3(0, 0, 0));
        rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.setMassProps(b.mass, b.inertiaPerKg * b.mass);
    }
    // Multiplied in rather than stored, so angularFactor survives a freeze.
    const btScalar turn = b.freezeRotation ? 0.f : 1.f;
    rb.setAngularFactor(b.angularFactor * turn);
    rb.setLinearFactor(b.linearFactor);
    rb.updateInertiaTensor();
    applyGravity(b);
}

void Impl::applyGravity(BodyRec& b) {
    b.rb->setGravity(b.useGravity ? bt(settings.gravity) : btVector3(0, 0, 0));
}

// The forced call is needed because Bullet's ordinary setter will not leave DISABLE_DEACTIVATION.
void Impl::applyActivation(BodyRec& b) {
    btRigidBody& rb = *b.rb;
    if (b.kinematic || !b.canSleep) {
        rb.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        rb.forceActivationState(ACTIVE_TAG);
        rb.setDeactivationTime(0.f);
    }
}

void Impl::addToWorld(BodyRec& b) {
    if (b.inWorld || !b.enabled) return;
    world.addRigidBody(b.rb.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    b.inWorld = true;
    // addRigidBody gives a dynamic body the world's gravity, so the body's own setting has to be
    // applied again.
    applyGravity(b);
    applyActivation(b);
    for (ColliderRec* c : b.colliders)
        if (c->object && c->enabled) {
            // Placed before it is added, so that it enters the broadphase with the right box.
            syncObject(*c);
            addObject(*c);
        }
    for (JointRec* j : b.joints) addJoint(*j);
}

// Undoes addToWorld in reverse order. With keepJoints the joints are left as they are, for the
// caller to deal with.
void Impl::removeFromWorld(BodyRec& b, bool keepJoints) {
    if (!b.inWorld) return;
    if (!keepJoints)
        for (JointRec* j : b.joints) removeJoint(*j);
    for (ColliderRec* c : b.colliders)
        if (c->object) removeObject(*c);
    world.removeRigidBody(b.rb.get());
    b.inWorld = false;
}

// Moves the pivot, not the centre of mass, and leaves velocities alone. The previous pivot is set
// too, so the jump does not read as motion.
void Impl::teleport(BodyRec& b, const btTransform& pivot) {
    btRigidBody& rb = *b.rb;
    rb.setCenterOfMassTransform(pivot * b.comFrame);
    b.prevPivot = pivot;
    if (b.inWorld) {
        world.updateSingleAabb(&rb);
        if (b.dynamic()) rb.activate(true);
        for (ColliderRec* c : b.colliders)
            if (c->inWorld) syncObject(*c);
    }
}

// Joints go first; the loop relies on destroyJoint taking each one off b.joints. Colliders are
// detached before they are destroyed, which makes destroyCollider skip its rebuild.
void Impl::destroyBody(BodyRec& b) {
    while (!b.joints.empty()) destroyJoint(*b.joints.back());
    removeFromWorld(b, false);
    // The body goes whole; no shape rebuild per collider.
    std::vector<ColliderRec*> own = std::move(b.colliders);
    b.colliders.clear();
    for (ColliderRec* c : own) {
        c->body = nullptr;
        destroyCollider(*c);
    }
    // The rigid body goes before the shapes it points to.
    b.rb.reset();
    b.compound.reset();
    b.empty.reset();
    b.alive = false;
    // The record stays and its index is reused; the new generation tells the next occupant from
    // this one.
    ++b.gen;
    --liveBodies;
    freeBodies.push_back(b.index);
}

// The stored pose is relative to the pivot, not to the centre of mass. Also works before the
// object is in the world, when there is no box to update.
void Impl::syncObject(ColliderRec& c) {
    const btTransform local(bt(c.desc.rotation), bt(c.desc.position));
    c.object->setWorldTransform(c.body ? c.body->pivot() * local : local);
    if (c.inWorld) world.updateSingleAabb(c.object.get());
}

// Repeated calls do nothing. Whether the collider's body is in the world is not checked here, so
// callers must do it.
void Impl::addObject(ColliderRec& c) {
    if (c.inWorld || !c.enabled || !c.object) return;
    world.addCollisionObject(c.object.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    c.inWorld = true;
}

void Impl::removeObject(ColliderRec& c) {
    if (!c.inWorld) return;
    world.removeCollisionObject(c.object.get());
    c.inWorld = false;
}

void Impl::destroyCollider(ColliderRec& c) {
    removeObject(c);
    auto shape = std::move(c.shape);  // outlives the rebuild that drops it
    if (BodyRec* b = c.body) {
        // Off the list before the rebuild, or the body would take this collider in again.
        std::erase(b->colliders, &c);
        b->refreshHeard();
        c.body = nullptr;
        if (!c.desc.isTrigger) rebuildBody(*b);
    }
    c.object.reset();
    c.alive = false;
    ++c.gen;
    --liveColliders;
    freeColliders.push_back(c.index);
}

}  // namespace bp::phys::detail
