// A jointed cube-bodied figure for the physics tests and benchmarks: torso, head on a fixed
// joint, two legs of two parts on character joints; the right lower leg kicks.
#pragma once
#include "engine/physics/world.h"

#include <glm/glm.hpp>
#include <vector>

namespace bp::phys::fixture {

struct Figure {
    std::vector<Body> parts;  // torso, head, upper left, lower left, upper right, lower right
    std::vector<Joint> joints;
    Joint kick;
    // Anchors in each of the two bodies' frames, to see the joints hold together.
    struct Link {
        Body body, parent;
        glm::vec3 inBody, inParent;
    };
    std::vector<Link> links;
};

inline Body figurePart(World& w, glm::vec3 at, glm::vec3 half, float mass, std::uint64_t owner) {
    BodyDesc d;
    d.position = at;
    d.mass = mass;
    d.canSleep = false;
    d.maxAngularVelocity = 70.f;
    d.owner = owner;
    Body b = w.createBody(d);
    ColliderDesc c;
    c.halfExtents = half;
    c.owner = owner;
    c.tag = "player";
    w.addCollider(c, b);
    return b;
}

// kneeSwing 0 makes the knees hinges (no swing at all), as the game's kicking knee is.
inline Figure makeFigure(World& w, glm::vec3 at, float torsoMass, float limbMass, std::uint64_t owner,
                         float kneeSwing = 5.f) {
    Figure f;
    Body torso = figurePart(w, at + glm::vec3(0.f, 1.2f, 0.f), {0.3f, 0.4f, 0.2f}, torsoMass, owner);
    Body head = figurePart(w, at + glm::vec3(0.f, 1.85f, 0.f), {0.2f, 0.2f, 0.2f}, limbMass, owner);
    f.parts = {torso, head};
    f.joints.push_back(w.createFixedJoint({.body = head, .connectedBody = torso}));
    for (float side : {-1.f, 1.f}) {
        Body upper = figurePart(w, at + glm::vec3(0.15f * side, 0.6f, 0.f), {0.08f, 0.2f, 0.08f}, limbMass, owner);
        Body lower = figurePart(w, at + glm::vec3(0.15f * side, 0.2f, 0.f), {0.07f, 0.19f, 0.07f}, limbMass, owner);
        f.parts.push_back(upper);
        f.parts.push_back(lower);
        CharacterJointDesc hip{.body = upper, .connectedBody = torso, .anchor = {0.f, 0.2f, 0.f},
                               .lowTwistLimit = -20.f, .highTwistLimit = 40.f, .swing1Limit = 5.f, .swing2Limit = 5.f};
        CharacterJointDesc knee{.body = lower, .connectedBody = upper, .anchor = {0.f, 0.2f, 0.f},
                                .lowTwistLimit = -5.f, .highTwistLimit = 5.f, .swing1Limit = kneeSwing, .swing2Limit = kneeSwing};
        f.joints.push_back(w.createCharacterJoint(hip));
        f.joints.push_back(w.createCharacterJoint(knee));
        f.links.push_back({upper, torso, {0.f, 0.2f, 0.f}, {0.15f * side, -0.4f, 0.f}});
        f.links.push_back({lower, upper, {0.f, 0.2f, 0.f}, {0.f, -0.2f, 0.f}});
        if (side > 0.f) f.kick = f.joints.back();
    }
    return f;
}

// The kick as the game drives it: both twist limits eased to the wound-up pair, held, let go.
struct KickDrive {
    float windTime = 0.35f;
    float holdTime = 0.5f;
    TwistLimits rest{-5.f, 5.f};
    TwistLimits wound{98.f, 100.f};

    // Limits at time t since the press; the release comes after windTime + holdTime.
    TwistLimits at(float t) const {
        auto mix = [](TwistLimits a, TwistLimits b, float k) {
            k = glm::clamp(k, 0.f, 1.f);
            return TwistLimits{a.low + (b.low - a.low) * k, a.high + (b.high - a.high) * k};
        };
        if (t < windTime + holdTime) return mix(rest, wound, t / windTime);
        return mix(wound, rest, (t - windTime - holdTime) / windTime);
    }
};

}  // namespace bp::phys::fixture
