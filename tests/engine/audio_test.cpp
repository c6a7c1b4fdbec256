// The game's sounds and the two backends: the mixer that feeds the audio device and the silent
// recorder of headless runs.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/audio/clip_synth.h"
#include "engine/audio/mixer.h"
#include "engine/audio/recording_backend.h"

namespace bp {
namespace {

AudioClip ramp(std::string name, int length, float scale) {
    AudioClip c;
    c.name = std::move(name);
    for (int i = 0; i < length; ++i) c.samples.push_back(scale * std::sin(0.05f * i) * (1.f - float(i) / length));
    return c;
}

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

TEST(Mixer, StackedOneShotsAddUpSampleBySample) {
    const AudioClip a = ramp("a", 3000, 0.3f), b = ramp("b", 2000, -0.25f);
    Mixer m;
    m.playOneShot(1, a, 1.f);
    m.playOneShot(1, b, 0.8f);
    m.playOneShot(2, a, 0.5f);
    const auto out = mixFrames(m, 4000);
    for (int i = 0; i < 4000; ++i) {
        float expect = 0.f;
        if (i < 3000) expect += 1.5f * a.samples[i];
        if (i < 2000) expect += 0.8f * b.samples[i];
        ASSERT_NEAR(out[2 * i], expect, 1e-6f) << "frame " << i;
        ASSERT_EQ(out[2 * i], out[2 * i + 1]);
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
    EXPECT_LE(peak(loud), 1.f);
    EXPECT_EQ(Mixer::limit(0.5f), 0.5f);
    EXPECT_LT(Mixer::limit(0.9f), 0.9f);
    EXPECT_LT(Mixer::limit(1.1f), Mixer::limit(1.3f));
    EXPECT_LE(Mixer::limit(50.f), 1.f);
    EXPECT_GE(Mixer::limit(-50.f), -1.f);
}

TEST(Mixer, ADisabledSourceIsSilentAndDropsItsPlays) {
    const AudioClip a = ramp("a", 5000, 0.5f);
    Mixer m;
    m.playOneShot(7, a, 1.f);
    mixFrames(m, 100);
    m.setSourceEnabled(7, false);  // cuts what was sounding
    m.playOneShot(7, a, 1.f);      // dropped
    EXPECT_EQ(peak(mixFrames(m, 1000)), 0.f);
    m.setSourceEnabled(7, true);  // nothing comes back
    EXPECT_EQ(peak(mixFrames(m, 6000)), 0.f);

    // Another source carries on regardless.
    m.setSourceEnabled(7, false);
    m.playOneShot(8, a, 1.f);
    const auto out = mixFrames(m, 10);
    EXPECT_NEAR(out[2 * 5], a.samples[5], 1e-6f);
}

TEST(Mixer, LoopWrapsAndRestartsWhenItsSourceIsEnabledAgain) {
    const AudioClip a = ramp("a", 1000, 0.5f);
    Mixer m;
    m.playLoop(3, a, 1.f);
    auto out = mixFrames(m, 2500);
    EXPECT_NEAR(out[2 * 2300], a.samples[300], 1e-6f);
    m.setSourceEnabled(3, false);
    EXPECT_EQ(peak(mixFrames(m, 500)), 0.f);
    m.setSourceEnabled(3, true);
    out = mixFrames(m, 10);
    EXPECT_NEAR(out[2 * 4], a.samples[4], 1e-6f);

    const AudioClip b = ramp("b", 1000, -0.3f);
    m.playLoop(3, b, 1.f);  // replaces, does not stack
    out = mixFrames(m, 10);
    EXPECT_NEAR(out[2 * 4], b.samples[4], 1e-6f);
    m.stopLoop(3);
    EXPECT_EQ(peak(mixFrames(m, 10)), 0.f);
}

TEST(Mixer, SourceVolumeAndStopSource) {
    const AudioClip a = ramp("a", 2000, 0.5f);
    Mixer m;
    m.setSourceVolume(4, 0.5f);
    m.playOneShot(4, a, 0.5f);
    m.playLoop(4, a, 1.f);
    auto out = mixFrames(m, 10);
    EXPECT_NEAR(out[2 * 6], 0.75f * a.samples[6], 1e-6f);
    m.stopSource(4);
    EXPECT_EQ(peak(mixFrames(m, 10)), 0.f);
    EXPECT_EQ(m.activeVoices(), 0);
}

TEST(Mixer, PitchPlaysTheClipFaster) {
    const AudioClip a = ramp("a", 1000, 0.5f);
    Mixer m;
    m.playOneShot(1, a, 1.f, 2.f);
    const auto out = mixFrames(m, 600);
    EXPECT_NEAR(out[2 * 100], a.samples[200], 1e-6f);
    EXPECT_EQ(out[2 * 599], 0.f);  // done after 500 frames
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
    EXPECT_EQ(r.playCount("click"), 1);
    EXPECT_EQ(r.droppedCount("click"), 1);
    ASSERT_EQ(r.log(5).size(), 2u);
    EXPECT_TRUE(r.log(5)[1].dropped);

    r.setSourceEnabled(9, true);
    EXPECT_TRUE(r.isPlaying(9, "music_loop"));
    r.stopSource(9);
    EXPECT_EQ(r.loopOf(9), "");
    EXPECT_FALSE(r.isPlaying(9, "music_loop"));
}

}  // namespace
}  // namespace bp
