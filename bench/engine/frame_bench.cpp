// Cost of a frame carrying 1,000 live routines and 1,000 running tweens.
#include "engine/core/engine.h"

#include <benchmark/benchmark.h>

using namespace bp;

namespace {
// Two endless coroutines to keep the scheduler busy: one sleeps 0.05 s between wakes, the other
// resumes on each frame. Neither returns, so the number of live routines holds steady while frames
// are timed.
struct Ticker : BehaviourOf<Ticker> {
    int n = 0;
    Routine tick() {
        for (;;) {
            co_await WaitForSeconds(0.05);
            ++n;
        }
    }
    Routine frames() {
        for (;;) {
            co_await NextFrame{};
            ++n;
        }
    }
};

void BM_Routines(benchmark::State& st) {
    Engine e;
    e.scene().awake();
    const int count = int(st.range(0));
    for (int i = 0; i < count; ++i) {
        auto& t = e.scene().create("r" + std::to_string(i)).add<Ticker>();
        // Odd indexes sleep and even ones wake each frame, so 1000 gives 500 of each. At 1/60 s a
        // frame, a 0.05 s wait spans about three frames.
        t.startRoutine("tick", i % 2 ? t.tick() : t.frames());
    }
    for (auto _ : st) e.runFrame(1.0 / 60);
    st.counters["routines"] = double(e.routines().size());
}
BENCHMARK(BM_Routines)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_Tweens(benchmark::State& st) {
    Engine e;
    e.scene().awake();
    const int count = int(st.range(0));
    std::vector<Object*> objs;
    for (int i = 0; i < count; ++i) objs.push_back(&e.scene().create("t" + std::to_string(i)));
    int frame = 0;
    // A new batch of moves starts on iterations 0, 50, 100 and so on. Fifty frames last about 0.83
    // s, less than the 1.0 s duration, so each batch begins before the last one runs out.
    for (auto _ : st) {
        // Keep every tween running: restart those that finish.
        if (frame++ % 50 == 0)
            for (auto* o : objs) e.tweens().moveLocal(*o, glm::vec3(float(frame), 0, 0), 1.0);
        e.runFrame(1.0 / 60);
    }
    st.counters["tweens"] = double(e.tweens().size());
}
BENCHMARK(BM_Tweens)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_EmptyFrame(benchmark::State& st) {
    Engine e;
    e.scene().awake();
    for (auto _ : st) e.runFrame(1.0 / 60);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_FindByName(benchmark::State& st) {
    Engine e;
    for (int i = 0; i < 500; ++i) e.scene().create("obj" + std::to_string(i));
    for (auto _ : st) benchmark::DoNotOptimize(e.scene().find("obj250"));
}
BENCHMARK(BM_FindByName);
}  // namespace
