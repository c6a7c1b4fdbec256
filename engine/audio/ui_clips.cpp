// Menu and reward sounds: pops, clicks and coins.
#include "engine/audio/clip_makers.h"
#include "engine/audio/synth_dsp.h"

namespace bp::synth {
namespace {

// A bubble popping: a sine whose pitch shoots up as it dies.
void addPop(Samples& out, float start, float fromHz, float toHz, float sweep, float tau) {
    Osc osc(sineTable());
    for (size_t i = samplesFor(start); i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate - start;
        const float f = fromHz * std::pow(toHz / fromHz, std::min(t / sweep, 1.f));
        out[i] += attackDecay(t, 0.001f, tau) * osc.tick(f);
    }
}

void addPing(Samples& out, float start, float hz, float gain, float tau) {
    Osc osc(sineTable());
    AttackDecay env(0.002f, tau);
    const size_t end = std::min(out.size(), static_cast<size_t>(samplesFor(start + tau * 8.f)));
    for (size_t i = samplesFor(start); i < end; ++i) out[i] += gain * env.tick() * osc.tick(hz);
}

void addTick(Samples& out, float start, float hz, Rng& rng) {
    Osc osc(sineTable()), body(sineTable());
    Svf air(4000.f, 0.7f);
    for (size_t i = samplesFor(start); i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate - start;
        out[i] += attackDecay(t, 0.0003f, 0.006f) * osc.tick(hz) + 0.5f * air.hp(rng.noise()) * expDecay(t, 0.0015f) +
                  0.4f * body.tick(420.f) * attackDecay(t, 0.0005f, 0.01f);
    }
}

// A coin: a small disc rings at high, widely spaced partials that die quickly.
void addCoin(Samples& out, float start, float hz, float gain, Rng& rng) {
    struct P {
        float ratio, amp, tau;
    };
    constexpr P kParts[] = {{1.f, 1.f, 0.18f}, {2.41f, 0.7f, 0.12f}, {3.93f, 0.45f, 0.08f}, {5.62f, 0.3f, 0.05f}};
    Svf tick(6000.f, 0.8f);
    for (const P& p : kParts) {
        Osc osc(sineTable(), rng.unit());
        AttackDecay env(0.0005f, p.tau);
        const size_t end = std::min(out.size(), static_cast<size_t>(samplesFor(start + p.tau * 7.f)));
        for (size_t i = samplesFor(start); i < end; ++i) out[i] += gain * p.amp * env.tick() * osc.tick(hz * p.ratio);
    }
    for (size_t i = samplesFor(start); i < std::min(out.size(), static_cast<size_t>(samplesFor(start + 0.02f))); ++i) {
        const float t = static_cast<float>(i) / kRate - start;
        out[i] += gain * 0.6f * tick.bp(rng.noise()) * expDecay(t, 0.002f);
    }
}

// A glockenspiel bar.
void addBell(Samples& out, float start, float hz, float gain) {
    addPing(out, start, hz, gain, 0.5f);
    addPing(out, start, hz * 2.76f, gain * 0.25f, 0.2f);
    addPing(out, start, hz * 5.4f, gain * 0.1f, 0.08f);
}

}  // namespace

// A power-up appearing: one pop and a sparkle. Played three at once, so it stays modest.
Samples popSpawn() {
    Samples out(samplesFor(0.3f));
    addPop(out, 0.f, 260.f, 1500.f, 0.035f, 0.035f);
    addPing(out, 0.04f, 2093.f, 0.3f, 0.06f);
    addPing(out, 0.07f, 3136.f, 0.25f, 0.05f);
    fadeEdges(out, 0.0005f, 0.03f);
    normalize(out, 0.5f);
    return out;
}

// A power-up taken: a quick pop and a bright rising A-E.
Samples popTake() {
    Samples out(samplesFor(0.45f));
    addPop(out, 0.f, 320.f, 1200.f, 0.025f, 0.025f);
    addBell(out, 0.03f, 880.f, 0.6f);
    addBell(out, 0.11f, 1318.5f, 0.7f);
    fadeEdges(out, 0.0005f, 0.05f);
    normalize(out, 0.5f);
    return out;
}

Samples click() {
    Rng rng(61);
    Samples out(samplesFor(0.06f));
    addTick(out, 0.f, 1900.f, rng);
    fadeEdges(out, 0.0002f, 0.01f);
    normalize(out, 0.6f);
    return out;
}

// Three rising ticks; played three at once when an online match starts.
Samples multiClick() {
    Rng rng(62);
    Samples out(samplesFor(0.18f));
    addTick(out, 0.f, 1500.f, rng);
    addTick(out, 0.05f, 1900.f, rng);
    addTick(out, 0.1f, 2400.f, rng);
    fadeEdges(out, 0.0002f, 0.02f);
    normalize(out, 0.45f);
    return out;
}

// Two coins chinking together. Spending plays it nine times at once, so it is kept quiet and
// the stack reads as a handful of gold rather than as distortion.
Samples coinSpend() {
    Rng rng(63);
    Samples out(samplesFor(0.55f));
    addCoin(out, 0.f, 2200.f, 1.f, rng);
    addCoin(out, 0.075f, 2650.f, 0.7f, rng);
    fadeEdges(out, 0.0003f, 0.05f);
    normalize(out, 0.16f);
    return out;
}

// Gold paid out: a C major arpeggio on bells with a shower of coins over it.
Samples coinBigWin() {
    Rng rng(64);
    Samples out(samplesFor(1.7f));
    constexpr float kArp[] = {1046.5f, 1318.5f, 1568.f, 2093.f};
    for (int i = 0; i < 4; ++i) addBell(out, 0.07f * i, kArp[i], 0.5f);
    constexpr float kCoins[] = {2200.f, 2470.f, 2640.f, 2960.f, 3300.f};
    for (int i = 0; i < 16; ++i) {
        const float t = rng.range(0.05f, 1.0f);
        addCoin(out, t, kCoins[rng.below(5)], 0.5f * (1.f - 0.6f * t), rng);
    }
    fadeEdges(out, 0.0005f, 0.2f);
    normalize(out, 0.8f);
    return out;
}

}  // namespace bp::synth
