// Inside the physics layer only: a hinge for two bodies that are both held to one plane (they move
// only across the hinge's axis and turn only about it). Such bodies can neither slide along the
// axis nor tilt off it, so of a general hinge's five locked rows only the two that keep the
// anchors together in the plane do anything; the twist limit is one row more when it is reached.
#pragma once
#include <btBulletDynamicsCommon.h>

namespace bp::phys::detail {

class PlaneHinge : public btTypedConstraint {
public:
    // Frames in each body's centre-of-mass frame; x is the twist axis, which must be one of the
    // world's axes for both bodies. `a` is the parent (or Bullet's fixed body for the world).
    PlaneHinge(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB);

    void setFrames(const btTransform& frameA, const btTransform& frameB);
    // Radians, the twist of b relative to a about the axis, right-handed.
    void setLimit(btScalar low, btScalar high);
    void setErp(btScalar joint, btScalar limit);
    btScalar angle() const;

    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }

private:
    btTransform frameA_, frameB_;
    btScalar low_ = 0, high_ = 0;
    btScalar erp_ = 0.8f, limitErp_ = 0.8f;
    // Found by getInfo1 for the getInfo2 of the same step: 0 free, 1 under the low limit, 2 over
    // the high, 3 held at one angle.
    int limit_ = 0;
    btScalar angle_ = 0;
};

}  // namespace bp::phys::detail
