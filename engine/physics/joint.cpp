// Joints on Bullet's generic six-degree constraint: the three moves locked, the turns limited
// per axis (x the twist, y and z the swings), so a low and a high twist limit can differ and
// can change every step without rebuilding the constraint. A character joint with no swing at
// all is a hinge about the twist axis instead, which costs the solver about half as much.
#include "engine/physics/joint.h"

#include "engine/physics/detail/world_impl.h"
#include "engine/physics/world.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bp::phys {

using detail::Access;
using detail::bt;
using detail::lookupJoint;

namespace {

constexpr float kMaxTwist = 177.f;
// How hard a limit pulls a limb back per step; the kick drives the leg by moving its limits,
// so a soft limit would make a lazy kick.
constexpr float kLimitErp = 0.8f;
constexpr float kJointErp = 0.8f;

float radians(float deg) { return deg * std::numbers::pi_v<float> / 180.f; }
float degrees(float rad) { return rad * 180.f / std::numbers::pi_v<float>; }

}  // namespace

namespace detail {

JointRec* Impl::newJoint(BodyRec* body, BodyRec* connected, const btTransform& frameWorld,
                         bool character, bool enableCollision) {
    JointRec* j = allocateRec(joints, freeJoints, this);
    j->body = body;
    j->connected = connected;
    j->character = character;
    j->enableCollision = enableCollision;
    j->frameInBody = body->pivot().inverse() * frameWorld;
    j->frameInConnected = connected ? connected->pivot().inverse() * frameWorld : frameWorld;
    body->joints.push_back(j);
    if (connected) connected->joints.push_back(j);
    return j;
}

namespace {
// The hinge turns about its frames' z; ours twist about x. A quarter turn about y takes one to
// the other (z to x).
const btTransform kZToX(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI));
}  // namespace

void Impl::makeConstraint(JointRec& j) {
    const bool wasIn = j.inWorld;
    if (wasIn) removeJoint(j);
    const bool hinged = j.character && j.swing1 == 0.f && j.swing2 == 0.f;
    BodyRec* body = j.body;
    BodyRec* connected = j.connected;
    const btTransform fb = body->comFrame.inverse() * j.frameInBody;
    j.six = nullptr;
    j.hinge = nullptr;
    if (hinged) {
        std::unique_ptr<btHingeConstraint> h;
        if (connected) {
            const btTransform fa = connected->comFrame.inverse() * j.frameInConnected;
            h = std::make_unique<btHingeConstraint>(*connected->rb, *body->rb, fa * kZToX, fb * kZToX);
        } else {
            h = std::make_unique<btHingeConstraint>(*body->rb, fb * kZToX);
            h->setFrames(fb * kZToX, j.frameInConnected * kZToX);
        }
        // The locked rows pull as hard as the six-degree joint's; a reached limit stops dead.
        h->setParam(BT_CONSTRAINT_ERP, kJointErp);
        h->setParam(BT_CONSTRAINT_CFM, 0.f);
        h->setParam(BT_CONSTRAINT_STOP_ERP, kLimitErp);
        h->setParam(BT_CONSTRAINT_STOP_CFM, 0.f);
        j.hinge = h.get();
        j.c = std::move(h);
    } else {
        std::unique_ptr<btGeneric6DofSpring2Constraint> c;
        if (connected) {
            const btTransform fa = connected->comFrame.inverse() * j.frameInConnected;
            c = std::make_unique<btGeneric6DofSpring2Constraint>(*connected->rb, *body->rb, fa, fb, RO_XYZ);
        } else {
            c = std::make_unique<btGeneric6DofSpring2Constraint>(*body->rb, fb, RO_XYZ);
        }
        for (int axis = 0; axis < 6; ++axis) {
            c->setParam(BT_CONSTRAINT_STOP_ERP, axis < 3 ? kJointErp : kLimitErp, axis);
            c->setParam(BT_CONSTRAINT_STOP_CFM, 0.f, axis);
        }
        c->setLinearLowerLimit(btVector3(0, 0, 0));
        c->setLinearUpperLimit(btVector3(0, 0, 0));
        j.six = c.get();
        j.c = std::move(c);
    }
    // Bullet's one-body constructors take the body's pose now as the rest; ours is the pose the
    // joint was made at.
    applyJointFrames(j);
    if (wasIn) addJoint(j);
}

