/*
 * Simulates particles per emitter and turns the live ones into quads, in one list for blended and
 * one for additive drawing. beginFrame sets the time step and empties both lists, each visit
 * spawns, moves and outputs one emitter's particles, and endFrame drops the emitters that were not
 * visited. The frame number stamped on each state links these steps, so they must run in that
 * order. The lists hold their quads until the next beginFrame.
 */
#include "engine/gfx/particle_system.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace bp {

namespace {

// Gravity is the acceleration along world y, so smoke's positive value makes it rise. The shape
// numbers are those listed for ParticleQuad::extra.
struct KindLook {
    float gravity, drag, stretch, shape;
    bool additive;
};

KindLook lookOf(ParticleKind k) {
    switch (k) {
        case ParticleKind::Confetti: return {-3.0f, 1.2f, 1.f, 0.f, false};
        case ParticleKind::Smoke: return {0.6f, 2.5f, 1.f, 1.f, false};
        case ParticleKind::Rain: return {-25.f, 0.f, 7.f, 2.f, false};
        case ParticleKind::Snow: return {-1.5f, 1.8f, 1.f, 1.f, false};
        case ParticleKind::Sparkle: return {-1.0f, 2.5f, 1.f, 1.f, true};
    }
    return {0, 0, 1, 0, false};
}

const glm::vec3 kConfettiColours[] = {{1.f, 0.25f, 0.3f}, {1.f, 0.85f, 0.2f}, {0.25f, 0.6f, 1.f},
                                      {0.3f, 0.9f, 0.4f}, {1.f, 0.5f, 0.1f}, {0.85f, 0.35f, 1.f}, {1, 1, 1}};

}  // namespace

// A xorshift generator; the low 24 bits give the result, which can be exactly 0 or exactly 1.
float ParticleSystem::rand01(State& s) {
    s.rng ^= s.rng << 13;
    s.rng ^= s.rng >> 17;
    s.rng ^= s.rng << 5;
    return float(s.rng & 0xffffff) / float(0xffffff);
}

void ParticleSystem::beginFrame(double scaledDt) {
    ++frame_;
    // After a long stall the particles advance by a quarter second at most. A step of 0 freezes
    // them, yet visit still outputs their quads.
    dt_ = std::clamp(scaledDt, 0.0, 0.25);
    blended_.clear();
    additive_.clear();
}

void ParticleSystem::emit(State& s, const ParticleEmitter& e, const glm::mat4& world, int n) {
    glm::mat3 basis(world);
    // Strips the scale from the axes, as quat_cast needs a pure rotation. Scale therefore widens
    // the spawn area but not the velocity; a collapsed axis falls back to the unit one.
    for (int c = 0; c < 3; ++c) {
        float len = glm::length(basis[c]);
        basis[c] = len > 1e-6f ? basis[c] / len : glm::vec3(c == 0, c == 1, c == 2);
    }
    const glm::quat rot = glm::quat_cast(basis);
    // The inner min keeps the unsigned subtraction from wrapping. With 4990 particles alive, a
    // request for 25 yields 10.
    n = std::min<int>(n, int(kMaxPerEmitter - std::min(kMaxPerEmitter, s.particles.size())));
    for (int i = 0; i < n; ++i) {
        Particle p{};
        glm::vec3 local((rand01(s) * 2 - 1) * e.area.x, (rand01(s) * 2 - 1) * e.area.y, (rand01(s) * 2 - 1) * e.area.z);
        p.pos = glm::vec3(world * glm::vec4(local, 1.f));
        glm::vec3 jitter;
        // Redraws points outside the unit ball, so the spread is even in all directions instead of
        // favouring the cube's corners.
        do {
            jitter = glm::vec3(rand01(s) * 2 - 1, rand01(s) * 2 - 1, rand01(s) * 2 - 1);
        } while (glm::dot(jitter, jitter) > 1.f);
        p.vel = rot * (e.velocity + jitter * e.spread);
        p.life = e.lifetime * (0.75f + 0.5f * rand01(s));
        p.size = e.particleSize * (0.7f + 0.6f * rand01(s));
        p.rot = rand01(s) * 6.2831853f;
        p.spin = (rand01(s) * 2 - 1) * 8.f;
        p.phase = rand01(s) * 6.2831853f;
        glm::vec3 c(1.f);
        switch (e.kind) {
            // The factor stays below 7 so that a draw of exactly 1 still picks the last of the
            // seven colours, index 6.
            case ParticleKind::Confetti: c = kConfettiColours[size_t(rand01(s) * 6.999f)]; break;
            case ParticleKind::Smoke: c = glm::vec3(0.8f + 0.1f * rand01(s)); break;
            case ParticleKind::Rain: c = {0.75f, 0.8f, 0.95f}; break;
            case ParticleKind::Snow: c = glm::vec3(1.f); break;
            case ParticleKind::Sparkle: c = {1.f, 0.93f, 0.55f}; break;
        }
        p.color = glm::vec4(c, 1.f) * e.color;
        if (e.kind == ParticleKind::Rain) p.color.a *= 0.55f;
        s.particles.push_back(p);
    }
}

