// Surface material of a collider: friction and bounciness, and how two touching materials mix.
#pragma once

namespace bp::phys {

// When the two colliders ask for different rules, the later one in this list wins.
enum class Combine { Average, Minimum, Multiply, Maximum };

struct Material {
    float friction = 0.6f;
    float bounciness = 0.f;  // 0 no bounce, 1 keeps all the speed along the normal
    Combine frictionCombine = Combine::Average;
    Combine bounceCombine = Combine::Average;
};

// The one place where two materials meet.
float combine(float a, Combine ra, float b, Combine rb);
inline float combinedFriction(const Material& a, const Material& b) {
    return combine(a.friction, a.frictionCombine, b.friction, b.frictionCombine);
}
inline float combinedBounciness(const Material& a, const Material& b) {
    return combine(a.bounciness, a.bounceCombine, b.bounciness, b.bounceCombine);
}

}  // namespace bp::phys