void Impl::applyJointFrames(JointRec& j) {
    const btTransform fb = j.body->comFrame.inverse() * j.frameInBody;
    const btTransform fa = j.connected ? j.connected->comFrame.inverse() * j.frameInConnected : j.frameInConnected;
    if (j.six) j.six->setFrames(fa, fb);
    // A hinge on the world keeps the body as its first side.
    if (j.hinge) j.connected ? j.hinge->setFrames(fa * kZToX, fb * kZToX) : j.hinge->setFrames(fb * kZToX, fa * kZToX);
}

void Impl::applyJointLimits(JointRec& j) {
    float low = j.low, high = j.high;
    if (low > high) low = high = 0.5f * (low + high);
    if (j.hinge) {
        // The hinge's angle is the twist's opposite between two bodies (as the six-degree
        // constraint's is), and the twist itself on the world, where the body is the first side.
        const float lo = j.connected ? -radians(high) : radians(low);
        const float hi = j.connected ? -radians(low) : radians(high);
        // No softness, the stop's own pull (the stop ERP above) and no bounce.
        j.hinge->setLimit(lo, hi, 1.f, 1.f, 0.f);
    } else if (j.character) {
        btGeneric6DofSpring2Constraint& c = *j.six;
        // Bullet measures this turn the other way round from the right-hand rule.
        c.setLimit(3, -radians(high), -radians(low));
        c.setLimit(4, -radians(j.swing1), radians(j.swing1));
        c.setLimit(5, -radians(j.swing2), radians(j.swing2));
    } else {
        j.six->setAngularLowerLimit(btVector3(0, 0, 0));
        j.six->setAngularUpperLimit(btVector3(0, 0, 0));
    }
    if (j.body->inWorld && j.body->dynamic()) j.body->rb->activate(true);
    if (j.connected && j.connected->inWorld && j.connected->dynamic()) j.connected->rb->activate(true);
}

void Impl::addJoint(JointRec& j) {
    if (j.inWorld || !j.body->inWorld || (j.connected && !j.connected->inWorld)) return;
    world.addConstraint(j.c.get(), !j.enableCollision);
    j.inWorld = true;
    if (!j.enableCollision && j.connected) {
        // A pair found before the joint would keep its old contacts.
        broadphase.getOverlappingPairCache()->removeOverlappingPair(
            j.body->rb->getBroadphaseHandle(), j.connected->rb->getBroadphaseHandle(), &dispatcher);
    }
}

void Impl::removeJoint(JointRec& j) {
    if (!j.inWorld) return;
    world.removeConstraint(j.c.get());
    j.inWorld = false;
}

void Impl::destroyJoint(JointRec& j) {
    removeJoint(j);
    std::erase(j.body->joints, &j);
    if (j.connected) std::erase(j.connected->joints, &j);
    j.c.reset();
    j.alive = false;
    ++j.gen;
    freeJoints.push_back(j.index);
}

}  // namespace detail

namespace {

// The joint's frame in the body's frame: x the twist axis, y the swing axis made square to it.
btTransform jointFrame(const CharacterJointDesc& d) {
    btVector3 x = bt(d.axis);
    if (x.length2() < 1e-12f) x = btVector3(1, 0, 0);
    x.normalize();
    btVector3 y = bt(d.swingAxis);
    y -= x * x.dot(y);
    if (y.length2() < 1e-8f) {
        btVector3 z;
        btPlaneSpace1(x, y, z);
    }
    y.normalize();
    const btVector3 z = x.cross(y);
    const btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    return btTransform(basis, bt(d.anchor));
}

}  // namespace

