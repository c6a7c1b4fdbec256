/*
 * Implements the body handle as a thin layer over a record in the physics world. Each call looks
 * the record up again from the handle, so a body that is gone turns reads into zero values and
 * writes into nothing. The record keeps the settings, and Bullet's rigid body keeps the motion.
 * Setters that touch mass, layer, gravity or the centre of mass store the new value first and then
 * have the world apply it, since the world works from the record.
 */
#include "engine/physics/body.h"

#include "engine/physics/detail/world_impl.h"

#include <algorithm>
#include <cmath>

namespace bp::phys {

using detail::bt;
using detail::gl;
using detail::lookupBody;

bool Body::valid() const { return lookupBody(h_) != nullptr; }

std::uint64_t Body::id() const {
    auto* b = lookupBody(h_);
    return b ? b->serial : 0;
}

std::uint64_t Body::owner() const {
    auto* b = lookupBody(h_);
    return b ? b->owner : 0;
}

void Body::setOwner(std::uint64_t owner) {
    if (auto* b = lookupBody(h_)) b->owner = owner;
}

glm::vec3 Body::position() const {
    // The pivot's origin alone, worked out as the whole pivot works it out (the same products, so
    // the same bits), without turning its basis into a rotation nobody asked for.
    auto* b = lookupBody(h_);
    return b ? gl(b->rb->getWorldTransform()(b->comFrameInv.getOrigin())) : glm::vec3(0.f);
}
glm::quat Body::rotation() const { return pose().rotation; }

Pose Body::pose() const {
    auto* b = lookupBody(h_);
    return b ? gl(b->pivot()) : Pose{};
}

// The position is the pivot's but the velocity is the centre of mass's, so on a spinning body
// whose centre is off the pivot the two describe different points.
std::optional<Body::Motion> Body::motion() const {
    auto* b = lookupBody(h_);
    if (!b) return std::nullopt;
    return Motion{gl(b->rb->getWorldTransform()(b->comFrameInv.getOrigin())), gl(b->rb->getLinearVelocity()),
                  gl(b->rb->getAngularVelocity())};
}

std::optional<Pose> Body::dynamicPose() const {
    auto* b = lookupBody(h_);
    if (!b || b->kinematic) return std::nullopt;
    return gl(b->pivot());
}

void Body::setPosition(const glm::vec3& p) {
    if (auto* b = lookupBody(h_)) {
        // Starting from the current pivot carries the rotation over; only the origin is replaced.
        btTransform t = b->pivot();
        t.setOrigin(bt(p));
        b->world->teleport(*b, t);
    }
}

void Body::setRotation(const glm::quat& q) {
    if (auto* b = lookupBody(h_)) {
        btTransform t = b->pivot();
        // Normalized because callers may pass a quaternion that has drifted from unit length, and
        // a pose needs a pure rotation.
        t.setRotation(bt(glm::normalize(q)));
        b->world->teleport(*b, t);
    }
}

void Body::setPose(const glm::vec3& p, const glm::quat& q) {
    if (auto* b = lookupBody(h_)) b->world->teleport(*b, btTransform(bt(glm::normalize(q)), bt(p)));
}

Pose Body::previousPose() const {
    auto* b = lookupBody(h_);
    return b ? gl(b->prevPivot) : Pose{};
}

Pose Body::interpolatedPose(float alpha) const {
    auto* b = lookupBody(h_);
    if (!b) return {};
    const Pose from = gl(b->prevPivot);
    const Pose to = gl(b->pivot());
    // Clamped so that the result stays between the two poses: an alpha of 1.3 gives the current
    // pose, not a guess beyond it.
    alpha = std::clamp(alpha, 0.f, 1.f);
    return {glm::mix(from.position, to.position, alpha), glm::slerp(from.rotation, to.rotation, alpha)};
}

glm::vec3 Body::velocity() const {
    auto* b = lookupBody(h_);
    return b ? gl(b->rb->getLinearVelocity()) : glm::vec3(0.f);
}

void Body::setVelocity(const glm::vec3& v) {
    auto* b = lookupBody(h_);
    if (!b || b->kinematic) return;
    b->rb->setLinearVelocity(bt(v));
    // Bullet does not move a sleeping body, so without waking it the new velocity would have no
    // effect.
    if (b->inWorld) b->rb->activate(true);
}

glm::vec3 Body::angularVelocity() const {
    auto* b = lookupBody(h_);
    return b ? gl(b->rb->getAngularVelocity()) : glm::vec3(0.f);
}

void Body::setAngularVelocity(const glm::vec3& w) {
    auto* b = lookupBody(h_);
    if (!b || b->kinematic) return;
    // Setting a velocity in Bullet bypasses the angular factor, so it is multiplied in here to
    // keep locked axes from turning.
    b->rb->setAngularVelocity(bt(w) * b->rb->getAngularFactor());
    if (b->inWorld) b->rb->activate(true);
}

glm::vec3 Body::pointVelocity(const glm::vec3& worldPoint) const {
    auto* b = lookupBody(h_);
    if (!b) return glm::vec3(0.f);
    // Bullet wants the offset from the centre of mass in world axes and returns v + w x r. At rest
    // with w = (0,0,2) and an offset of (3,0,0), the point moves at (0,6,0).
    return gl(b->rb->getVelocityInLocalPoint(bt(worldPoint) - b->rb->getCenterOfMassPosition()));
}

float Body::mass() const {
    auto* b = lookupBody(h_);
    return b ? b->mass : 0.f;
}

void Body::setMass(float m) {
    auto* b = lookupBody(h_);
    // The floor keeps the mass above zero, which Bullet would take as a static body. Clamping
    // before the comparison also lets a repeated 0 match the stored 1e-4 and return early.
    m = std::max(m, 1e-4f);
    if (!b || b->mass == m) return;  // the game sets masses every frame
    b->mass = m;
    // A kinematic body only remembers the mass; setKinematic applies it when the body turns
    // dynamic again.
    if (!b->kinematic) b->world->applyMassProps(*b);
}

float Body::linearDrag() const {
    auto* b = lookupBody(h_);
    return b ? b->linearDrag : 0.f;
}
void Body::setLinearDrag(float d) {
    // Kept on the record only; Bullet's own damping is not touched here.
    if (auto* b = lookupBody(h_)) b->linearDrag = std::max(d, 0.f);
}
float Body::angularDrag() const {
    auto* b = lookupBody(h_);
    return b ? b->angularDrag : 0.f;
}
void Body::setAngularDrag(float d) {
    if (auto* b = lookupBody(h_)) b->angularDrag = std::max(d, 0.f);
}
float Body::maxAngularVelocity() const {
    auto* b = lookupBody(h_);
    return b ? b->maxAngularVelocity : 0.f;
}
void Body::setMaxAngularVelocity(float w) {
    if (auto* b = lookupBody(h_)) b->maxAngularVelocity = std::max(w, 0.f);
}

glm::vec3 Body::inertia() const {
    auto* b = lookupBody(h_);
    // Inertia is stored per kilogram, so a change of mass needs no new pass over the colliders:
    // 0.4 per kg at 5 kg reads as 2.
    return b ? gl(b->inertiaPerKg * b->mass) : glm::vec3(0.f);
}

bool Body::isKinematic() const {
    auto* b = lookupBody(h_);
    return b && b->kinematic;
}

void Body::setKinematic(bool on) {
    auto* b = lookupBody(h_);
    if (!b || b->kinematic == on) return;
    // Remembered so that a disabled body changes its kind without entering the world.
    const bool wasIn = b->inWorld;
    // Bullet files bodies as moving or not when they are added.
    b->world->removeFromWorld(*b, true);
    // The flag flips while the body is out of the world, and the mass properties follow it, so
    // adding the body again files it under its new kind.
    b->kinematic = on;
    b->rb->setLinearVelocity(btVector3(0, 0, 0));
    b->rb->setAngularVelocity(btVector3(0, 0, 0));
    b->rb->clearForces();
    b->world->applyMassProps(*b);
    if (wasIn) b->world->addToWorld(*b);
}

bool Body::useGravity() const {
    auto* b = lookupBody(h_);
    return b && b->useGravity;
}
void Body::setUseGravity(bool on) {
    auto* b = lookupBody(h_);
    if (!b || b->useGravity == on) return;
    b->useGravity = on;
    b->world->applyGravity(*b);
    // A body asleep in mid-air would otherwise go on hanging there after gravity is switched on.
    if (b->inWorld && !b->kinematic) b->rb->activate(true);
}

bool Body::canSleep() const {
    auto* b = lookupBody(h_);
    return b && b->canSleep;
}
void Body::setCanSleep(bool on) {
    auto* b = lookupBody(h_);
    if (!b || b->canSleep == on) return;
    b->canSleep = on;
    b->world->applyActivation(*b);
}

bool Body::isSleeping() const {
    auto* b = lookupBody(h_);
    return b && b->rb->getActivationState() == ISLAND_SLEEPING;
}
void Body::wakeUp() {
    auto* b = lookupBody(h_);
    if (b && b->inWorld && !b->kinematic) b->rb->activate(true);
}

bool Body::continuousCollision() const {
    auto* b = lookupBody(h_);
    return b && b->ccd;
}
void Body::setContinuousCollision(bool on) {
    if (auto* b = lookupBody(h_)) b->ccd = on;
}

bool Body::freezeRotation() const {
    auto* b = lookupBody(h_);
    return b && b->freezeRotation;
}
void Body::setFreezeRotation(bool on) {
    auto* b = lookupBody(h_);
    if (!b || b->freezeRotation == on) return;
    b->freezeRotation = on;
    // Clears the spin the body already has; after unfreezing it starts from no rotation.
    if (on) b->rb->setAngularVelocity(btVector3(0, 0, 0));
    b->world->applyMassProps(*b);
}

glm::vec3 Body::linearFactor() const {
    auto* b = lookupBody(h_);
    return b ? gl(b->linearFactor) : glm::vec3(0.f);
}
void Body::setLinearFactor(const glm::vec3& f) {
    auto* b = lookupBody(h_);
    if (!b) return;
    b->linearFactor = bt(f);
    // Motion along a newly locked axis ends at once: velocity (3,4,0) with factor (1,0,1) becomes
    // (3,0,0).
    b->rb->setLinearVelocity(b->rb->getLinearVelocity() * b->linearFactor);
    b->world->applyMassProps(*b);
}
glm::vec3 Body::angularFactor() const {
    auto* b = lookupBody(h_);
    return b ? gl(b->angularFactor) : glm::vec3(0.f);
}
void Body::setAngularFactor(const glm::vec3& f) {
    auto* b = lookupBody(h_);
    if (!b) return;
    b->angularFactor = bt(f);
    b->rb->setAngularVelocity(b->rb->getAngularVelocity() * b->angularFactor);
    b->world->applyMassProps(*b);
}

int Body::layer() const {
    auto* b = lookupBody(h_);
    return b ? b->layer : 0;
}
void Body::setLayer(int layer) {
    auto* b = lookupBody(h_);
    // Out-of-range layers are pulled in before the comparison, so 40 on a body already in layer 31
    // changes nothing.
    layer = std::clamp(layer, 0, 31);
    if (!b || b->layer == layer) return;
    b->layer = layer;
    // Bullet takes a body's collision group and mask when it is added, so a new layer means adding
    // it again.
    b->world->readd(*b);
}

bool Body::enabled() const {
    auto* b = lookupBody(h_);
    return b && b->enabled;
}
void Body::setEnabled(bool on) {
    auto* b = lookupBody(h_);
    if (!b || b->enabled == on) return;
    b->enabled = on;
    if (on) {
        b->world->addToWorld(*b);
        // Drops the pose from before the body was disabled, so interpolation does not blend from a
        // stale place.
        b->prevPivot = b->pivot();
    } else {
        b->world->removeFromWorld(*b, false);
    }
}

glm::vec3 Body::centerOfMass() const {
    auto* b = lookupBody(h_);
    return b ? gl(b->comLocal) : glm::vec3(0.f);
}

void Body::setCenterOfMass(const glm::vec3& local) {
    auto* b = lookupBody(h_);
    // An automatic centre that happens to equal the given one still goes on, because the body must
    // leave automatic mode and stop following its colliders.
    if (!b || (!b->autoCom && b->comLocal == bt(local))) return;  // set every frame by the game
    b->autoCom = false;
    b->comLocal = bt(local);
    b->world->rebuildBody(*b);
}

void Body::resetCenterOfMass() {
    auto* b = lookupBody(h_);
    if (!b || b->autoCom) return;
    b->autoCom = true;
    b->world->rebuildBody(*b);
}

glm::vec3 Body::worldCenterOfMass() const {
    auto* b = lookupBody(h_);
    return b ? gl(b->rb->getCenterOfMassPosition()) : glm::vec3(0.f);
}

void Body::addForce(const glm::vec3& f, ForceMode mode) {
    auto* b = lookupBody(h_);
    // Forces on a kinematic or disabled body are dropped, not saved for later.
    if (!b || b->kinematic || !b->inWorld) return;
    btRigidBody& rb = *b->rb;
    const btVector3 v = bt(f);
    switch (mode) {
    case ForceMode::Force: rb.applyCentralForce(v); break;
    // Multiplying by the mass cancels Bullet's division: an acceleration of 10 on 2 kg becomes a
    // force of 20.
    case ForceMode::Acceleration: rb.applyCentralForce(v * b->mass); break;
    case ForceMode::Impulse: rb.applyCentralImpulse(v); break;
    // Applies the linear factor by hand, as a velocity set directly skips it, unlike a force or an
    // impulse.
    case ForceMode::VelocityChange: rb.setLinearVelocity(rb.getLinearVelocity() + v * rb.getLinearFactor()); break;
    }
    rb.activate(true);
}

void Body::addTorque(const glm::vec3& t, ForceMode mode) {
    auto* b = lookupBody(h_);
    if (!b || b->kinematic || !b->inWorld) return;
    btRigidBody& rb = *b->rb;
    const btVector3 v = bt(t);
    // World-space inertia tensor, R * diag(m) * R^T, with m the principal moments. Angular
    // acceleration needs the whole tensor, not one number as mass is, because resistance to
    // turning depends on the axis and on how the body is oriented.
    auto worldInertia = [&] {
        const btMatrix3x3& r = rb.getWorldTransform().getBasis();
        const btVector3 m = b->inertiaPerKg * b->mass;
        return r.scaled(m) * r.transpose();
    };
    switch (mode) {
    case ForceMode::Force: rb.applyTorque(v); break;
    case ForceMode::Acceleration: rb.applyTorque(worldInertia() * v); break;
    case ForceMode::Impulse: rb.applyTorqueImpulse(v); break;
    case ForceMode::VelocityChange:
        rb.setAngularVelocity(rb.getAngularVelocity() + v * rb.getAngularFactor());
        break;
    }
    rb.activate(true);
}

void Body::addForceAtPosition(const glm::vec3& f, const glm::vec3& worldPoint, ForceMode mode) {
    auto* b = lookupBody(h_);
    if (!b || b->kinematic || !b->inWorld) return;
    // The mass-free modes act as the force or impulse that gives the centre of mass that change.
    glm::vec3 force = f;
    ForceMode m = mode;
    // Both the value and the mode are converted, as the torque below is derived from the force;
    // left as an acceleration, it would be scaled by the inertia as well.
    if (mode == ForceMode::Acceleration) { force = f * b->mass; m = ForceMode::Force; }
    if (mode == ForceMode::VelocityChange) { force = f * b->mass; m = ForceMode::Impulse; }
    const glm::vec3 arm = worldPoint - gl(b->rb->getCenterOfMassPosition());
    addForce(force, m);
    // The lever arm runs from the centre of mass, so a push through it gives no spin. A force of
    // (0,5,0) at an arm of (2,0,0) adds a torque of (0,0,10).
    addTorque(glm::cross(arm, force), m);
}

}  // namespace bp::phys
