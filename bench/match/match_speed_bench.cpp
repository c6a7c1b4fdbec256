// How fast a headless CPU-against-CPU match runs: whole matches (simulated seconds per wall
// second), one physics step of the match world, and one whole frame. Run on one core:
//   taskset -c 0 build/bench/match/bench_match_speed
#include "engine/core/engine.h"
#include "engine/random/random.h"
#include "match/main_script.h"
#include "match/match_runner.h"
#include "scenes/scenes.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <sstream>

using namespace bp;

namespace {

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
