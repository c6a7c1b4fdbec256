// Joints between two bodies: the character joint (a twist about one axis between a low and a
// high limit, and two swing limits; all changeable every step) and the fixed joint.
#pragma once
#include "engine/physics/body.h"
#include "engine/physics/handle.h"

#include <glm/vec3.hpp>

namespace bp::phys {

// Anchor and axes are in `body`'s frame; `connectedBody` empty joins the body to the world.
// Angles in degrees. The twist is `body`'s rotation about `axis` relative to `connectedBody`,
// right-handed, zero at the poses the two bodies have when the joint is made.
struct CharacterJointDesc {
    Body body;
    Body connectedBody;
    glm::vec3 anchor{0.f};
    glm::vec3 axis{1.f, 0.f, 0.f};
    glm::vec3 swingAxis{0.f, 1.f, 0.f};
    float lowTwistLimit = -20.f;
    float highTwistLimit = 70.f;
    float swing1Limit = 40.f;  // about swingAxis
    float swing2Limit = 40.f;  // about axis x swingAxis; both 0: no swing at all (a hinge, cheaper)
    bool enableCollision = false;  // the two bodies collide with each other
};

struct FixedJointDesc {
    Body body;
    Body connectedBody;
    bool enableCollision = false;
};

struct TwistLimits {
    float low = 0.f;
    float high = 0.f;
};

class Joint {
public:
    Joint() = default;
    bool valid() const;
    explicit operator bool() const { return valid(); }
    // Whether this handle was ever given a thing, alive or not: a check without a look-up, for
    // owners that empty their handles themselves when the thing goes.
    bool held() const { return h_.world != 0; }
    bool operator==(const Joint& o) const { return h_ == o.h_; }
    Body body() const;
    Body connectedBody() const;

    // Limits are kept within -177..177; while a low is above the high the twist is held between
    // them (at their middle).
    TwistLimits twistLimits() const;
    void setTwistLimits(float low, float high);
    void setLowTwistLimit(float low);
    void setHighTwistLimit(float high);
    float swing1Limit() const;
    float swing2Limit() const;
    void setSwingLimits(float swing1, float swing2);
    // The twist angle now, in degrees.
    float twistAngle() const;

private:
    friend class World;
    friend struct detail::Access;
    explicit Joint(detail::Handle h) : h_(h) {}
    detail::Handle h_;
};

}  // namespace bp::phys
