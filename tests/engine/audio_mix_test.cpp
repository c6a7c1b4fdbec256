// The mix as a player hears it: a CPU match's first seconds rendered offline through the
// device's mixer, and the stacks the game makes on purpose (a goal's five net sounds, a pile of
// coins) over the music.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "engine/audio/clip_synth.h"
#include "engine/audio/mixer.h"
#include "engine/audio/offline_mix.h"
#include "engine/core/engine.h"
#include "match/match_runner.h"

namespace bp {
namespace {

constexpr int kRate = Mixer::kSampleRate;

struct Level {
    float peak = 0.f;
    double rms = 0.0;
    double clippedShare = 0.0;  // samples within 0.01 dB of full scale
    int beyondFullScale = 0;
};

// Over interleaved stereo frames [from, to).
Level measure(const std::vector<float>& stereo, size_t from = 0, size_t to = SIZE_MAX) {
    Level l;
    from = std::min(2 * from, stereo.size());
    to = std::min(to == SIZE_MAX ? to : 2 * to, stereo.size());
    if (from >= to) return l;
    double sum = 0.0;
    size_t clipped = 0;
    for (size_t i = from; i < to; ++i) {
        const float a = std::fabs(stereo[i]);
        l.peak = std::max(l.peak, a);
        sum += double(a) * a;
        if (a >= 0.999f) ++clipped;
        if (a > 1.f) ++l.beyondFullScale;
    }
    l.rms = std::sqrt(sum / double(to - from));
    l.clippedShare = double(clipped) / double(to - from);
    return l;
}

// The largest fall and the largest rise of the limiter's gain from one frame to the next.
struct GainSteps {
    float fall = 0.f, rise = 0.f, lowest = 1.f;
};
GainSteps steps(const std::vector<float>& gains) {
    GainSteps s;
    for (size_t i = 1; i < gains.size(); ++i) {
        s.fall = std::max(s.fall, gains[i - 1] - gains[i]);
        s.rise = std::max(s.rise, gains[i] - gains[i - 1]);
        s.lowest = std::min(s.lowest, gains[i]);
    }
    return s;
}
// No step larger than the limiter's own ramps: a drop spread over the look-ahead, a recovery at
// the release rate (the fastest it moves is from no gain at all).
constexpr float kSteepestFall = 1.f / PeakLimiter::kLookahead + 1e-5f;
const float kSteepestRise = 1.f - std::exp(-1.f / (PeakLimiter::kReleaseSeconds * kRate)) + 1e-6f;

// A CPU match's first seconds as the mixer plays them, from the commands the game sent.
struct RecordedMatch {
    OfflineMix mix{nullptr};
    double seconds = 0.0;  // real time heard (goal celebrations slow the match clock down)
    std::vector<float> all, bed, effects, gains;

