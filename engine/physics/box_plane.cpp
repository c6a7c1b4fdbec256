#include "engine/physics/detail/box_plane.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

namespace bp::phys::detail {

namespace {
// How far below its face the ground's box reaches, and how far it spreads: anything sunk deeper
// than this is past saving anyway, and the spread is what Bullet's own plane reports.
constexpr btScalar kGroundDepth = 100;
constexpr btScalar kGroundSpread = BT_LARGE_FLOAT;
}  // namespace

void GroundPlaneShape::getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const {
    aabbMin.setValue(-kGroundSpread, -kGroundSpread, -kGroundSpread);
    aabbMax.setValue(kGroundSpread, kGroundSpread, kGroundSpread);
    const btVector3 up = t.getBasis() * getPlaneNormal();
    const int k = up.closestAxis();
    // Tilted off the axes the plane's box is endless, as Bullet's is.
    if (btFabs(up[k]) < btScalar(1) - btScalar(1e-5)) return;
    const btScalar face = t.getOrigin()[k] + up[k] * getPlaneConstant();
    if (up[k] > 0) {
        aabbMin[k] = face - kGroundDepth;
        aabbMax[k] = face;
    } else {
        aabbMin[k] = face;
        aabbMax[k] = face + kGroundDepth;
    }
}

BoxPlaneAlgorithm::BoxPlaneAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                                     const btCollisionObjectWrapper* body1, bool swapped)
    : btCollisionAlgorithm(ci), swapped_(swapped) {
    const btCollisionObjectWrapper* box = swapped ? body1 : body0;
    const btCollisionObjectWrapper* plane = swapped ? body0 : body1;
    manifold_ = m_dispatcher->getNewManifold(box->getCollisionObject(), plane->getCollisionObject());
}

BoxPlaneAlgorithm::~BoxPlaneAlgorithm() {
    if (manifold_) m_dispatcher->releaseManifold(manifold_);
}

void BoxPlaneAlgorithm::processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                         const btDispatcherInfo&, btManifoldResult* result) {
    if (!manifold_) return;
    const btCollisionObjectWrapper* boxWrap = swapped_ ? body1 : body0;
    const btCollisionObjectWrapper* planeWrap = swapped_ ? body0 : body1;
    const auto* box = static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
    const auto* plane = static_cast<const btStaticPlaneShape*>(planeWrap->getCollisionShape());
    result->setPersistentManifold(manifold_);

    const btTransform& pt = planeWrap->getWorldTransform();
    const btTransform& bt = boxWrap->getWorldTransform();
    const btVector3 normal = pt.getBasis() * plane->getPlaneNormal();
    const btVector3 onPlane = pt * (plane->getPlaneNormal() * plane->getPlaneConstant());
    const btVector3 h = box->getHalfExtentsWithMargin();
    const btMatrix3x3& basis = bt.getBasis();
    // Height of the centre over the plane, and how far each half axis reaches along its normal.
    const btScalar centre = normal.dot(bt.getOrigin() - onPlane);
    const btVector3 reachAlong(normal.dot(basis.getColumn(0)) * h.x(), normal.dot(basis.getColumn(1)) * h.y(),
                               normal.dot(basis.getColumn(2)) * h.z());
    const btScalar lowest = centre - btFabs(reachAlong.x()) - btFabs(reachAlong.y()) - btFabs(reachAlong.z());
    const btScalar within = manifold_->getContactBreakingThreshold();
    if (lowest < within) {
        // A body that neither moves along one of the box's axes nor turns but about it (held to the
        // plane across it, as the players are) feels the two corners at either end of that axis
        // alike: they push the same way at the same height. One point between them does for both.
        int alike = -1;
        if (const btRigidBody* body = btRigidBody::upcast(boxWrap->getCollisionObject())) {
            const btVector3& moves = body->getLinearFactor();
            const btVector3& turns = body->getAngularFactor();
            for (int i = 0; i < 3 && alike < 0; ++i) {
                const btVector3 d = basis.getColumn(i);
                const int k = d.closestAxis();
                if (btFabs(d[k]) > btScalar(1) - btScalar(1e-5) && moves[k] == 0 && turns[(k + 1) % 3] == 0 &&
                    turns[(k + 2) % 3] == 0 && btFabs(normal.dot(d)) < btScalar(1e-5))
                    alike = i;
            }
        }
        for (int corner = 0; corner < 8; ++corner) {
            if (alike >= 0 && (corner >> alike & 1)) continue;
            btScalar sx = corner & 1 ? 1 : -1, sy = corner & 2 ? 1 : -1, sz = corner & 4 ? 1 : -1;
            if (alike == 0) sx = 0;
            if (alike == 1) sy = 0;
            if (alike == 2) sz = 0;
            const btScalar height = centre + sx * reachAlong.x() + sy * reachAlong.y() + sz * reachAlong.z();
            if (height >= within) continue;
            const btVector3 at = bt * btVector3(sx * h.x(), sy * h.y(), sz * h.z());
            result->addContactPoint(normal, at - normal * height, height);
        }
    }
    if (manifold_->getNumContacts()) result->refreshContactPoints();
}

btCollisionAlgorithm* BoxPlaneAlgorithm::CreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                                             const btCollisionObjectWrapper* body0,
                                                                             const btCollisionObjectWrapper* body1) {
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxPlaneAlgorithm));
    return new (mem) BoxPlaneAlgorithm(ci, body0, body1, m_swapped);
}

}  // namespace bp::phys::detail
