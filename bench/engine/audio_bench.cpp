// What sound costs: one device buffer mixed with a busy match's worth of voices, and the
// start-up cost of synthesising every clip.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/audio/clip_synth.h"
#include "engine/audio/mixer.h"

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
BENCHMARK(BM_ClipLibraryBuild)->Unit(benchmark::kMillisecond)->Iterations(5);
