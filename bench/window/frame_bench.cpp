// Frame time of a match-like scene drawn at 1280x720: four jointed figures, the ball, pitch,
// goals, crowd stands, particles and the match UI, on two cores with Mesa's software renderer
// under Xvfb when there is no display. A whole-program run; prints the median and 99th
// percentile of the frame and of its parts (game logic, physics, drawing, presenting).
//
//   bench_window_frame_bench [--frames N] [--rain] [--part all|world|ui|none] [--screenshot FILE]
// --part draws only the 3D world, only the UI, or nothing at all (what presenting alone costs),
// to see where the drawing time goes.
#include "bench/window/demo_scene.h"
#include "engine/window/virtual_display.h"
#include "engine/window/window_app.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <string>
#include <vector>

namespace {

// The physics scene, timed.
class TimedPhysics : public bp::PhysicsScene {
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
    double pct(double p) const {
        if (v.empty()) return 0;
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        size_t i = std::min(s.size() - 1, size_t(p * double(s.size() - 1) + 0.5));
        return s[i] * 1000.0;
    }
};

void pinToTwoCores() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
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

}  // namespace

int main(int argc, char** argv) {
    int frames = 600;
    bool rain = false;
    std::string shot, part = "all";
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::max(10, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--rain")) rain = true;
        else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) shot = argv[++i];
        else if (!std::strcmp(argv[i], "--part") && i + 1 < argc) part = argv[++i];
    }
    pinToTwoCores();
    setenv("LP_NUM_THREADS", "2", 0);  // llvmpipe's rasteriser threads, matching the two cores
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::unique_ptr<bp::VirtualDisplay> display;
    if (!std::getenv("DISPLAY")) {
        std::string why;
        display = bp::VirtualDisplay::start(1280, 720, &why);
        if (!display) {
            std::fprintf(stderr, "frame_bench: no display and no Xvfb: %s\n", why.c_str());
            return 1;
        }
    }

    bp::Engine engine;
    auto physics = std::make_unique<TimedPhysics>();
    TimedPhysics* timed = physics.get();
    engine.setPhysics(std::move(physics));
    bp::demo::buildDemoScene(engine.scene(), {.rain = rain});
    for (bp::Object* r : engine.scene().roots()) {
        bool ui = r->name() == "UI Root";
        if ((part == "world" && ui) || (part == "ui" && !ui) || part == "none") r->setActive(false);
    }

    bp::WindowOptions o;
    o.vsync = false;
    if (!shot.empty()) {
        o.screenshotPath = shot;
        o.screenshotAt = 2.0;
        return bp::runWindowed(engine, o);
    }
    engine.targetFrameRate = 0;   // as fast as it goes: we measure the cost of a frame
    o.fixedFrameTime = 1.0 / 60;  // and each frame simulates what a 60 fps frame would
    const int warmup = 60;
    o.maxFrames = warmup + frames;
    Series total, logic, phys, draw, present;
    int seen = 0;
    o.onFrame = [&](const bp::FrameTiming& t) {
        double p = timed->seconds;
        timed->seconds = 0;
        if (seen++ < warmup) return;
        total.v.push_back(t.frame);
        phys.v.push_back(p);
        draw.v.push_back(t.draw);
        present.v.push_back(t.swap);
        logic.v.push_back(std::max(0.0, t.frame - p - t.draw - t.swap));
    };
    int code = bp::runWindowed(engine, o);
    if (code != 0) return code;
    std::printf("frame_bench: %zu frames at 1280x720 on 2 cores (llvmpipe%s), drawing %s\n", total.v.size(),
                rain ? ", rain" : "", part.c_str());
    std::printf("  %-22s %8s %8s\n", "ms per frame", "median", "p99");
    auto row = [](const char* n, const Series& s) { std::printf("  %-22s %8.2f %8.2f\n", n, s.pct(0.5), s.pct(0.99)); };
    row("whole frame", total);
    row("game logic", logic);
    row("physics", phys);
    row("drawing (renderer)", draw);
    row("presenting (swap)", present);
    std::printf("{\"frames\":%zu,\"median_ms\":%.3f,\"p99_ms\":%.3f,\"logic_ms\":%.3f,\"physics_ms\":%.3f,"
                "\"draw_ms\":%.3f,\"swap_ms\":%.3f}\n",
                total.v.size(), total.pct(0.5), total.pct(0.99), logic.pct(0.5), phys.pct(0.5), draw.pct(0.5),
                present.pct(0.5));
    return 0;
}
