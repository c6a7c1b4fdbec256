// Shared by the window benchmarks: two cores for the whole process (and llvmpipe's threads), a
// private X server when there is no display, a timed physics scene, and the measured run that
// prints the median and 99th percentile of the frame and of its parts.
#pragma once
#include "engine/core/engine.h"
#include "engine/physics_scene/physics_scene.h"
#include "engine/window/virtual_display.h"
#include "engine/window/window_app.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sched.h>
#include <sys/resource.h>
#include <string>
#include <vector>

namespace bp::bench {

class TimedPhysics : public PhysicsScene {
public:
    double seconds = 0;
    void step(double dt) override {
        auto t0 = std::chrono::steady_clock::now();
        PhysicsScene::step(dt);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
};

struct Series {
    std::vector<double> v;
    double ms(double p) const {
        if (v.empty()) return 0;
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        size_t i = std::min(s.size() - 1, size_t(p * double(s.size() - 1) + 0.5));
        return s[i] * 1000.0;
    }
};

// Pins to the first two allowed cores, starts Xvfb if needed; null display pointer is fine
// when one was already there. Returns false (with a message) when nothing can be drawn on.
inline bool prepare(std::unique_ptr<VirtualDisplay>& display) {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        cpu_set_t two;
        CPU_ZERO(&two);
        int n = 0;
        for (int c = 0; c < CPU_SETSIZE && n < 2; ++c)
            if (CPU_ISSET(c, &allowed)) {
                CPU_SET(c, &two);
                ++n;
            }
        sched_setaffinity(0, sizeof two, &two);
    }
    setenv("LP_NUM_THREADS", "2", 0);  // llvmpipe's rasteriser threads, matching the two cores
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!std::getenv("DISPLAY")) {
        std::string why;
        display = VirtualDisplay::start(1280, 720, &why);
        if (!display) {
            std::fprintf(stderr, "no display and no Xvfb: %s\n", why.c_str());
            return false;
        }
    }
    return true;
}

// What a measured run gives: whole-frame median and 99th percentile, milliseconds.
struct FrameFigures {
    double median = 0, p99 = 0;
};

// Draws `frames` frames after a warm-up, each simulating 1/60 s, as fast as they go.
inline int measure(Engine& engine, TimedPhysics& physics, int frames, const std::string& title, int warmup = 60,
                   FrameFigures* figures = nullptr) {
    WindowOptions o;
    o.vsync = false;
    engine.targetFrameRate = 0;   // as fast as it goes: we measure the cost of a frame
    o.fixedFrameTime = 1.0 / 60;  // and each frame simulates what a 60 fps frame would
    o.maxFrames = warmup + frames;
    Series total, logic, phys, draw, present, cpu;
    int seen = 0;
    // CPU time of the whole process (the rasteriser's threads too): on a busy machine it moves
    // less with the neighbours than the wall clock does.
    auto processCpu = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
    };
    double lastCpu = processCpu();
    o.onFrame = [&](const FrameTiming& t) {
        double p = physics.seconds;
        physics.seconds = 0;
        const double c = processCpu();
        const double frameCpu = c - lastCpu;
        lastCpu = c;
        if (seen++ < warmup) return;
        cpu.v.push_back(frameCpu);
        total.v.push_back(t.frame);
        phys.v.push_back(p);
        draw.v.push_back(t.draw);
        present.v.push_back(t.swap);
        logic.v.push_back(std::max(0.0, t.frame - p - t.draw - t.swap));
    };
    int code = runWindowed(engine, o);
    if (code != 0) return code;
    std::printf("%s: %zu frames at 1280x720 on 2 cores\n", title.c_str(), total.v.size());
    std::printf("  %-22s %8s %8s\n", "ms per frame", "median", "p99");
    auto row = [](const char* n, const Series& s) { std::printf("  %-22s %8.2f %8.2f\n", n, s.ms(0.5), s.ms(0.99)); };
    row("whole frame", total);
    row("game logic", logic);
    row("physics", phys);
    row("drawing (renderer)", draw);
    row("presenting (swap)", present);
    row("CPU, all threads", cpu);
    std::printf("  %-22s %8.2f %8.2f\n", "least frame, CPU", total.ms(0.0), cpu.ms(0.0));
    std::printf("{\"frames\":%zu,\"median_ms\":%.3f,\"p99_ms\":%.3f,\"logic_ms\":%.3f,\"physics_ms\":%.3f,"
                "\"draw_ms\":%.3f,\"swap_ms\":%.3f,\"cpu_ms\":%.3f,\"least_ms\":%.3f,\"least_cpu_ms\":%.3f}\n",
                total.v.size(), total.ms(0.5), total.ms(0.99), logic.ms(0.5), phys.ms(0.5), draw.ms(0.5),
                present.ms(0.5), cpu.ms(0.5), total.ms(0.0), cpu.ms(0.0));
    if (figures) *figures = {total.ms(0.5), total.ms(0.99)};
    return 0;
}

}  // namespace bp::bench
