// The small toolbox the clip synthesiser is built from: a seeded noise source, envelopes, a
// state-variable filter, band-limited wavetables and buffer helpers. Everything is deterministic.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace bp::synth {

constexpr int kRate = 44100;
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.f * kPi;

inline int samplesFor(float seconds) { return static_cast<int>(std::lround(seconds * kRate)); }
inline float midiHz(float note) { return 440.f * std::exp2((note - 69.f) / 12.f); }

// xorshift64*: cheap, seedable, identical on every platform.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {
        if (s == 0) s = 1;
    }
    uint32_t next() {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return static_cast<uint32_t>((s * 0x2545F4914F6CDD1Dull) >> 32);
    }
    float unit() { return static_cast<float>(next() >> 8) * (1.f / 16777216.f); }  // [0, 1)
    float noise() { return unit() * 2.f - 1.f; }                                   // [-1, 1)
    float range(float a, float b) { return a + (b - a) * unit(); }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

// Topology-preserving state-variable filter; stays stable while its cutoff moves every sample.
struct Svf {
    float ic1 = 0.f, ic2 = 0.f;
    float a1 = 0.f, a2 = 0.f, a3 = 0.f, k = 1.f;
    float low = 0.f, band = 0.f, high = 0.f;

    Svf() = default;
    Svf(float hz, float q) { set(hz, q); }
    void set(float hz, float q) {
        hz = std::clamp(hz, 10.f, kRate * 0.45f);
        const float g = std::tan(kPi * hz / kRate);
        k = 1.f / q;
        a1 = 1.f / (1.f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    void process(float x) {
        const float v3 = x - ic2;
        const float v1 = a1 * ic1 + a2 * v3;
        const float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.f * v1 - ic1;
        ic2 = 2.f * v2 - ic2;
        low = v2;
        band = v1;
        high = x - k * v1 - v2;
    }
    float lp(float x) { process(x); return low; }
    float bp(float x) { process(x); return band * k; }  // unity gain at the centre
    float hp(float x) { process(x); return high; }
};

struct OnePole {
    float a = 0.f, z = 0.f;
    OnePole() = default;
    explicit OnePole(float hz) { a = 1.f - std::exp(-kTwoPi * hz / kRate); }
    float lp(float x) { z += a * (x - z); return z; }
};

// Envelopes, t in seconds.
inline float expDecay(float t, float tau) { return t < 0.f ? 0.f : std::exp(-t / tau); }
inline float attackDecay(float t, float attack, float tau) {
    if (t < 0.f) return 0.f;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}
// Flat between the ramps, smooth ramps at both ends.
inline float gate(float t, float length, float attack, float release) {
    if (t < 0.f || t > length) return 0.f;
    float e = 1.f;
    if (t < attack) e = 0.5f - 0.5f * std::cos(kPi * t / attack);
    const float left = length - t;
    if (left < release) e *= 0.5f - 0.5f * std::cos(kPi * left / release);
    return e;
}
// A raised-cosine bump over [0, length].
inline float bell(float t, float length) {
    if (t <= 0.f || t >= length) return 0.f;
    const float s = std::sin(kPi * t / length);
    return s * s;
}

// The same envelopes as running values, one multiply a sample, for the long renders.
struct Decay {
    float v, m;
    explicit Decay(float tau, float start = 1.f) : v(start), m(std::exp(-1.f / (tau * kRate))) {}
    float tick() {
        const float r = v;
        v *= m;
        return r;
    }
};

struct AttackDecay {
    int attack, i = 0;
    Decay d;
    AttackDecay(float attackSeconds, float tau) : attack(std::max(1, samplesFor(attackSeconds))), d(tau) {}
    float tick() {
        if (i < attack) return static_cast<float>(i++) / attack;
        return d.tick();
    }
};

// One period of a band-limited wave, read by phase in [0, 1).
struct Wavetable {
    static constexpr int kSize = 2048;
    std::array<float, kSize + 1> v{};

    template <class Amp>
    static Wavetable additive(int harmonics, Amp amp) {
        Wavetable w;
        for (int i = 0; i <= kSize; ++i) {
            const float ph = kTwoPi * static_cast<float>(i) / kSize;
            float s = 0.f;
            for (int h = 1; h <= harmonics; ++h) s += amp(h) * std::sin(ph * h);
            w.v[i] = s;
        }
        float peak = 0.f;
        for (float x : w.v) peak = std::max(peak, std::fabs(x));
        for (float& x : w.v) x /= peak;
        return w;
    }
    float at(float phase) const {
        const float p = phase * kSize;
        const int i = static_cast<int>(p);
        const float f = p - i;
        return v[i] + (v[i + 1] - v[i]) * f;
    }
};

const Wavetable& sineTable();
const Wavetable& sawTable();     // bright, twelve harmonics
const Wavetable& squareTable();  // hollow, odd harmonics to the ninth

// Oscillator over a wavetable with a running phase.
struct Osc {
    const Wavetable* table;
    float phase = 0.f;
    explicit Osc(const Wavetable& t, float startPhase = 0.f) : table(&t), phase(startPhase) {}
    float tick(float hz) {
        const float s = table->at(phase);
        phase += hz * (1.f / kRate);
        if (phase >= 1.f) phase -= 1.f;  // frequencies stay far below the sample rate
        return s;
    }
};

inline float softClip(float x) { return std::tanh(x); }

inline void normalize(std::vector<float>& buf, float peak) {
    float m = 0.f;
    for (float x : buf) m = std::max(m, std::fabs(x));
    if (m <= 0.f) return;
    const float g = peak / m;
    for (float& x : buf) x *= g;
}

// Short cosine ramps at both ends, so a clip never starts or stops with a click.
inline void fadeEdges(std::vector<float>& buf, float inSeconds, float outSeconds) {
    const int n = static_cast<int>(buf.size());
    const int a = std::min(n, samplesFor(inSeconds));
    const int r = std::min(n, samplesFor(outSeconds));
    for (int i = 0; i < a; ++i) buf[i] *= 0.5f - 0.5f * std::cos(kPi * i / a);
    for (int i = 0; i < r; ++i) buf[n - 1 - i] *= 0.5f - 0.5f * std::cos(kPi * i / r);
}

// Adds src into dst at offset, wrapping round the end: how loops are rendered seamless.
inline void addWrapped(std::vector<float>& dst, int offset, const std::vector<float>& src, float gain) {
    const int n = static_cast<int>(dst.size());
    int j = ((offset % n) + n) % n;
    for (float s : src) {
        dst[j] += s * gain;
        if (++j == n) j = 0;
    }
}

}  // namespace bp::synth