    explicit RecordedMatch(double matchSeconds) {
        ScratchGame game;
        EXPECT_TRUE(game.ok()) << game.error();
        Engine& e = game.engine();
        mix = OfflineMix([&e] { return e.clock().unscaledTime(); });
        e.audio = &mix;
        MatchOptions o;
        o.mode = "cpu";
        o.seed = 7;
        o.maxSeconds = matchSeconds;
        std::ostringstream out, err;
        EXPECT_EQ(runHeadlessMatch(e, o, out, err), 0) << err.str();
        seconds = e.clock().unscaledTime();
        e.audio = nullptr;  // the scene's teardown is no part of the match
        all = mix.render(seconds, OfflineMix::Layer::All, &gains);
        bed = mix.render(seconds, OfflineMix::Layer::Bed);
        effects = mix.render(seconds, OfflineMix::Layer::Effects);
    }
};

const RecordedMatch& firstTwelveSeconds() {
    static const RecordedMatch m(12.0);
    return m;
}

TEST(RecordedMix, ACpuMatchNeverReachesFullScale) {
    const RecordedMatch& m = firstTwelveSeconds();
    ASSERT_GT(m.seconds, 12.0);
    const Level all = measure(m.all);
    const GainSteps g = steps(m.gains);
    std::printf("mix of %.1f s: peak %.4f, rms %.4f, clipped %.4f%%, limiter down to %.3f\n", m.seconds, all.peak,
                all.rms, 100.0 * all.clippedShare, g.lowest);
    if (const char* path = std::getenv("BP_MIX_WAV")) writeStereoAsWav(m.all, path);
    EXPECT_EQ(all.beyondFullScale, 0);
    EXPECT_EQ(all.clippedShare, 0.0);
    EXPECT_LE(all.peak, Mixer::kCeiling);
    // The match does stack sounds past the ceiling (its goal among them): the limiter worked,
    // and smoothly.
    EXPECT_LT(g.lowest, 0.9f);
    EXPECT_LE(g.fall, kSteepestFall);
    EXPECT_LE(g.rise, kSteepestRise);
}

TEST(RecordedMix, TheBedSitsWellUnderTheEffects) {
    const RecordedMatch& m = firstTwelveSeconds();
    const Level bed = measure(m.bed);
    // The effects' peaks: the loudest sample of each tenth of a second in which something sounds.
    std::vector<float> peaks;
    const size_t tenth = kRate / 10;
    for (size_t f = 0; 2 * (f + tenth) <= m.effects.size(); f += tenth) {
        const float p = measure(m.effects, f, f + tenth).peak;
        if (p > 0.02f) peaks.push_back(p);
    }
    ASSERT_GT(peaks.size(), 20u);
    std::nth_element(peaks.begin(), peaks.begin() + peaks.size() / 2, peaks.end());
    const float typicalPeak = peaks[peaks.size() / 2];
    std::printf("bed rms %.4f (peak %.4f); effects' typical peak %.4f\n", bed.rms, bed.peak, typicalPeak);
    ASSERT_GT(bed.rms, 0.01);  // the music is there
    EXPECT_LT(bed.rms, 0.1);   // under -20 dB
    EXPECT_LT(bed.rms, typicalPeak / 4.f);
    EXPECT_LT(bed.peak, typicalPeak);
}

// One sound and the same sound stacked, each over the music at the game's level.
struct Stack {
    const char* clip;
    int times;
};

class StackedOverTheMusic : public testing::TestWithParam<Stack> {};

TEST_P(StackedOverTheMusic, SoundsLouderThanOneAndNeverClips) {
    const Stack s = GetParam();
    const AudioClip& clip = *findClip(s.clip);
    const AudioClip& music = *findClip("music_loop");
    double now = 0.0;
    auto render = [&](int times, std::vector<float>* gains) {
        OfflineMix mix([&now] { return now; });
        now = 0.0;
        mix.playLoop(1, music, 0.6f);
        now = 1.0;
        for (int i = 0; i < times; ++i) mix.playOneShot(2, clip, 1.f);
        return mix.render(1.0 + clip.seconds() + 1.0, OfflineMix::Layer::All, gains);
    };
    std::vector<float> gains;
    const auto one = render(1, nullptr), many = render(s.times, &gains);
    // The first tenth of a second of the sound, from the buffer it lands in.
    const size_t from = static_cast<size_t>(kRate) + Mixer::kLatencyFrames;
    const size_t until = from + kRate / 10;
    const Level a = measure(one, from, until), b = measure(many, from, until);
    std::printf("%s x%d: rms %.3f against %.3f (%+.1f dB), peak %.3f\n", s.clip, s.times, b.rms, a.rms,
                20.0 * std::log10(b.rms / a.rms), b.peak);
    EXPECT_GT(b.rms, 1.5 * a.rms);  // more than 3.5 dB louder
    EXPECT_LE(b.peak, Mixer::kCeiling);
    EXPECT_EQ(measure(many).clippedShare, 0.0);
    const GainSteps g = steps(gains);
    EXPECT_LE(g.fall, kSteepestFall);
    EXPECT_LE(g.rise, kSteepestRise);
    // Back to the untouched music within a second of the stack.
    EXPECT_GT(gains.back(), 0.999f);
}

// The stacks the sound players make on purpose, and a burst of kicks.
INSTANTIATE_TEST_SUITE_P(GameStacks, StackedOverTheMusic,
                         testing::Values(Stack{"net", 5}, Stack{"coin_spend", 9}, Stack{"punch_2", 3},
                                         Stack{"pop_take", 3}, Stack{"whistle_final", 2}, Stack{"kick", 12}),
                         [](const testing::TestParamInfo<Stack>& i) {
                             return std::string(i.param.clip) + "_x" + std::to_string(i.param.times);
                         });

TEST(LoudStack, TheReleaseAfterItIsAGlideNotAJump) {
    // The worst case: a stack far past the ceiling that stops dead. A steady bed under it makes
    // the limiter's gain visible in the output itself once the stack is gone.
    AudioClip steady, slab;
    steady.name = "steady";
    steady.samples.assign(kRate, 0.5f);
    slab.name = "slab";
    slab.samples.assign(kRate * 3 / 10, 0.9f);
    double now = 0.0;
    OfflineMix mix([&now] { return now; });
    mix.playLoop(1, steady, 1.f);
    now = 0.5;
    for (int i = 0; i < 5; ++i) mix.playOneShot(2, slab, 1.f);
    std::vector<float> gains;
    const auto out = mix.render(2.5, OfflineMix::Layer::All, &gains);

    const int buffer = Mixer::kDeviceBufferFrames;
    const size_t start = size_t((kRate / 2 + buffer - 1) / buffer * buffer) + Mixer::kLatencyFrames;
    const size_t end = start + slab.samples.size();
    const float bed = 0.5f * Mixer::kBedGain, stack = bed + 5 * 0.9f * Mixer::kEffectsGain;
    EXPECT_NEAR(out[2 * (start + 100)], Mixer::kCeiling, 1e-5f);
    EXPECT_NEAR(gains[end - 1], Mixer::kCeiling / stack, 1e-5f);
    // From there on only the bed, turned back up: a glide with no step, done in tenths of a second.
    float biggestStep = 0.f;
    for (size_t f = end + 1; f < gains.size(); ++f) {
        ASSERT_NEAR(out[2 * f], bed * gains[f], 1e-6f) << f;
        biggestStep = std::max(biggestStep, std::fabs(out[2 * f] - out[2 * (f - 1)]));
    }
    EXPECT_LE(biggestStep, bed * kSteepestRise);
    const auto back = std::find_if(gains.begin() + long(end), gains.end(), [](float g) { return g > 0.99f; });
    ASSERT_NE(back, gains.end());
    const double seconds = double(back - gains.begin() - long(end)) / kRate;
    std::printf("back to 0.99 in %.3f s, largest step %.6f of a bed at %.2f\n", seconds, biggestStep, bed);
    EXPECT_GT(seconds, 0.2);
    EXPECT_LT(seconds, 0.8);
    EXPECT_NEAR(out.back(), bed, 1e-4f);
}

TEST(OfflineMix, CommandsLandAtTheDeviceBufferAfterThemAndLayersSplitTheMix) {
    AudioClip click;
    click.name = "dc";
    click.samples.assign(100, 0.4f);
    double now = 0.0;
    OfflineMix mix([&now] { return now; });
    mix.playLoop(1, click, 1.f);
    now = 0.01;  // inside the first buffer: heard from the second
    mix.playOneShot(2, click, 1.f);
    now = 0.005;  // a clock going back does not reorder what was sent
    mix.stopLoop(1);
    EXPECT_EQ(mix.commandCount(), 3);
    EXPECT_DOUBLE_EQ(mix.lastCommandTime(), 0.01);

    const int buffer = Mixer::kDeviceBufferFrames, late = Mixer::kLatencyFrames;
    const auto all = mix.render(0.1), bed = mix.render(0.1, OfflineMix::Layer::Bed),
               fx = mix.render(0.1, OfflineMix::Layer::Effects);
    ASSERT_EQ(all.size(), size_t(2 * 4410));
    EXPECT_FLOAT_EQ(all[2 * (late + 10)], 0.4f * Mixer::kBedGain);
    EXPECT_FLOAT_EQ(all[2 * (buffer + late + 10)], 0.4f * Mixer::kEffectsGain);  // the loop stopped there
    EXPECT_FLOAT_EQ(bed[2 * (late + 10)], 0.4f * Mixer::kBedGain);
    EXPECT_FLOAT_EQ(bed[2 * (buffer + late + 10)], 0.f);
    EXPECT_FLOAT_EQ(fx[2 * (late + 10)], 0.f);
    EXPECT_FLOAT_EQ(fx[2 * (buffer + late + 10)], 0.4f * Mixer::kEffectsGain);
    EXPECT_TRUE(mix.render(0.0).empty());
}

}  // namespace
}  // namespace bp
