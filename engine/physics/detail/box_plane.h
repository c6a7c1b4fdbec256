// Inside the physics layer only: a box resting on the ground plane, worked out corner by corner.
// Every corner of the box within the contact distance of the plane is a contact point, so a box
// flat on the grass gets its four corners at once, whichever way it faces, where Bullet's general
// convex test against a plane finds one deepest point per step (and picks among equally deep
// corners by their sign in the box's own frame, which favours one facing over the other).
#pragma once
#include <btBulletCollisionCommon.h>

namespace bp::phys::detail {

// The ground plane with a bounding box that ends at its face: Bullet's plane reports an endless
// box, so every part of every body would be tested against it on every step, the parts high in
// the air too. Bounded at the face, only the parts near the ground are.
class GroundPlaneShape : public btStaticPlaneShape {
public:
    GroundPlaneShape() : btStaticPlaneShape(btVector3(0, 1, 0), 0) {}
    void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override;
};

class BoxPlaneAlgorithm : public btCollisionAlgorithm {
public:
    BoxPlaneAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* box,
                      const btCollisionObjectWrapper* plane, bool swapped);
    ~BoxPlaneAlgorithm() override;

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (manifold_) manifolds.push_back(manifold_);
    }

    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
    };

private:
    btPersistentManifold* manifold_ = nullptr;
    bool swapped_ = false;  // the plane is body 0
};

}  // namespace bp::phys::detail
