// The particles of every ParticleEmitter, simulated on the CPU once per drawn frame and handed
// to the renderer as camera-facing quads. Has its own random numbers, so drawing never shifts
// the game's seeded draws.
#pragma once
#include "engine/core/registry.h"
#include "engine/gfx/renderable.h"

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <unordered_map>
#include <vector>

namespace bp {

struct ParticleQuad {
    glm::vec4 posSize;  // world position, half size
    glm::vec4 color;
    glm::vec4 extra;    // rotation (radians), vertical stretch, shape (0 square, 1 soft disc, 2 streak)
};

class ParticleSystem {
public:
    static constexpr size_t kMaxPerEmitter = 5000;

    // Frame protocol: begin, visit every live emitter, end. An emitter that was not visited in
    // the previous frame is new (or came back to life) and plays its burst.
    void beginFrame(double scaledDt);
    void visit(const ParticleEmitter& e, ObjectId object, int index, const glm::mat4& world);
    void endFrame();

    const std::vector<ParticleQuad>& blended() const { return blended_; }
    const std::vector<ParticleQuad>& additive() const { return additive_; }
    size_t emitterCount() const { return states_.size(); }
    size_t particleCount() const;

private:
    struct Particle {
        glm::vec3 pos, vel;
        float age, life, size, rot, spin, phase;
        glm::vec4 color;
    };
    struct State {
        std::vector<Particle> particles;
        double carry = 0;
        uint64_t lastFrame = 0;
        uint32_t rng = 0x9e3779b9u;
    };
    static float rand01(State& s);
    void emit(State& s, const ParticleEmitter& e, const glm::mat4& world, int n);

    std::unordered_map<uint64_t, State> states_;
    std::vector<ParticleQuad> blended_, additive_;
    uint64_t frame_ = 0;
    double dt_ = 0;
};

}  // namespace bp
