// Continuous collision for fast bodies (the ball). After the step, the body's path through it
// is swept against static colliders and kinematic bodies; where it went into one, the body is
// put back at the point of impact, bounced there with the two materials, and sent on for the
// rest of the step. Bullet's own continuous mode predicts contacts with no bounce at all, so a
// fast ball would die on the crossbar.
#include "engine/physics/detail/world_impl.h"

#include <algorithm>

namespace bp::phys::detail {

namespace {

// Motion into a surface below this (metres per step) is left to the ordinary contacts.
constexpr float kMinApproach = 0.005f;
// Where the impact leaves the body, off the surface.
constexpr float kBackoff = 1e-3f;
constexpr int kMaxImpacts = 3;
// Moving less than this share of its radius in a step, a body cannot get through anything and the
// ordinary contacts bounce it well: no sweep needed.
constexpr float kSweepFromRadius = 0.25f;

struct Sweep : btCollisionWorld::ConvexResultCallback {
    const Impl* impl = nullptr;
    const BodyRec* self = nullptr;
    btVector3 start{0, 0, 0};
    btVector3 motion{0, 0, 0};
    bool found = false;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};
    const btCollisionObject* object = nullptr;
    int child = -1;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self->rb.get()) return false;
        if (o->getUserIndex() == kBodyObject) {
            const auto* b = static_cast<const BodyRec*>(o->getUserPointer());
            // Moving bodies meet the ball in the ordinary step; sweeping against where they
            // ended up would be wrong anyway.
            if (b->dynamic()) return false;
        } else if (o->getUserIndex() != kColliderObject || isTriggerObject(o)) {
            return false;
        }
        return layersMeet(*impl, self->layer, layerOf(o)) && self->rb->checkCollideWith(o);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        const btVector3 centre = start + motion * r.m_hitFraction;
        if (n.dot(centre - r.m_hitPointLocal) < 0) n = -n;  // out of the surface, towards the body
        // Already touching at the start, or only grazing: the ordinary contacts handle it.
        if (r.m_hitFraction <= 1e-5f || n.dot(motion) > -kMinApproach) return m_closestHitFraction;
        if (r.m_hitFraction < m_closestHitFraction) {
            m_closestHitFraction = r.m_hitFraction;
            found = true;
            point = r.m_hitPointLocal;
            normal = n;
            object = r.m_hitCollisionObject;
            child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        }
        return r.m_hitFraction;
    }
};

// One impulse at the contact point against an immovable surface moving at surfaceVel:
// the normal part bounces by e (none under the bounce threshold), friction takes off the
// sliding up to mu times the normal impulse.
void bounce(const btRigidBody& rb, btVector3& v, btVector3& w, const btVector3& arm, const btVector3& n,
            float e, float mu, const btVector3& surfaceVel, float threshold) {
    const btScalar invMass = rb.getInvMass();
    const btMatrix3x3& invI = rb.getInvInertiaTensorWorld();
    const btVector3 af = rb.getAngularFactor();
    const btVector3 u = v + w.cross(arm) - surfaceVel;
    const btScalar un = u.dot(n);
    if (un >= 0) return;
    const btScalar ee = -un < threshold ? 0.f : e;
    auto effective = [&](const btVector3& d) {
        return invMass + d.dot(((invI * arm.cross(d)) * af).cross(arm));
    };
    const btScalar jn = -(1 + ee) * un / effective(n);
    btVector3 impulse = n * jn;
    const btVector3 ut = u - n * un;
    const btScalar slide = ut.length();
    if (slide > 1e-6f && mu > 0) {
        const btVector3 t = ut / slide;
        impulse -= t * std::min(slide / effective(t), mu * jn);
    }
    v += impulse * invMass * rb.getLinearFactor();
    w += (invI * arm.cross(impulse)) * af;
}

}  // namespace

void Impl::continuousCollision(float dt) {
    for (auto& up : bodies) {
        BodyRec& b = *up;
        if (!b.alive || !b.inWorld || !b.ccd || !b.dynamic() || b.ccdRadius <= 0.f || !b.rb->isActive()) continue;
        btRigidBody& rb = *b.rb;
        ColliderRec* mine = nullptr;
        for (ColliderRec* c : b.colliders)
            if (c->enabled && !c->desc.isTrigger) { mine = c; break; }
        if (!mine) continue;

        // Bullet moved the body in a straight line at its end-of-step velocity; the impact
        // happens on that line at that velocity, and the rest of the step goes the same way.
        btVector3 start = b.preStepCom;
        btVector3 end = rb.getCenterOfMassPosition();
        if ((end - start).length2() < btPow(kSweepFromRadius * b.ccdRadius, 2)) continue;
        btVector3 v = rb.getLinearVelocity();
        btVector3 w = rb.getAngularVelocity();
        btScalar span = dt;
        bool hit = false;
        btSphereShape probe(b.ccdRadius);
        for (int impact = 0; impact < kMaxImpacts; ++impact) {
            const btVector3 motion = end - start;
            if (motion.length2() < 1e-10f) break;
            Sweep sweep;
            sweep.impl = this;
            sweep.self = &b;
            sweep.start = start;
            sweep.motion = motion;
            world.convexSweepTest(&probe, btTransform(btQuaternion::getIdentity(), start),
                                  btTransform(btQuaternion::getIdentity(), end), sweep, 0.f);
            if (!sweep.found) break;
            ColliderRec* other = colliderAt(sweep.object, sweep.child);
            const btScalar f = sweep.m_closestHitFraction;
            const btVector3 at = start + motion * f + sweep.normal * kBackoff;
            btVector3 surfaceVel(0, 0, 0);
            if (sweep.object->getUserIndex() == kBodyObject)
                surfaceVel = static_cast<const btRigidBody*>(sweep.object)
                                 ->getVelocityInLocalPoint(sweep.point - sweep.object->getWorldTransform().getOrigin());
            const float e = other ? combinedBounciness(mine->desc.material, other->desc.material) : 0.f;
            const float mu = other ? combinedFriction(mine->desc.material, other->desc.material) : 0.f;
            bounce(rb, v, w, sweep.point - at, sweep.normal, e, mu, surfaceVel, settings.bounceThreshold);
            if (other) addTouch(raw, mine, other, sweep.point, sweep.normal, 0.f);
            span -= f * span;
            start = at;
            end = at + v * span;
            hit = true;
        }
        if (hit) {
            btTransform t = rb.getWorldTransform();
            t.setOrigin(end);
            rb.setWorldTransform(t);
            rb.setInterpolationWorldTransform(t);
            rb.setLinearVelocity(v);
            rb.setAngularVelocity(w);
        }
    }
}

}  // namespace bp::phys::detail
