/*
 * Holds the settings of bodies, colliders and a joint on scene objects and passes them on to the
 * physics world. Enabling and disabling registers a component with its PhysicsScene, which is
 * looked up anew each time and may be absent. Setters write the public field first and then the
 * physics handle, so the two stay in step. Colliders only describe their shape; the building is
 * left to PhysicsScene.
 */
#include "engine/physics_scene/components.h"

#include "engine/physics_scene/physics_scene.h"

namespace bp {

// ---- RigidBody -------------------------------------------------------------------------------

void RigidBody::onEnable() {
    if (auto* ps = PhysicsScene::of(*this)) ps->addBody(this);
}

void RigidBody::onDisable() {
    if (auto* ps = PhysicsScene::of(*this)) ps->removeBody(this);
}

// Makes the body on first use, so other code can drive it without waiting for the scene. The
// held() test does no look-up, so the handle has to be emptied when its body goes, or a dead one
// is returned. A component that is not live, or has no scene, makes no body.
phys::Body RigidBody::body() const {
    if (!body_.v.held() && isLive())
        if (auto* ps = PhysicsScene::of(*this)) ps->makeBody(const_cast<RigidBody*>(this));
    return body_.v;
}

glm::vec3 RigidBody::velocity() const { return body().velocity(); }
void RigidBody::setVelocity(const glm::vec3& v) { body().setVelocity(v); }
glm::vec3 RigidBody::angularVelocity() const { return body().angularVelocity(); }
void RigidBody::setAngularVelocity(const glm::vec3& w) { body().setAngularVelocity(w); }

void RigidBody::setMaxAngularVelocity(float w) {
    maxAngularVelocity = w;
    body().setMaxAngularVelocity(w);
}

void RigidBody::setKinematic(bool on) {
    isKinematic = on;
    body().setKinematic(on);
}

void RigidBody::setMass(float m) {
    mass = m;
    body().setMass(m);
}

void RigidBody::setUseGravity(bool on) {
    useGravity = on;
    body().setUseGravity(on);
}

void RigidBody::setDrag(float d) {
    drag = d;
    body().setLinearDrag(d);
}

void RigidBody::setCenterOfMass(const glm::vec3& local) {
    hasCenterOfMass = true;
    centerOfMass = local;
    body().setCenterOfMass(local);
}

void RigidBody::setLinearFactor(const glm::vec3& f) {
    linearFactor = f;
    body().setLinearFactor(f);
}

void RigidBody::setAngularFactor(const glm::vec3& f) {
    angularFactor = f;
    body().setAngularFactor(f);
}

void RigidBody::setAngularDrag(float d) {
    angularDrag = d;
    body().setAngularDrag(d);
}

void RigidBody::addForce(const glm::vec3& f, ForceMode mode) { body().addForce(f, mode); }
// The force is given in the body's own frame and turned into the world's: after a quarter turn
// about y, a push along z acts along x.
void RigidBody::addRelativeForce(const glm::vec3& f, ForceMode mode) { body().addForce(rotation() * f, mode); }
void RigidBody::addTorque(const glm::vec3& t, ForceMode mode) { body().addTorque(t, mode); }
void RigidBody::addRelativeTorque(const glm::vec3& t, ForceMode mode) { body().addTorque(rotation() * t, mode); }
void RigidBody::addForceAtPosition(const glm::vec3& f, const glm::vec3& p, ForceMode mode) {
    body().addForceAtPosition(f, p, mode);
}

void RigidBody::setPosition(const glm::vec3& p) {
    if (object()) object()->setPosition(p);
    body().setPosition(p);
    // What is remembered is the position the object reports after the write, which may differ from
    // p by rounding.
    writtenPos_.v = object() ? object()->position() : p;
}

void RigidBody::setRotation(const glm::quat& q) {
    if (object()) object()->setRotation(q);
    body().setRotation(q);
    writtenRot_.v = object() ? object()->rotation() : q;
}

// Without a valid body the pose comes from the scene object, which must then exist.
glm::vec3 RigidBody::position() const { return body() ? body().position() : object()->position(); }
glm::quat RigidBody::rotation() const { return body() ? body().rotation() : object()->rotation(); }
// Without a body the centre of mass falls back to the position, whatever centerOfMass says.
glm::vec3 RigidBody::worldCenterOfMass() const { return body() ? body().worldCenterOfMass() : position(); }

// ---- Colliders -------------------------------------------------------------------------------

void Collider::onEnable() {
    if (auto* ps = PhysicsScene::of(*this)) ps->addCollider(this);
}

void Collider::onDisable() {
    if (auto* ps = PhysicsScene::of(*this)) ps->removeCollider(this);
}

void Collider::refresh() {
    if (!isLive()) return;
    if (auto* ps = PhysicsScene::of(*this)) ps->buildCollider(this);
}

phys::ColliderDesc BoxCollider::describe() const {
    phys::ColliderDesc d;
    d.shape = phys::Shape::Box;
    // The size is the full edge length, while the physics box takes half: an edge of 2 gives 1.
    d.halfExtents = size * 0.5f;
    return d;
}

phys::ColliderDesc SphereCollider::describe() const {
    phys::ColliderDesc d;
    d.shape = phys::Shape::Sphere;
    d.radius = radius;
    return d;
}

phys::ColliderDesc CapsuleCollider::describe() const {
    phys::ColliderDesc d;
    d.shape = phys::Shape::Capsule;
    d.radius = radius;
    d.height = height;
    d.axis = direction;
    return d;
}

// ---- CharacterJoint --------------------------------------------------------------------------

void CharacterJoint::onEnable() {
    if (auto* ps = PhysicsScene::of(*this)) ps->addJoint(this);
}

void CharacterJoint::onDisable() {
    if (auto* ps = PhysicsScene::of(*this)) ps->removeJoint(this);
}

// Unlike RigidBody::body(), this does not make the joint on demand; the field keeps the new limit
// either way.
void CharacterJoint::setLowTwistLimit(const JointLimit& l) {
    lowTwistLimit = l;
    joint_.v.setLowTwistLimit(l.limit);
}

void CharacterJoint::setHighTwistLimit(const JointLimit& l) {
    highTwistLimit = l;
    joint_.v.setHighTwistLimit(l.limit);
}

float CharacterJoint::twistAngle() const { return joint_.v.twistAngle(); }

}  // namespace bp
