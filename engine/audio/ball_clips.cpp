// Sounds of the ball: the kick, bounces, the goal frame, the net and the hoop.
#include "engine/audio/clip_makers.h"
#include "engine/audio/synth_dsp.h"

namespace bp::synth {
namespace {

struct Partial {
    float ratio, amp, tau;
};

// A struck piece of metal: inharmonic partials, each paired with a slightly detuned twin so
// the ring beats the way a real tube does.
void addRing(Samples& out, float f0, std::initializer_list<Partial> partials) {
    for (const Partial& p : partials) {
        Osc a(sineTable()), b(sineTable(), 0.25f);
        const int n = std::min(static_cast<int>(out.size()), samplesFor(p.tau * 7.f));
        for (int i = 0; i < n; ++i) {
            const float t = static_cast<float>(i) / kRate;
            const float env = p.amp * attackDecay(t, 0.0005f, p.tau);
            out[i] += env * (a.tick(f0 * p.ratio) + 0.5f * b.tick(f0 * p.ratio * 1.004f));
        }
    }
}

}  // namespace

// A leather ball struck hard: a deep punch, a smack, and the ball's own short ring.
Samples kick() {
    Rng rng(41);
    Samples out(samplesFor(0.3f));
    Osc thump(sineTable()), ring(sineTable());
    Svf leather(1100.f, 1.f), crack(3000.f, 0.8f);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float n = rng.noise();
        const float x = attackDecay(t, 0.0015f, 0.085f) * thump.tick(58.f + 170.f * std::exp(-t / 0.012f)) +
                        1.8f * leather.bp(n) * expDecay(t, 0.022f) + 1.8f * crack.bp(n) * expDecay(t, 0.005f) +
                        0.25f * ring.tick(420.f) * expDecay(t, 0.04f);
        out[i] = softClip(1.7f * x);
    }
    fadeEdges(out, 0.0005f, 0.04f);
    normalize(out, 0.9f);
    return out;
}

// A hollow, inflated ball bouncing: a short "pok" at the ball's pitch over a low thump.
Samples ballBounce(int variant) {
    constexpr float kPitch[] = {310.f, 360.f, 265.f};
    const float f0 = kPitch[variant];
    Rng rng(42 + static_cast<uint64_t>(variant));
    Samples out(samplesFor(0.3f));
    Osc pok(sineTable()), over(sineTable()), thump(sineTable());
    Svf tick(5000.f, 0.7f);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float bend = 1.f + 0.08f * std::exp(-t / 0.01f);
        out[i] = attackDecay(t, 0.001f, 0.05f) * pok.tick(f0 * bend) + 0.4f * over.tick(f0 * 2.3f) * expDecay(t, 0.025f) +
                 0.8f * thump.tick(90.f) * attackDecay(t, 0.001f, 0.035f) + 0.3f * tick.hp(rng.noise()) * expDecay(t, 0.003f);
    }
    fadeEdges(out, 0.0005f, 0.03f);
    normalize(out, 0.75f);
    return out;
}

// The ball dropping on grass: duller than a bounce on a hard floor, with blades rustling.
Samples groundBounce() {
    Rng rng(45);
    Samples out(samplesFor(0.3f));
    Osc thump(sineTable()), pok(sineTable());
    Svf grass(3500.f, 0.9f);
    OnePole grain(60.f);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float rustle = std::min(1.5f, std::fabs(grain.lp(rng.noise())) * 40.f);
        out[i] = attackDecay(t, 0.002f, 0.05f) * thump.tick(70.f + 50.f * std::exp(-t / 0.02f)) +
                 0.3f * pok.tick(230.f) * attackDecay(t, 0.001f, 0.03f) +
                 0.25f * rustle * grass.bp(rng.noise()) * expDecay(t, 0.03f);
    }
    fadeEdges(out, 0.0005f, 0.04f);
    normalize(out, 0.65f);
    return out;
}

// The ball against the goal frame: a metallic clang that rings on.
Samples crossbar(int variant) {
    const float f0 = variant == 0 ? 440.f : 372.f;
    Rng rng(46 + static_cast<uint64_t>(variant));
    Samples out(samplesFor(1.8f));
    addRing(out, f0, {{1.f, 1.f, 1.1f}, {2.756f, 0.75f, 0.6f}, {5.404f, 0.5f, 0.35f}, {8.933f, 0.3f, 0.2f}});
    Svf strike(3000.f, 1.f);
    Osc thud(sineTable());
    for (size_t i = 0; i < static_cast<size_t>(samplesFor(0.1f)); ++i) {
        const float t = static_cast<float>(i) / kRate;
        out[i] += 2.f * strike.bp(rng.noise()) * expDecay(t, 0.004f) + 0.6f * thud.tick(130.f) * expDecay(t, 0.03f);
    }
    fadeEdges(out, 0.0005f, 0.3f);
    normalize(out, 0.85f);
    return out;
}

// The ball dropping into the net: a rustling swish and the soft give of the mesh.
Samples net() {
    Rng rng(48);
    const float length = 0.8f;
    Samples out(samplesFor(length));
    Svf swish(4000.f, 0.8f), give(400.f, 0.7f);
    OnePole grain(40.f);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float env = t < 0.03f ? t / 0.03f : std::exp(-(t - 0.03f) / 0.22f);
        const float rustle = 0.6f + std::min(1.2f, std::fabs(grain.lp(rng.noise())) * 50.f);
        const float n = rng.noise();
        out[i] = env * rustle * swish.bp(n) + 0.8f * give.lp(n) * 3.f * bell(t, 0.35f);
    }
    fadeEdges(out, 0.001f, 0.1f);
    normalize(out, 0.7f);
    return out;
}

// A ball off a hoop's rim: a short, higher ring than the goal frame's.
Samples rimHit() {
    Rng rng(49);
    Samples out(samplesFor(0.8f));
    addRing(out, 610.f, {{1.f, 1.f, 0.35f}, {2.32f, 0.6f, 0.2f}, {4.25f, 0.4f, 0.12f}, {6.63f, 0.2f, 0.08f}});
    Osc thud(sineTable());
    Svf strike(2500.f, 1.f);
    for (size_t i = 0; i < static_cast<size_t>(samplesFor(0.12f)); ++i) {
        const float t = static_cast<float>(i) / kRate;
        out[i] += 0.7f * thud.tick(150.f) * expDecay(t, 0.035f) + 1.5f * strike.bp(rng.noise()) * expDecay(t, 0.004f);
    }
    fadeEdges(out, 0.0005f, 0.15f);
    normalize(out, 0.8f);
    return out;
}

}  // namespace bp::synth
