// Sounds of the players' bodies: jumping, winding up a kick, landing, blows and falls.
#include "engine/audio/clip_makers.h"
#include "engine/audio/synth_dsp.h"

namespace bp::synth {

// A springy hop: the pitch climbs fast, the shoes scuff the grass underneath.
Samples jump() {
    Rng rng(21);
    Samples out(samplesFor(0.22f));
    Osc tone(sineTable()), edge(squareTable());
    OnePole scuff(1500.f);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float f = 170.f * std::pow(520.f / 170.f, std::min(t / 0.13f, 1.f));
        const float env = attackDecay(t, 0.004f, 0.07f);
        out[i] = env * (tone.tick(f) + 0.18f * edge.tick(f)) + 0.5f * scuff.lp(rng.noise()) * 3.f * expDecay(t, 0.012f);
    }
    fadeEdges(out, 0.001f, 0.02f);
    normalize(out, 0.6f);
    return out;
}

// A leg cutting the air: a band of noise whose centre sweeps up and back down.
Samples swoosh() {
    Rng rng(22);
    const float length = 0.3f;
    Samples out(samplesFor(length));
    Svf high, low;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float u = std::pow(t / length, 0.7f);  // rises faster than it falls away
        const float shape = bell(u, 1.f);
        if (i % 16 == 0) {
            const float centre = 380.f * std::pow(6.5f, shape);
            high.set(centre, 1.3f);
            low.set(centre * 0.5f, 1.f);
        }
        const float n = rng.noise();
        out[i] = shape * (high.bp(n) + 0.6f * low.bp(n));
    }
    fadeEdges(out, 0.002f, 0.02f);
    normalize(out, 0.55f);
    return out;
}

// A body landing on turf: a soft low thud with a brush of grass.
Samples land() {
    Rng rng(23);
    Samples out(samplesFor(0.25f));
    Osc thud(sineTable());
    Svf body(350.f, 0.7f), grass(2500.f, 1.f);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float f = 50.f + 70.f * std::exp(-t / 0.025f);
        const float n = rng.noise();
        out[i] = attackDecay(t, 0.002f, 0.07f) * thud.tick(f) + 1.6f * body.lp(n) * expDecay(t, 0.02f) +
                 0.15f * grass.bp(n) * expDecay(t, 0.015f);
    }
    fadeEdges(out, 0.001f, 0.03f);
    normalize(out, 0.7f);
    return out;
}

namespace {

struct PunchShape {
    float thumpHz, dropHz, thumpTau;  // the low body of the blow
    float noiseCut, noiseTau;         // the meat of it
    float slap;                       // bright crack of a glove
    float secondHit;                  // seconds to a follow-up blow, 0 for none
    uint64_t seed;
};

constexpr PunchShape kPunches[] = {
    {95.f, 120.f, 0.06f, 1400.f, 0.03f, 0.35f, 0.f, 31},
    {70.f, 90.f, 0.09f, 700.f, 0.045f, 0.1f, 0.f, 32},
    {120.f, 150.f, 0.045f, 2600.f, 0.02f, 0.8f, 0.f, 33},
    {85.f, 110.f, 0.05f, 1100.f, 0.025f, 0.3f, 0.055f, 34},
};

void addHit(Samples& out, float start, float gain, const PunchShape& p, Rng& rng) {
    Osc thump(sineTable());
    Svf meat(p.noiseCut, 0.8f), slap(3200.f, 1.2f);
    for (size_t i = samplesFor(start); i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate - start;
        const float n = rng.noise();
        const float f = p.thumpHz + p.dropHz * std::exp(-t / 0.01f);
        out[i] += gain * (attackDecay(t, 0.001f, p.thumpTau) * thump.tick(f) + 1.2f * meat.lp(n) * expDecay(t, p.noiseTau) +
                          p.slap * slap.bp(n) * 2.f * expDecay(t, 0.006f));
    }
}

}  // namespace

Samples punch(int variant) {
    const PunchShape& p = kPunches[variant];
    Rng rng(p.seed);
    Samples out(samplesFor(0.35f));
    addHit(out, 0.f, 1.f, p, rng);
    if (p.secondHit > 0.f) addHit(out, p.secondHit, 0.7f, p, rng);
    for (float& x : out) x = softClip(1.6f * x);
    fadeEdges(out, 0.0005f, 0.04f);
    normalize(out, 0.8f);
    return out;
}

// A heavy blow to the head, then the cartoon tone of a player seeing stars on the way down.
Samples knockDown() {
    Rng rng(35);
    Samples out(samplesFor(0.9f));
    Osc thump(sineTable()), dizzy(squareTable());
    Svf crunch(1800.f, 0.8f), crackle(4000.f, 1.f), soften(1800.f, 0.7f);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float n = rng.noise();
        float x = attackDecay(t, 0.002f, 0.2f) * thump.tick(45.f + 100.f * std::exp(-t / 0.03f)) +
                  crunch.lp(n) * 2.f * expDecay(t, 0.06f) + 0.8f * crackle.bp(n) * expDecay(t, 0.01f);
        const float td = t - 0.1f;
        if (td >= 0.f) {
            const float f = 700.f * std::pow(0.25f, td / 0.7f) * (1.f + 0.03f * std::sin(kTwoPi * 9.f * td));
            x += 0.25f * gate(td, 0.7f, 0.02f, 0.25f) * soften.lp(dizzy.tick(f));
        }
        out[i] = softClip(1.5f * x);
    }
    fadeEdges(out, 0.0005f, 0.05f);
    normalize(out, 0.85f);
    return out;
}

}  // namespace bp::synth
