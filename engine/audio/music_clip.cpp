// The menu and match music: eight bars of a bright band at 128 beats a minute (15 s). Every
// note is rendered into a ring the length of the loop, so tails that run past the last bar
// sound over the first one and the loop has no seam.
#include "engine/audio/clip_makers.h"
#include "engine/audio/synth_dsp.h"

namespace bp::synth {
namespace {

constexpr float kBeat = 60.f / 128.f;
constexpr float kEighth = kBeat / 2.f;
constexpr float kBar = 4.f * kBeat;
constexpr int kBars = 8;

float t(int i) { return static_cast<float>(i) / kRate; }

// A sine falling from 48 + 110 = 158 Hz towards 48, about 88 Hz after 0.03 s, makes the thump; a
// very short burst of low-passed noise adds the click.
Samples kickDrum() {
    Rng rng(81);
    Samples s(samplesFor(0.4f));
    Osc osc(sineTable());
    Svf click(3000.f, 0.7f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float x = t(static_cast<int>(i));
        s[i] = attackDecay(x, 0.002f, 0.16f) * osc.tick(48.f + 110.f * std::exp(-x / 0.03f)) +
               0.3f * click.lp(rng.noise()) * attackDecay(x, 0.0005f, 0.003f);
    }
    fadeEdges(s, 0.0005f, 0.03f);
    return s;
}

Samples snare() {
    Rng rng(82);
    Samples s(samplesFor(0.3f));
    Osc body(sineTable());
    Svf rattle(3500.f, 0.7f), air(6000.f, 0.7f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float x = t(static_cast<int>(i));
        const float n = rng.noise();
        s[i] = 0.5f * body.tick(190.f) * expDecay(x, 0.05f) + 1.5f * rattle.bp(n) * expDecay(x, 0.09f) +
               0.5f * air.hp(n) * expDecay(x, 0.05f);
    }
    fadeEdges(s, 0.0005f, 0.03f);
    return s;
}

// The length follows tau: a closed hat gets 0.025 * 6 = 0.15 s, the crash 0.8 * 6 = 4.8 s, which
// is more than two bars.
Samples cymbal(uint64_t seed, float tau, float hpHz) {
    Rng rng(seed);
    Samples s(samplesFor(tau * 6.f));
    Svf hiss(hpHz, 0.7f), shimmer(8000.f, 1.f);
    Decay env(tau);
    for (size_t i = 0; i < s.size(); ++i) {
        const float n = rng.noise();
        s[i] = (hiss.hp(n) + 0.5f * shimmer.bp(n)) * env.tick();
    }
    fadeEdges(s, 0.0005f, 0.02f);
    return s;
}

Samples bass(float midi, float dur) {
    const float f = midiHz(midi);
    // The gate below closes at dur + 0.03, 10 ms before the buffer ends, so this note needs no
    // fadeEdges().
    Samples s(samplesFor(dur + 0.04f));
    Osc saw(sawTable()), sub(sineTable());
    Svf lp;
    Decay sweep(0.06f), punch(0.15f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float x = t(static_cast<int>(i));
        // Ticked on each sample although the filter reads it on one in sixteen; inside the if, the
        // sweep would run sixteen times too slowly.
        const float sw = sweep.tick();
        if (i % 16 == 0) lp.set(250.f + 1500.f * sw, 1.4f);
        const float env = gate(x, dur + 0.03f, 0.004f, 0.03f) * (0.7f + 0.3f * punch.tick());
        s[i] = env * (lp.lp(saw.tick(f)) + 0.5f * sub.tick(f));
    }
    return s;
}

Samples pluck(float midi) {
    const float f = midiHz(midi);
    Samples s(samplesFor(0.45f));
    Osc a(sawTable()), b(sawTable(), 0.5f);
    Svf lp;
    Decay sweep(0.05f);
    AttackDecay env(0.002f, 0.11f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float sw = sweep.tick();
        if (i % 16 == 0) lp.set(600.f + 3000.f * sw, 0.9f);
        // Saws tuned 0.3% to either side of the note beat against each other 0.006 * f times a
        // second, about 1.6 at 261.6 Hz, which thickens the tone.
        s[i] = env.tick() * lp.lp(a.tick(f * 0.997f) + b.tick(f * 1.003f));
    }
    fadeEdges(s, 0.f, 0.03f);
    return s;
}

// The sound outlasts dur by a quarter of a second, so one bar's chord is still fading while the
// next one swells in.
Samples pad(float midi, float dur) {
    const float f = midiHz(midi);
    Samples s(samplesFor(dur + 0.3f));
    Osc a(sawTable(), 0.1f), b(sawTable(), 0.6f);
    Svf lp(1100.f, 0.7f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float x = t(static_cast<int>(i));
        s[i] = gate(x, dur + 0.25f, 0.15f, 0.3f) * lp.lp(a.tick(f * 0.995f) + b.tick(f * 1.005f));
    }
    return s;
}

Samples lead(float midi, float dur, float cutoff) {
    const float f = midiHz(midi);
    Samples s(samplesFor(dur + 0.08f));
    Osc sq(squareTable()), saw(sawTable(), 0.3f), vibrato(sineTable());
    Svf lp(cutoff, 0.8f);
    Decay bite(0.1f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float x = t(static_cast<int>(i));
        // Vibrato is absent for the first 0.12 s and reaches its full 0.4% at 0.22 s, so short
        // notes stay nearly straight and held ones start to waver.
        const float vibDepth = 0.004f * std::clamp((x - 0.12f) / 0.1f, 0.f, 1.f);
        const float fv = f * (1.f + vibDepth * vibrato.tick(5.5f));
        const float env = gate(x, dur + 0.06f, 0.008f, 0.06f) * (0.85f + 0.15f * bite.tick());
        s[i] = env * lp.lp(sq.tick(fv) + 0.3f * saw.tick(fv * 1.0035f));
    }
    return s;
}

// The upper partials are not whole multiples of the pitch and die away sooner than the
// fundamental, which gives a struck-metal ring that soon turns pure.
Samples glock(float midi) {
    const float f = midiHz(midi);
    Samples s(samplesFor(1.f));
    Osc a(sineTable()), b(sineTable()), c(sineTable());
    AttackDecay ea(0.001f, 0.45f), eb(0.001f, 0.2f), ec(0.001f, 0.08f);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = ea.tick() * a.tick(f) + 0.25f * eb.tick() * b.tick(f * 2.76f) + 0.1f * ec.tick() * c.tick(f * 5.4f);
    fadeEdges(s, 0.f, 0.05f);
    return s;
}

// Start and length are counted in eighths, the start from the top of the loop and not from the
// bar.
struct Note {
    int eighth, length, midi;
};

// I - V - vi - IV, then I - V - IV - V to turn round into the top again.
constexpr int kRoots[kBars] = {36, 43, 45, 41, 36, 43, 41, 43};
// Indexed by bar alongside kRoots, so the two must change together. The notes are ordered to keep
// the hand still: C to G moves 60, 64, 67 to 59, 62, 67, at most two semitones a voice.
constexpr int kChords[kBars][3] = {{60, 64, 67}, {59, 62, 67}, {57, 60, 64}, {57, 60, 65},
                                   {60, 64, 67}, {59, 62, 67}, {57, 60, 65}, {59, 62, 67}};

// Starts run from 0 to 63, eight to a bar. {36, 2, 84} falls halfway through bar 5, at 36 *
// 0.234375 = 8.4375 s. A gap is a rest, as at eighth 15, after the three-eighth note that starts
// at 12.
constexpr Note kMelody[] = {
    // bar 1, C
    {0, 2, 76}, {2, 1, 79}, {3, 1, 76}, {4, 2, 72}, {6, 1, 74}, {7, 1, 76},
    // bar 2, G
    {8, 2, 74}, {10, 1, 71}, {11, 1, 74}, {12, 3, 79},
    // bar 3, Am
    {16, 2, 72}, {18, 1, 76}, {19, 1, 72}, {20, 2, 69}, {22, 1, 71}, {23, 1, 72},
    // bar 4, F
    {24, 2, 77}, {26, 1, 76}, {27, 1, 74}, {28, 2, 72}, {30, 2, 69},
    // bar 5, C
    {32, 1, 76}, {33, 1, 76}, {34, 1, 79}, {35, 1, 76}, {36, 2, 84}, {38, 2, 79},
    // bar 6, G
    {40, 2, 83}, {42, 1, 81}, {43, 1, 79}, {44, 2, 74}, {46, 2, 79},
    // bar 7, F
    {48, 1, 81}, {49, 1, 79}, {50, 1, 77}, {51, 1, 76}, {52, 2, 77}, {54, 2, 81},
    // bar 8, G
    {56, 2, 79}, {58, 1, 77}, {59, 1, 76}, {60, 2, 74}, {62, 1, 71}, {63, 1, 74},
};

}  // namespace

// Drum hits are rendered once and reused, while pitched notes are rendered afresh for each use.
// Everything is summed into one buffer before the clipping and levelling at the end.
Samples musicLoop() {
    Samples mix(samplesFor(kBar * kBars));
    // A start may lie past the end: the echo of the note at eighth 63 lands on 66, or 15.47 s, and
    // wraps to 0.47 s.
    auto add = [&](float at, const Samples& s, float gain) { addWrapped(mix, samplesFor(at), s, gain); };

    const Samples kick = kickDrum(), snr = snare();
    const Samples closedHat = cymbal(83, 0.025f, 7000.f), openHat = cymbal(84, 0.16f, 6500.f);
    const Samples crash = cymbal(85, 0.8f, 5000.f);

    for (int bar = 0; bar < kBars; ++bar) {
        const float b0 = bar * kBar;
        const bool turnaround = bar == 3 || bar == 7;
        for (int e = 0; e < 8; ++e) {
            const float at = b0 + e * kEighth;
            if (e == 0 || e == 4 || (turnaround && e == 7)) add(at, kick, 0.9f);
            // The last bar leaves out its second backbeat because the snare run below starts on
            // that same eighth.
            if (e == 2 || (e == 6 && bar != 7)) add(at, snr, 0.5f);
            if (bar == 3 && e == 7) add(at, openHat, 0.22f);
            else add(at, closedHat, (e % 2) ? 0.25f : 0.15f);
            // Octave-bouncing bass, a fifth before the last eighth.
            const int root = kRoots[bar];
            // Eighth 6 is tested first, since it is even and would otherwise get the plain root.
            // Over root 36 the bar goes 36, 48, 36, 48, 36, 48, 43, 48.
            const int note = e == 6 ? root + 7 : (e % 2 ? root + 12 : root);
            add(at, bass(static_cast<float>(note), kEighth * 0.9f), 0.35f);
            // Off-beat chord stabs.
            if (e % 2)
                for (int n : kChords[bar]) add(at, pluck(static_cast<float>(n)), 0.12f);
        }
        // Hits come half an eighth apart from eighth 6 on, with gains climbing 0.35, 0.47, 0.59,
        // 0.71.
        if (bar == 7)  // a snare run into the top
            for (int k = 0; k < 4; ++k) add(b0 + 3.f * kBeat + k * kEighth * 0.5f, snr, 0.35f + 0.12f * k);
        if (bar == 0 || bar == 4) add(b0, crash, 0.2f);
        for (int n : kChords[bar]) add(b0, pad(static_cast<float>(n), kBar), 0.05f);
        if (bar >= 4) {
            // Picks low, high, middle, high from the chord, on the off-beats and two octaves up:
            // 84, 91, 88, 91 in bar 5.
            constexpr int kOrder[4] = {0, 2, 1, 2};
            for (int q = 0; q < 4; ++q) add(b0 + (2 * q + 1) * kEighth, glock(kChords[bar][kOrder[q]] + 24.f), 0.14f);
        }
    }
    for (const Note& n : kMelody) {
        const float at = n.eighth * kEighth, dur = n.length * kEighth * 0.92f;
        add(at, lead(static_cast<float>(n.midi), dur, 3500.f), 0.28f);
        add(at + 3.f * kEighth, lead(static_cast<float>(n.midi), dur, 1600.f), 0.07f);  // echo
    }

    // Clipping reshapes the peaks, so normalize() has to come after it for the final level to
    // hold.
    for (float& x : mix) x = softClip(1.2f * x);
    normalize(mix, 0.6f);  // sits under the effects at equal volume
    return mix;
}

}  // namespace bp::synth
