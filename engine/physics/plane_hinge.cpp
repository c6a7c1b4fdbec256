#include "engine/physics/detail/plane_hinge.h"

#include <cmath>

namespace bp::phys::detail {

PlaneHinge::PlaneHinge(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB)
    : btTypedConstraint(MAX_CONSTRAINT_TYPE, a, b), frameA_(frameA), frameB_(frameB) {}

void PlaneHinge::setFrames(const btTransform& frameA, const btTransform& frameB) {
    frameA_ = frameA;
    frameB_ = frameB;
}

void PlaneHinge::setLimit(btScalar low, btScalar high) {
    low_ = low;
    high_ = high;
}

void PlaneHinge::setErp(btScalar joint, btScalar limit) {
    erp_ = joint;
    limitErp_ = limit;
}

btScalar PlaneHinge::angle() const {
    const btMatrix3x3& a = m_rbA.getCenterOfMassTransform().getBasis();
    const btMatrix3x3& b = m_rbB.getCenterOfMassTransform().getBasis();
    const btVector3 yA = a * frameA_.getBasis().getColumn(1);
    const btVector3 zA = a * frameA_.getBasis().getColumn(2);
    const btVector3 yB = b * frameB_.getBasis().getColumn(1);
    // b's y turned by the twist about x: cos along a's y, sin along a's z.
    return std::atan2(zA.dot(yB), yA.dot(yB));
}

void PlaneHinge::getInfo1(btConstraintInfo1* info) {
    angle_ = angle();
    if (low_ == high_) limit_ = 3;
    else if (angle_ < low_) limit_ = 1;
    else if (angle_ > high_) limit_ = 2;
    else limit_ = 0;
    info->m_numConstraintRows = limit_ ? 3 : 2;
    info->nub = limit_ ? 3 : 4;
}

void PlaneHinge::getInfo2(btConstraintInfo2* info) {
    const btTransform& ta = m_rbA.getCenterOfMassTransform();
    const btTransform& tb = m_rbB.getCenterOfMassTransform();
    const btMatrix3x3 fa = ta.getBasis() * frameA_.getBasis();
    const btVector3 axis = fa.getColumn(0);
    const btVector3 rA = ta.getBasis() * frameA_.getOrigin();
    const btVector3 rB = tb.getBasis() * frameB_.getOrigin();
    const btVector3 gap = (tb.getOrigin() + rB) - (ta.getOrigin() + rA);
    const btScalar k = info->fps * erp_;
    const int skip = info->rowskip;
    // The anchors together along the plane's two directions. Only the turn about the axis is
    // left to either body, so the rows' turning parts lie along it: that keeps the solver's
    // idea of each row's stiffness true to how the bodies can really move.
    for (int row = 0; row < 2; ++row) {
        const btVector3 n = fa.getColumn(row + 1);
        const int at = row * skip;
        for (int i = 0; i < 3; ++i) {
            info->m_J1linearAxis[at + i] = n[i];
            info->m_J2linearAxis[at + i] = -n[i];
        }
        const btVector3 turnA = axis * axis.dot(rA.cross(n));
        const btVector3 turnB = axis * -axis.dot(rB.cross(n));
        for (int i = 0; i < 3; ++i) {
            info->m_J1angularAxis[at + i] = turnA[i];
            info->m_J2angularAxis[at + i] = turnB[i];
        }
        info->m_constraintError[at] = k * n.dot(gap);
    }
    if (!limit_) return;
    const int at = 2 * skip;
    for (int i = 0; i < 3; ++i) {
        info->m_J1angularAxis[at + i] = -axis[i];
        info->m_J2angularAxis[at + i] = axis[i];
    }
    const btScalar target = limit_ == 2 ? high_ : low_;
    info->m_constraintError[at] = info->fps * limitErp_ * (target - angle_);
    // A reached limit only pushes back into the range; a held angle pulls both ways.
    info->m_lowerLimit[at] = limit_ == 1 ? btScalar(0) : -SIMD_INFINITY;
    info->m_upperLimit[at] = limit_ == 2 ? btScalar(0) : SIMD_INFINITY;
}

}  // namespace bp::phys::detail
