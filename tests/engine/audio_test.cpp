// The game's sounds and the two backends: the mixer that feeds the audio device and the silent
// recorder of headless runs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <vector>

#include "engine/audio/clip_synth.h"
#include "engine/audio/mixer.h"
#include "engine/audio/peak_limiter.h"
#include "engine/audio/recording_backend.h"

namespace bp {
namespace {

// A sine that starts at zero and fades out in a straight line over its length. Its values keep
// changing, so reading the clip at a wrong offset shows in the comparisons.
AudioClip ramp(std::string name, int length, float scale) {
    AudioClip c;
    c.name = std::move(name);
    for (int i = 0; i < length; ++i) c.samples.push_back(scale * std::sin(0.05f * i) * (1.f - float(i) / length));
    return c;
}

// The buffer is interleaved stereo, so the left sample of frame i is at 2 * i. The call also moves
// the mixer on, and several tests throw the result away just to let time pass.
std::vector<float> mixFrames(Mixer& m, int frames) {
    std::vector<float> out(2 * frames);
    m.mix(out.data(), frames);
    return out;
}

float peak(const std::vector<float>& v) {
    float p = 0.f;
    for (float x : v) p = std::max(p, std::fabs(x));
    return p;
}

// The mixer's output comes this many frames after its input, and each layer at its own level.
constexpr int kLate = Mixer::kLatencyFrames;
constexpr float kFx = Mixer::kEffectsGain, kBed = Mixer::kBedGain;

TEST(Mixer, StackedOneShotsAddUpSampleBySample) {
    // b's negative scale makes it cancel part of a, which keeps the sum within 0.45 before the
    // effects' level. The exact sums below hold only while the limiter leaves the signal alone.
    const AudioClip a = ramp("a", 3000, 0.3f), b = ramp("b", 2000, -0.25f);
    Mixer m;
    m.playOneShot(1, a, 1.f);
    m.playOneShot(1, b, 0.8f);
    m.playOneShot(2, a, 0.5f);
    const auto out = mixFrames(m, 4000 + kLate);
    for (int i = 0; i < kLate; ++i) ASSERT_EQ(out[2 * i], 0.f);
    for (int i = 0; i < 4000; ++i) {
        float expect = 0.f;
        // 1.5 is a at full volume from source 1 plus a at half volume from source 2. From frame
        // 3000 on nothing is left, so the last 1000 frames check for silence.
        if (i < 3000) expect += 1.5f * a.samples[i];
        if (i < 2000) expect += 0.8f * b.samples[i];
        ASSERT_NEAR(out[2 * (i + kLate)], kFx * expect, 1e-6f) << "frame " << i;
        ASSERT_EQ(out[2 * (i + kLate)], out[2 * (i + kLate) + 1]);
    }
    EXPECT_EQ(m.activeVoices(), 0);  // all three ran out and were retired
}

TEST(Mixer, TheSameClipStackedSoundsLouderButStaysInRange) {
    const AudioClip& coin = *findClip("coin_spend");
    Mixer one, nine;
    one.playOneShot(1, coin, 1.f);
    for (int i = 0; i < 9; ++i) nine.playOneShot(1, coin, 1.f);
    const auto quiet = mixFrames(one, 4096), loud = mixFrames(nine, 4096);
    EXPECT_GT(peak(loud), 3.f * peak(quiet));
    EXPECT_LE(peak(loud), Mixer::kCeiling);
    // Far more than fits: held at the ceiling, and still the loudest of the three.
    Mixer ninety;
    for (int i = 0; i < 90; ++i) ninety.playOneShot(1, coin, 1.f);
    const auto pile = mixFrames(ninety, 4096);
    EXPECT_LE(peak(pile), Mixer::kCeiling);
    EXPECT_GT(peak(pile), peak(loud));
    EXPECT_LT(ninety.limiterGain(), 0.5f);
}

TEST(Mixer, ADisabledSourceIsSilentAndDropsItsPlays) {
    const AudioClip a = ramp("a", 5000, 0.5f);
    Mixer m;
    m.playOneShot(7, a, 1.f);
    mixFrames(m, 100);
    m.setSourceEnabled(7, false);  // cuts what was sounding
    m.playOneShot(7, a, 1.f);      // dropped
    // The limiter delays its output, so frames mixed before the cut still come out and have to be
    // flushed before silence can be expected.
    mixFrames(m, kLate);           // what was already on its way out
    EXPECT_EQ(peak(mixFrames(m, 1000)), 0.f);
    m.setSourceEnabled(7, true);  // nothing comes back
    EXPECT_EQ(peak(mixFrames(m, 6000)), 0.f);

    // Another source carries on regardless.
    m.setSourceEnabled(7, false);
    m.playOneShot(8, a, 1.f);
    const auto out = mixFrames(m, kLate + 10);
    EXPECT_NEAR(out[2 * (kLate + 5)], kFx * a.samples[5], 1e-6f);
}

TEST(Mixer, LoopWrapsAndRestartsWhenItsSourceIsEnabledAgain) {
    const AudioClip a = ramp("a", 1000, 0.5f);
    Mixer m;
    m.playLoop(3, a, 1.f);
    auto out = mixFrames(m, 2500);
    // Frame 2300 of a 1000-sample loop is in its third pass: 2300 - 2 * 1000 = 300.
    EXPECT_NEAR(out[2 * (2300 + kLate)], kBed * a.samples[300], 1e-6f);
    m.setSourceEnabled(3, false);
    mixFrames(m, kLate);
    EXPECT_EQ(peak(mixFrames(m, 500)), 0.f);
    m.setSourceEnabled(3, true);
    out = mixFrames(m, kLate + 10);
    // A loop, unlike a one-shot, comes back with its source, and from its first sample rather than
    // from where it was cut.
    EXPECT_NEAR(out[2 * (kLate + 4)], kBed * a.samples[4], 1e-6f);

    const AudioClip b = ramp("b", 1000, -0.3f);
    m.playLoop(3, b, 1.f);  // replaces, does not stack
    out = mixFrames(m, kLate + 10);
    EXPECT_NEAR(out[2 * (kLate + 4)], kBed * b.samples[4], 1e-6f);
    m.stopLoop(3);
    mixFrames(m, kLate);
    EXPECT_EQ(peak(mixFrames(m, 10)), 0.f);
}

TEST(Mixer, SourceVolumeAndStopSource) {
    const AudioClip a = ramp("a", 2000, 0.5f);
    Mixer m;
    m.setSourceVolume(4, 0.5f);
    m.playOneShot(4, a, 0.5f);
    m.playLoop(4, a, 1.f);
    auto out = mixFrames(m, kLate + 10);
    // The source's volume multiplies the play's own: 0.5 * 0.5 = 0.25 for the one-shot and 0.5 * 1
    // for the loop. Both began on the same frame, so both are at sample 6.
    EXPECT_NEAR(out[2 * (kLate + 6)], (0.25f * kFx + 0.5f * kBed) * a.samples[6], 1e-6f);
    m.stopSource(4);
    mixFrames(m, kLate);
    EXPECT_EQ(peak(mixFrames(m, 10)), 0.f);
    EXPECT_EQ(m.activeVoices(), 0);
}

TEST(Mixer, PitchPlaysTheClipFaster) {
    const AudioClip a = ramp("a", 1000, 0.5f);
    Mixer m;
    // At pitch 2 each output frame moves two samples on, so frame 100 plays sample 200 and the
    // 1000 samples last 500 frames.
    m.playOneShot(1, a, 1.f, 2.f);
    const auto out = mixFrames(m, 600 + kLate);
    EXPECT_NEAR(out[2 * (100 + kLate)], kFx * a.samples[200], 1e-6f);
    EXPECT_EQ(out[2 * (599 + kLate)], 0.f);  // done after 500 frames
}

struct LimiterCase {
    const char* name;
    std::function<float(int)> signal;  // sample i of two seconds
    bool fits;                          // never reaches the ceiling: passes untouched (bar broken samples)
};

TEST(PeakLimiter, NeverPassesTheCeilingAndMovesItsGainSmoothly) {
    constexpr int rate = 44100, n = 2 * rate, late = PeakLimiter::kLookahead;
    const float pi = 3.14159265f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The ceiling used below is 0.89. The 0.85 tone stays under it, while the spike of 100 needs a
    // gain of about 0.009. The last case puts NaN and infinity into a steady 0.5: broken samples
    // may neither come out nor move the gain.
    const std::vector<LimiterCase> cases = {
        {"quiet tone", [&](int i) { return 0.85f * std::sin(2 * pi * 440 * i / rate); }, true},
        {"loud low tone", [&](int i) { return 3.f * std::sin(2 * pi * 55 * i / rate); }, false},
        {"burst then quiet",
         [&](int i) { return (i > rate / 2 && i < rate ? 4.f : 0.3f) * std::sin(2 * pi * 200 * i / rate); }, false},
        {"lone spike", [&](int i) { return i == rate / 3 ? 100.f : 0.2f * std::sin(2 * pi * 300 * i / rate); }, false},
        {"flip every sample", [&](int i) { return i % 2 ? 2.f : -2.f; }, false},
        {"broken samples", [&](int i) { return i % 1000 == 7 ? nan : i % 1000 == 9 ? INFINITY : 0.5f; }, true},
    };
    // A gain falling evenly from 1 to 0 over the look-ahead loses 1 / late per sample, and no fall
    // may be steeper. The small term allows for rounding.
    const float fastestFall = 1.f / late + 1e-5f;
    // On release the gain closes the same fraction of its distance to 1 with each sample, so the
    // step is largest from a gain of 0, where that distance is 1.
    const float fastestRise = 1.f - std::exp(-1.f / (PeakLimiter::kReleaseSeconds * rate)) + 1e-6f;
    for (const LimiterCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> in(n), out(n), gains(n);
        for (int i = 0; i < n; ++i) in[i] = c.signal(i);
        out = in;
        PeakLimiter lim(0.89f, rate);
        // In uneven blocks, as a device might ask: the result may not depend on them.
        for (int at = 0, block = 1; at < n; at += block, block = block * 7 % 1500 + 1)
            lim.process(out.data() + at, std::min(block, n - at), gains.data() + at);
        float fall = 0.f, rise = 0.f;
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(std::isfinite(out[i])) << i;
            ASSERT_LE(std::fabs(out[i]), 0.89f) << i;
            if (i > 0) {
                fall = std::max(fall, gains[i - 1] - gains[i]);
                rise = std::max(rise, gains[i] - gains[i - 1]);
            }
            // A signal that fits has to come out bit for bit, late samples later, with each NaN or
            // infinity replaced by 0.
            if (c.fits && i >= late) {
                ASSERT_EQ(out[i], std::isfinite(in[i - late]) ? in[i - late] : 0.f) << i;
            }
        }
        EXPECT_LE(fall, fastestFall);
        EXPECT_LE(rise, fastestRise);
        EXPECT_EQ(fall > 0.f, !c.fits);

        // One call over the whole signal must equal the uneven blocks of 1, 8, 57, 400, 1301, 108
        // samples and so on, so the limiter has to carry its state from call to call.
        PeakLimiter whole(0.89f, rate);
        std::vector<float> again = in;
        whole.process(again.data(), n);
        EXPECT_EQ(again, out);
    }
}

TEST(PeakLimiter, TheLoudestSampleComesOutAtTheCeilingAndTheGainComesBack) {
    constexpr int rate = 44100;
    std::vector<float> x(rate, 0.1f);
    // Against a ceiling of 0.5 this spike needs a gain of 0.5 / 3, about 0.167, reached by the
    // time the spike leaves the look-ahead.
    x[1000] = 3.f;
    PeakLimiter lim(0.5f, rate);
    std::vector<float> gains(x.size());
    lim.process(x.data(), int(x.size()), gains.data());
    const int at = 1000 + PeakLimiter::kLookahead;
    EXPECT_NEAR(x[at], 0.5f, 1e-5f);  // turned down just enough
    // Halfway down the ramp: 33 of the 64 gains averaged are already the low one.
    EXPECT_NEAR(x[at - 32], 0.1f * (31.f + 33.f * 0.5f / 3.f) / 64.f, 1e-6f);
    // Looks ten samples before the hold runs out, when the release has not begun.
    EXPECT_NEAR(gains[at + int(PeakLimiter::kHoldSeconds * rate) - 10], 0.5f / 3.f, 1e-5f);  // held
    EXPECT_GT(lim.gain(), 0.99f);  // back within the second
    EXPECT_NEAR(x.back(), 0.1f * lim.gain(), 1e-7f);
}

TEST(ClipLibrary, EveryNamedClipIsThereUsableAndDistinct) {
    std::set<std::string_view> seen;
    std::vector<const AudioClip*> clips;
    for (std::string_view name : clipNames()) {
        SCOPED_TRACE(std::string(name));
        EXPECT_TRUE(seen.insert(name).second) << "listed twice";
        const AudioClip* c = findClip(name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->name, name);
        EXPECT_EQ(c->sampleRate, 44100);
        ASSERT_FALSE(c->samples.empty());
        float p = 0.f;
        for (float s : c->samples) {
            ASSERT_TRUE(std::isfinite(s));
            p = std::max(p, std::fabs(s));
        }
        EXPECT_LE(p, 1.f);
        EXPECT_GT(p, 0.05f) << "inaudible";
        clips.push_back(c);
    }
    EXPECT_EQ(findClip("no_such_clip"), nullptr);
    for (size_t i = 0; i < clips.size(); ++i)
        for (size_t j = i + 1; j < clips.size(); ++j)
            EXPECT_NE(clips[i]->samples, clips[j]->samples) << clips[i]->name << " = " << clips[j]->name;
}

TEST(ClipLibrary, OneShotsStartAndEndInSilenceAndLoopsJoinWithoutAClick) {
    for (std::string_view name : clipNames()) {
        SCOPED_TRACE(std::string(name));
        const auto& s = findClip(name)->samples;
        // The largest step anywhere inside the clip: the seam may not be worse than that.
        float biggestStep = 0.f;
        for (size_t i = 1; i < s.size(); ++i) biggestStep = std::max(biggestStep, std::fabs(s[i] - s[i - 1]));
        // A loop's seam is the step from its last sample to its first, so the two must be close
        // but need not be zero. A one-shot starts from silence and ends in it, so both its ends
        // must be near zero.
        if (name.ends_with("_loop")) {
            EXPECT_LE(std::fabs(s.front() - s.back()), biggestStep);
            EXPECT_LT(std::fabs(s.front() - s.back()), 0.1f);
        } else {
            EXPECT_LT(std::fabs(s.front()), 0.01f);
            EXPECT_LT(std::fabs(s.back()), 0.01f);
        }
    }
    const float music = findClip("music_loop")->seconds();
    EXPECT_GE(music, 15.f);
    EXPECT_LE(music, 30.f);
}

TEST(ClipLibrary, IsTheSameOnEveryBuild) {
    // A second library built from scratch is compared sample for sample with the clips findClip
    // serves, so a clip may not depend on anything that differs between two constructions.
    const ClipLibrary again;
    ASSERT_EQ(again.clips().size(), clipNames().size());
    for (const AudioClip& c : again.clips()) EXPECT_EQ(c.samples, findClip(c.name)->samples) << c.name;
}

TEST(RecordingBackend, CountsPlaysAndInstancesSoundingAtOnce) {
    const AudioClip& kick = *findClip("kick");  // 0.3 s
    RecordingBackend r;
    r.playOneShot(1, kick, 1.f);
    r.update(0.1);
    r.playOneShot(2, kick, 0.5f);
    EXPECT_EQ(r.soundingCount("kick"), 2);
    // The clock is at 0.35 s: the first play ended at 0.3 s, the second began at 0.1 s and lasts
    // until 0.4 s.
    r.update(0.25);  // the first has run out
    EXPECT_EQ(r.soundingCount("kick"), 1);
    r.playOneShot(1, kick, 1.f);
    r.playOneShot(1, kick, 1.f);
    EXPECT_EQ(r.soundingCount("kick"), 3);
    EXPECT_EQ(r.maxConcurrent("kick"), 3);
    r.update(1.0);
    EXPECT_EQ(r.soundingCount("kick"), 0);
    EXPECT_EQ(r.maxConcurrent("kick"), 3);
    EXPECT_EQ(r.playCount("kick"), 4);

    const auto fromTwo = r.log(2);
    ASSERT_EQ(fromTwo.size(), 1u);
    EXPECT_NEAR(fromTwo[0].time, 0.1, 1e-9);
    EXPECT_EQ(fromTwo[0].volume, 0.5f);

    // Pitch shortens how long an instance sounds.
    r.playOneShot(1, kick, 1.f, 2.f);
    // At pitch 2 the 0.3 s clip lasts 0.15 s, so it is over after 0.16 s.
    r.update(0.16);
    EXPECT_FALSE(r.isPlaying(1, "kick"));
}

TEST(RecordingBackend, FollowsTheMixersRulesForSourcesAndLoops) {
    const AudioClip& music = *findClip("music_loop");
    const AudioClip& click = *findClip("click");
    RecordingBackend r;
    r.playLoop(9, music, 0.7f);
    r.playOneShot(5, click, 1.f);
    EXPECT_TRUE(r.isPlaying(9, "music_loop"));
    EXPECT_TRUE(r.isPlaying(5, "click"));

    r.setSourceEnabled(9, false);
    r.setSourceEnabled(5, false);
    r.playOneShot(5, click, 1.f);
    EXPECT_FALSE(r.isPlaying(9, "music_loop"));
    EXPECT_FALSE(r.isPlaying(5, "click"));
    EXPECT_EQ(r.loopOf(9), "music_loop");  // held, comes back with the source
    // A play dropped on a disabled source is counted apart, so playCount stays at 1, while the log
    // keeps both entries and marks the second as dropped.
    EXPECT_EQ(r.playCount("click"), 1);
    EXPECT_EQ(r.droppedCount("click"), 1);
    ASSERT_EQ(r.log(5).size(), 2u);
    EXPECT_TRUE(r.log(5)[1].dropped);

    r.setSourceEnabled(9, true);
    EXPECT_TRUE(r.isPlaying(9, "music_loop"));
    // stopSource forgets the loop, where disabling merely held it, so there is nothing left to
    // come back.
    r.stopSource(9);
    EXPECT_EQ(r.loopOf(9), "");
    EXPECT_FALSE(r.isPlaying(9, "music_loop"));
}

}  // namespace
}  // namespace bp
