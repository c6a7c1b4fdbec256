// What sound costs: one device buffer mixed with a busy match's worth of voices, a goal's stack
// over the music (the limiter at work), the limiter alone, and the start-up cost of
// synthesising every clip.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/audio/clip_synth.h"
#include "engine/audio/mixer.h"
#include "engine/audio/peak_limiter.h"

namespace {

// A minute of noise: long enough that pitched one-shots outlast the measurement.
const bp::AudioClip& longClip() {
    static const bp::AudioClip clip = [] {
        bp::AudioClip c;
        c.name = "long";
        c.samples.resize(60 * 44100);
        uint32_t x = 1;
        for (float& s : c.samples) s = static_cast<float>((x = x * 1664525u + 1013904223u) >> 8) / 16777216.f - 0.5f;
        return c;
    }();
    return clip;
}

void mixBuffer(benchmark::State& state, float pitch) {
    const auto names = bp::clipNames();
    bp::Mixer mixer;
    for (uint64_t i = 0; i < 16; ++i) {
        if (pitch == 1.f) mixer.playLoop(i, *bp::findClip(names[i % names.size()]), 0.3f);  // every clip, looped
        else mixer.playOneShot(i, longClip(), 0.3f, pitch + 0.01f * i);
    }
    std::vector<float> out(2 * 1024);
    for (auto _ : state) {
        mixer.mix(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = mixer.activeVoices();
    state.SetItemsProcessed(state.iterations() * 1024);
}

void BM_Mix1024Frames16Voices(benchmark::State& state) { mixBuffer(state, 1.f); }
void BM_Mix1024Frames16PitchedVoices(benchmark::State& state) { mixBuffer(state, 1.2f); }

// The music with a goal's five net sounds on it, started again whenever they have died away:
// the limiter is turning the mix down for most of the run.
void BM_Mix1024FramesGoalOverMusic(benchmark::State& state) {
    const bp::AudioClip& net = *bp::findClip("net");
    bp::Mixer mixer;
    mixer.playLoop(1, *bp::findClip("music_loop"), 0.6f);
    std::vector<float> out(2 * 1024);
    double lowest = 1.0;
    for (auto _ : state) {
        if (mixer.activeVoices() == 1)
            for (int i = 0; i < 5; ++i) mixer.playOneShot(2, net, 1.f);
        mixer.mix(out.data(), 1024);
        lowest = std::min(lowest, double(mixer.limiterGain()));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["lowest_gain"] = lowest;
    state.SetItemsProcessed(state.iterations() * 1024);
}

// The limiter's own share of a buffer, on a signal it has to hold down all the time.
void BM_PeakLimiter1024Frames(benchmark::State& state) {
    bp::PeakLimiter limiter(bp::Mixer::kCeiling, bp::Mixer::kSampleRate);
    std::vector<float> loud(64 * 1024), buffer(1024);
    for (size_t i = 0; i < loud.size(); ++i) loud[i] = 4.f * longClip().samples[i];
    size_t block = 0;
    for (auto _ : state) {
        const float* from = loud.data() + 1024 * (block++ % 64);
        std::copy(from, from + 1024, buffer.begin());
        limiter.process(buffer.data(), 1024);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}

void BM_ClipLibraryBuild(benchmark::State& state) {
    for (auto _ : state) {
        bp::ClipLibrary library;
        benchmark::DoNotOptimize(library.clips().data());
        state.counters["MB"] = static_cast<double>(library.bytes()) / 1e6;
    }
}

}  // namespace

BENCHMARK(BM_Mix1024Frames16Voices);
BENCHMARK(BM_Mix1024Frames16PitchedVoices)->Iterations(1500);  // 35 s of output: every voice lasts
BENCHMARK(BM_Mix1024FramesGoalOverMusic);
BENCHMARK(BM_PeakLimiter1024Frames);
BENCHMARK(BM_ClipLibraryBuild)->Unit(benchmark::kMillisecond)->Iterations(5);