void ParticleSystem::visit(const ParticleEmitter& e, ObjectId object, int index, const glm::mat4& world) {
    // Object 5 with index 2 gives 5 * 16 + 2 = 82. Four bits hold the index, so it tells emitters
    // apart from 0 to 15.
    uint64_t key = (uint64_t(object) << 4) | uint64_t(index & 15);
    auto [it, fresh] = states_.try_emplace(key);
    State& s = it->second;
    // Mixing in the key gives emitters different sequences, and the same key starts the same one
    // again.
    if (fresh) s.rng ^= uint32_t(key * 2654435761u) | 1u;
    // States of emitters that were not visited are dropped at the end of each frame, so a fresh
    // state is an emitter that has just gone live.
    s.lastFrame = frame_;
    if (fresh && e.burst) emit(s, e, world, e.count);
    if (!e.burst && dt_ > 0) {
        // Here count is a rate per second, and carry keeps the fraction: 30 at 1/60 s adds 0.5 a
        // frame, so one particle appears every second frame.
        s.carry += dt_ * double(std::max(0, e.count));
        int n = int(s.carry);
        s.carry -= n;
        emit(s, e, world, n);
    }
    const KindLook look = lookOf(e.kind);
    const float dt = float(dt_);
    auto& out = look.additive ? additive_ : blended_;
    // w trails i, so survivors move down in place and keep their order; the resize at the end cuts
    // off the rest.
    size_t w = 0;
    for (size_t i = 0; i < s.particles.size(); ++i) {
        Particle p = s.particles[i];
        p.age += dt;
        if (p.age >= p.life) continue;
        p.vel.y += look.gravity * dt;
        // Dividing keeps the factor above 0 for any step, so drag slows a particle but never
        // reverses it. Smoke at 0.1 s gets 1 / 1.25 = 0.8.
        p.vel *= 1.f / (1.f + look.drag * dt);
        glm::vec3 drift(0.f);
        // The sway is added to the position only; in the velocity it would build up from frame to
        // frame.
        if (e.kind == ParticleKind::Snow) drift = glm::vec3(std::sin(p.age * 1.7f + p.phase), 0, std::cos(p.age * 1.3f + p.phase)) * 0.4f;
        p.pos += (p.vel + drift) * dt;
        p.rot += p.spin * dt;
        s.particles[w++] = p;
        // Survivors have age below life, so life is not zero here and t stays under 1. The fades
        // below change copies, not the stored particle, so they do not compound.
        float t = p.age / p.life;
        float size = p.size, alpha = 1.f, rot = p.rot;
        switch (e.kind) {
            case ParticleKind::Confetti: alpha = t > 0.8f ? (1 - t) / 0.2f : 1.f; break;
            case ParticleKind::Smoke: size *= 1.f + 2.f * t; alpha = 0.6f * (1 - t); break;
            case ParticleKind::Rain: rot = 0; break;
            case ParticleKind::Snow: alpha = t > 0.85f ? (1 - t) / 0.15f : 1.f; break;
            case ParticleKind::Sparkle: size *= 1.f - 0.7f * t; alpha = 1 - t; break;
        }
        glm::vec4 c = p.color;
        c.a *= alpha;
        out.push_back({glm::vec4(p.pos, size), c, glm::vec4(rot, look.stretch, look.shape, 0.f)});
    }
    s.particles.resize(w);
}

void ParticleSystem::endFrame() {
    for (auto it = states_.begin(); it != states_.end();) {
        // The state's remaining particles go with it, even those that have not aged out.
        if (it->second.lastFrame != frame_) it = states_.erase(it);
        else ++it;
    }
}

size_t ParticleSystem::particleCount() const {
    size_t n = 0;
    for (auto& [k, s] : states_) n += s.particles.size();
    return n;
}

}  // namespace bp
