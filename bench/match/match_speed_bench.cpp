// How fast a headless CPU-against-CPU match runs: whole matches (simulated seconds per wall
// second), one physics step of the match world, and one whole frame; and, first of all, every
// physics step of the process's first match with a mixer that plays real samples (its median,
// 99th percentile and longest step: the first match is where anything made on first use shows).
// Run on one core:
//   taskset -c 0 build/bench/match/bench_match_speed
// The last line is the whole matches' speed as a share of the aim (1,000 times real time).
#include "engine/audio/mixer.h"
#include "engine/core/engine.h"
#include "engine/physics_scene/physics_scene.h"
#include "engine/random/random.h"
#include "engine/store/settings_store.h"
#include "match/main_script.h"
#include "match/match_runner.h"
#include "scenes/scenes.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <unistd.h>
#include <vector>

using namespace bp;

namespace {

constexpr double kAimRealTime = 1000;  // times real time, on one core
constexpr double kAimStepP99Ms = 0.5, kAimStepMaxMs = 1.0;
double g_realTime = 0;

// The match world with a clock on each step.
struct TimedPhysics : PhysicsScene {
    std::vector<double> ms;
    void step(double dt) override {
        const auto t0 = std::chrono::steady_clock::now();
        PhysicsScene::step(dt);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
};

// The process's first match, whole, as a windowed game plays it (a mixer handed real clips).
void firstMatchSteps() {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("bp_first_match_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        auto store = SettingsStore::open(dir / "settings.db");
        Mixer mixer;
        Engine e;
        e.store = store.get();
        e.audio = &mixer;
        auto timed = std::make_unique<TimedPhysics>();
        TimedPhysics& physics = *timed;
        e.setPhysics(std::move(timed));
        rng().seed(1);
        registerScenes(e);
        e.loadSceneNow(1);
        e.runFrames(12);
        MainScript& m = *e.scene().find("MainObj")->get<MainScript>();
        startMatchMode(m, "cpu");
        physics.ms.clear();
        for (int f = 0; f < 60 * 900 && !m.gameEndFlag; ++f) e.runFrame(1.0 / 60);
        std::vector<double> v = physics.ms;
        std::sort(v.begin(), v.end());
        if (!v.empty()) {
            const double median = v[v.size() / 2], p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)], top = v.back();
            std::printf("first match: %zu physics steps, median %.3f ms, p99 %.3f ms, longest %.3f ms\n", v.size(), median,
                        p99, top);
            std::printf("first match steps against the aim (p99 %.1f ms, none over %.1f ms): ratio %.2f and %.2f\n",
                        kAimStepP99Ms, kAimStepMaxMs, kAimStepP99Ms / p99, kAimStepMaxMs / top);
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

void BM_WholeMatch(benchmark::State& st) {
    double simulated = 0, wall = 0;
    uint64_t seed = 1;
    for (auto _ : st) {
        MatchOptions o;
        o.mode = "cpu";
        o.seed = seed++;
        o.untilEnd = true;
        o.summary = true;
        std::ostringstream out, err;
        runHeadlessMatch(o, out, err);
        auto j = nlohmann::json::parse(out.str());
        simulated += j["simulatedSeconds"].get<double>();
        wall += j["wallSeconds"].get<double>();
    }
    st.counters["x_real_time"] = simulated / wall;
    g_realTime = simulated / wall;
    st.counters["sim_s_per_match"] = simulated / double(st.iterations());
}
BENCHMARK(BM_WholeMatch)->Iterations(5)->Unit(benchmark::kMillisecond);

// A CPU-against-CPU match a few seconds in, for the per-step and per-frame costs.
struct LiveMatch {
    ScratchGame game;
    Engine& e = game.engine();
    LiveMatch() {
        rng().seed(7);
        registerScenes(e);
        e.loadSceneNow(1);
        e.runFrames(12);
        startMatchMode(*e.scene().find("MainObj")->get<MainScript>(), "cpu");
        e.runSeconds(5);
    }
};

void BM_PhysicsStep(benchmark::State& st) {
    LiveMatch m;
    for (auto _ : st) m.e.physics->step(0.02);
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_Frame(benchmark::State& st) {
    LiveMatch m;
    for (auto _ : st) m.e.runFrame(1.0 / 60);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    firstMatchSteps();
    std::fflush(stdout);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_realTime > 0)
        std::printf("whole matches: %.0fx real time against an aim of %.0fx: ratio %.2f\n", g_realTime, kAimRealTime,
                    g_realTime / kAimRealTime);
    return 0;
}
