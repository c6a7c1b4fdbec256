// What the renderer draws, as plain components the scene author attaches; headless runs carry
// them too and simply never draw them.
#pragma once
#include "engine/core/component.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>

namespace bp {

enum class MeshKind { Box, Sphere, Capsule, Cylinder, Plane, Quad, GoalNet, Stand };

class MeshRenderer : public Cloneable<MeshRenderer> {
public:
    MeshKind mesh = MeshKind::Box;
    glm::vec3 size{1.f};             // of the unit mesh, before the object's transform
    glm::vec3 offset{0.f};           // local offset of the mesh from the object's origin
    glm::vec4 color{1.f};
    std::string texture;             // a texture the renderer knows by name (kits, pitch, ...)
    glm::vec2 uvScale{1.f};          // texture repeats across the mesh (net mesh, crowd stands)
    bool castShadow = true;
    bool unlit = false;
};

class Camera : public Cloneable<Camera> {
public:
    float fieldOfView = 60.f;        // vertical, degrees
    // An off-centre lens: the picture's centre moved across the frame, in half-frames (NDC), with
    // the eye and the way it looks unchanged, as a wider picture cropped off its middle would be.
    glm::vec2 lensShift{0.f};
    float nearPlane = 0.1f;
    float farPlane = 500.f;
    int depth = 0;                   // among live cameras the highest depth draws
    glm::vec4 clearColor{0.45f, 0.68f, 0.92f, 1.f};  // also the sky's colour at the horizon
    bool drawSky = true;             // a gradient from clearColor up to skyTopColor
    glm::vec4 skyTopColor{0.16f, 0.38f, 0.78f, 1.f};
};

class Light : public Cloneable<Light> {
public:
    glm::vec3 direction{-0.3f, -1.f, 0.4f};
    glm::vec3 color{1.f, 0.97f, 0.9f};
    float intensity = 1.f;
    float ambient = 0.35f;
    bool shadows = true;             // a shadow map over the box below
    glm::vec3 shadowCenter{0.f};     // the shadowed region: a cube of this half size around here
    float shadowExtent = 28.f;
};

enum class ParticleKind { Confetti, Smoke, Rain, Snow, Sparkle };

// A particle effect; the renderer simulates and draws it. A burst plays once when the object
// goes live, a stream keeps emitting while live. Particles live in world space and run on scaled
// time, so a pause freezes them. Rain falls as streaks, snow drifts, smoke grows and fades,
// confetti tumbles in many colours (color tints it), sparkles glow additively.
class ParticleEmitter : public Cloneable<ParticleEmitter> {
public:
    ParticleKind kind = ParticleKind::Confetti;
    bool burst = true;
    int count = 120;                 // particles per burst, or per second for a stream
    float lifetime = 2.5f;
    glm::vec3 area{1.f};             // emission box half extents
    glm::vec3 velocity{0.f, 6.f, 0.f};
    float spread = 4.f;
    glm::vec4 color{1.f};
    float particleSize = 0.12f;
};

}  // namespace bp
