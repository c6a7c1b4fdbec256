// The stands: a murmuring bed that loops, and the roar that goes up for a goal.
#include "engine/audio/clip_makers.h"
#include "engine/audio/synth_dsp.h"

namespace bp::synth {
namespace {

struct Vowel {
    float f1, f2;
};
constexpr Vowel kVowels[] = {{730.f, 1090.f}, {270.f, 2290.f}, {530.f, 1840.f}, {570.f, 840.f}, {300.f, 870.f}};

// One distant spectator chatting: a buzzy voice through two formants that glide from vowel to
// vowel, syllable by syllable, with pauses between phrases. A dozen of these is a crowd.
void addTalker(Samples& out, float gain, Rng& rng) {
    Osc voice(sawTable(), rng.unit()), melody(sineTable(), rng.unit());
    Svf f1, f2;
    const float pitch = rng.range(105.f, 260.f);
    Vowel at = kVowels[rng.below(5)], target = at;
    float syllableLeft = 0.f, syllableLength = 1.f, pause = rng.range(0.f, 1.f);
    for (size_t i = 0; i < out.size(); ++i) {
        const float dt = 1.f / kRate;
        float env = 0.f;
        if (pause > 0.f) {
            pause -= dt;
        } else {
            if (syllableLeft <= 0.f) {
                syllableLength = syllableLeft = rng.range(0.12f, 0.3f);
                target = kVowels[rng.below(5)];
                if (rng.unit() < 0.12f) pause = rng.range(0.2f, 0.9f);
            }
            syllableLeft -= dt;
            const float s = sineTable().at(0.5f * (syllableLength - syllableLeft) / syllableLength);
            env = s * s;
        }
        if (i % 64 == 0) {
            at.f1 += (target.f1 - at.f1) * 0.15f;
            at.f2 += (target.f2 - at.f2) * 0.15f;
            f1.set(at.f1, 6.f);
            f2.set(at.f2, 7.f);
        }
        const float intonation = 1.f + 0.06f * melody.tick(0.7f);
        const float v = voice.tick(pitch * intonation);
        out[i] += gain * env * (f1.bp(v) + 0.6f * f2.bp(v));
    }
}

// Folds the rendered tail back over the head with an equal-power crossfade: the last sample
// of the loop is then followed by the sample that was rendered right after it.
Samples closeLoop(const Samples& raw, int loopLength) {
    const int overlap = static_cast<int>(raw.size()) - loopLength;
    Samples out(raw.begin(), raw.begin() + loopLength);
    for (int i = 0; i < overlap; ++i) {
        const float u = static_cast<float>(i) / overlap;
        out[i] = raw[i] * std::sin(0.5f * kPi * u) + raw[loopLength + i] * std::cos(0.5f * kPi * u);
    }
    return out;
}

}  // namespace

Samples crowdLoop() {
    Rng rng(71);
    const int loop = samplesFor(8.f);
    Samples raw(loop + samplesFor(0.5f));
    Svf mid(700.f, 0.6f), upper(1800.f, 1.2f), rumble(250.f, 0.7f), far(3000.f, 0.6f);
    Osc slow(sineTable()), slower(sineTable(), 0.16f);
    for (size_t i = 0; i < raw.size(); ++i) {
        const float swell = 0.85f + 0.1f * slow.tick(0.13f) + 0.05f * slower.tick(0.29f);
        const float n = rng.noise();
        raw[i] = 0.6f * swell * far.lp(mid.bp(n) + 0.4f * upper.bp(n) + 0.8f * rumble.lp(n));
    }
    Samples voices(raw.size());
    for (int k = 0; k < 14; ++k) addTalker(voices, 1.f, rng);
    OnePole distance(2500.f);
    for (size_t i = 0; i < raw.size(); ++i) raw[i] += distance.lp(voices[i]);
    Samples out = closeLoop(raw, loop);
    normalize(out, 0.5f);  // a bed under the game, not a sound of its own
    return out;
}

// A goal: the roar swells in a third of a second, rising "woo"s, a couple of whistles, then
// applause as it dies away.
Samples crowdCheer() {
    Rng rng(72);
    const float length = 3.6f;
    Samples out(samplesFor(length));
    Svf a(600.f, 0.8f), b(1300.f, 1.f), c(2600.f, 1.5f);
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float rise = t < 0.35f ? 0.15f + 0.85f * bell(t, 0.7f) : 1.f;
        const float env = t < 1.f ? rise : std::exp(-(t - 1.f) / 0.9f);
        const float n = rng.noise();
        out[i] = env * (a.bp(n) + 0.8f * b.bp(n) + 0.4f * c.bp(n));
    }
    for (int k = 0; k < 18; ++k) {
        Osc voice(sawTable(), rng.unit());
        Svf f1, f2;
        const float onset = rng.range(0.f, 0.5f), dur = rng.range(0.8f, 2.2f);
        const float p0 = rng.range(180.f, 420.f), climb = rng.range(1.15f, 1.4f), vibHz = rng.range(5.f, 6.5f);
        for (size_t i = samplesFor(onset); i < std::min(out.size(), static_cast<size_t>(samplesFor(onset + dur))); ++i) {
            const float t = static_cast<float>(i) / kRate - onset;
            const float u = t / dur;
            if ((i & 63) == 0) {  // "oo" opening to "ah"
                f1.set(300.f + 430.f * u, 5.f);
                f2.set(870.f + 220.f * u, 6.f);
            }
            const float f = p0 * (1.f + (climb - 1.f) * std::min(1.f, u * 2.f)) * (1.f + 0.02f * std::sin(kTwoPi * vibHz * t));
            const float v = voice.tick(f);
            out[i] += 0.35f * gate(t, dur, 0.15f, 0.5f) * (f1.bp(v) + 0.5f * f2.bp(v));
        }
    }
    for (int k = 0; k < 3; ++k) {
        const float onset = rng.range(0.2f, 1.2f), dur = 0.55f;
        Osc osc(sineTable());
        for (size_t i = samplesFor(onset); i < std::min(out.size(), static_cast<size_t>(samplesFor(onset + dur))); ++i) {
            const float u = (static_cast<float>(i) / kRate - onset) / dur;
            const float f = u < 0.45f ? 1800.f + 1000.f * (u / 0.45f) : 2800.f - 900.f * ((u - 0.45f) / 0.55f);
            out[i] += 0.12f * gate(u * dur, dur, 0.05f, 0.2f) * osc.tick(f);
        }
    }
    Svf clapTone(1400.f, 1.5f);
    float clapEnv = 0.f;
    const float clapDecay = std::exp(-1.f / (0.008f * kRate));
    for (size_t i = samplesFor(0.6f); i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float rate = 60.f * std::exp(-(t - 0.6f) / 1.5f);
        clapEnv *= clapDecay;
        if (rng.unit() < rate / kRate) clapEnv += rng.range(0.5f, 1.f);
        out[i] += 2.f * clapTone.bp(rng.noise()) * clapEnv;
    }
    fadeEdges(out, 0.005f, 0.3f);
    normalize(out, 0.85f);
    return out;
}

}  // namespace bp::synth