Joint World::createCharacterJoint(const CharacterJointDesc& d) {
    detail::BodyRec* body = impl_->body(Access::of(d.body));
    detail::BodyRec* connected = impl_->body(Access::of(d.connectedBody));
    if (!body || body == connected || (Access::of(d.connectedBody).world != 0 && !connected)) return {};
    detail::JointRec* j = impl_->newJoint(body, connected, body->pivot() * jointFrame(d), true, d.enableCollision);
    j->low = std::clamp(d.lowTwistLimit, -kMaxTwist, kMaxTwist);
    j->high = std::clamp(d.highTwistLimit, -kMaxTwist, kMaxTwist);
    j->swing1 = std::clamp(d.swing1Limit, 0.f, 89.f);
    j->swing2 = std::clamp(d.swing2Limit, 0.f, 177.f);
    impl_->makeConstraint(*j);
    impl_->applyJointLimits(*j);
    impl_->addJoint(*j);
    return Access::joint(j);
}

Joint World::createFixedJoint(const FixedJointDesc& d) {
    detail::BodyRec* body = impl_->body(Access::of(d.body));
    detail::BodyRec* connected = impl_->body(Access::of(d.connectedBody));
    if (!body || body == connected || (Access::of(d.connectedBody).world != 0 && !connected)) return {};
    detail::JointRec* j = impl_->newJoint(body, connected, body->pivot(), false, d.enableCollision);
    impl_->makeConstraint(*j);
    impl_->applyJointLimits(*j);
    impl_->addJoint(*j);
    return Access::joint(j);
}

bool Joint::valid() const { return lookupJoint(h_) != nullptr; }

Body Joint::body() const {
    auto* j = lookupJoint(h_);
    return j ? Access::body(j->body) : Body();
}

Body Joint::connectedBody() const {
    auto* j = lookupJoint(h_);
    return j ? Access::body(j->connected) : Body();
}

TwistLimits Joint::twistLimits() const {
    auto* j = lookupJoint(h_);
    return j ? TwistLimits{j->low, j->high} : TwistLimits{};
}

void Joint::setTwistLimits(float low, float high) {
    auto* j = lookupJoint(h_);
    if (!j || !j->character) return;
    low = std::clamp(low, -kMaxTwist, kMaxTwist);
    high = std::clamp(high, -kMaxTwist, kMaxTwist);
    if (j->low == low && j->high == high) return;
    j->low = low;
    j->high = high;
    j->world->applyJointLimits(*j);
}

void Joint::setLowTwistLimit(float low) { setTwistLimits(low, twistLimits().high); }
void Joint::setHighTwistLimit(float high) { setTwistLimits(twistLimits().low, high); }

float Joint::swing1Limit() const {
    auto* j = lookupJoint(h_);
    return j ? j->swing1 : 0.f;
}
float Joint::swing2Limit() const {
    auto* j = lookupJoint(h_);
    return j ? j->swing2 : 0.f;
}

void Joint::setSwingLimits(float swing1, float swing2) {
    auto* j = lookupJoint(h_);
    if (!j || !j->character) return;
    const bool wasHinge = j->hinge != nullptr;
    j->swing1 = std::clamp(swing1, 0.f, 89.f);
    j->swing2 = std::clamp(swing2, 0.f, 177.f);
    if (wasHinge != (j->swing1 == 0.f && j->swing2 == 0.f)) j->world->makeConstraint(*j);
    j->world->applyJointLimits(*j);
}

float Joint::twistAngle() const {
    auto* j = lookupJoint(h_);
    if (!j) return 0.f;
    if (j->hinge) {
        const float a = degrees(j->hinge->getHingeAngle());
        return j->connected ? -a : a;
    }
    j->six->calculateTransforms();
    return -degrees(j->six->getAngle(0));
}

}  // namespace bp::phys
