// Referee whistles and the stadium horn.
#include "engine/audio/clip_makers.h"
#include "engine/audio/synth_dsp.h"

namespace bp::synth {
namespace {

// One blast of a pea whistle: the pea rattling in the chamber wobbles pitch and loudness
// together at a few tens of hertz, which is what makes it read as a referee and not a flute.
void addBlast(Samples& out, float start, float length, float f0, float trillHz, float trillDepth, Rng& rng) {
    const int s0 = samplesFor(start);
    const int n = std::min(samplesFor(length), static_cast<int>(out.size()) - s0);
    Svf breath(f0 * 1.02f, 5.f);
    OnePole wander(6.f);
    float phase = 0.f, trillPhase = rng.unit();
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float env = gate(t, length, 0.012f, 0.05f);
        const float rate = trillHz * (1.f + 0.25f * wander.lp(rng.noise()) * 8.f);
        trillPhase += rate / kRate;
        const float trill = std::sin(kTwoPi * trillPhase);
        const float onset = 1.f - 0.07f * std::exp(-t / 0.025f);
        const float f = f0 * onset * (1.f + trillDepth * trill);
        phase += f / kRate;
        phase -= std::floor(phase);
        const float p = kTwoPi * phase;
        const float tone = std::sin(p) + 0.16f * std::sin(2.f * p) + 0.05f * std::sin(3.f * p);
        const float am = 0.72f + 0.28f * trill;
        out[s0 + i] += env * (tone * am + 0.9f * breath.bp(rng.noise()));
    }
}

}  // namespace

Samples whistleShort() {
    Rng rng(11);
    Samples out(samplesFor(0.5f));
    addBlast(out, 0.f, 0.42f, 2950.f, 27.f, 0.03f, rng);
    normalize(out, 0.8f);
    return out;
}

// Two short blasts and a long one: the end of the match.
Samples whistleFinal() {
    Rng rng(12);
    Samples out(samplesFor(2.35f));
    addBlast(out, 0.f, 0.26f, 2950.f, 30.f, 0.035f, rng);
    addBlast(out, 0.42f, 0.26f, 2950.f, 30.f, 0.035f, rng);
    addBlast(out, 0.86f, 1.4f, 2900.f, 34.f, 0.05f, rng);
    normalize(out, 0.8f);
    return out;
}

// A compressed-air horn: two reedy tones a third apart, bending up into pitch.
Samples matchOverHorn() {
    const float length = 1.15f;
    Samples out(samplesFor(length + 0.05f));
    Osc a(sawTable()), b(sawTable(), 0.37f);
    Svf tone(2400.f, 0.9f), honk(950.f, 2.f);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float bend = 1.f - 0.14f * std::exp(-t / 0.05f);
        const float vib = 1.f + 0.004f * std::sin(kTwoPi * 5.5f * t);
        const float raw = a.tick(311.f * bend * vib) + 0.8f * b.tick(392.f * bend * vib);
        tone.process(raw);
        honk.process(raw);
        out[i] = softClip(1.3f * (tone.low + 0.8f * honk.band)) * gate(t, length, 0.03f, 0.12f);
    }
    normalize(out, 0.8f);
    return out;
}

}  // namespace bp::synth
