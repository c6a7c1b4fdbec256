// Frame time of a match-like scene drawn at 1280x720: four jointed figures, the ball, pitch,
// goals, crowd stands, particles and the match UI, on two cores with Mesa's software renderer
// under Xvfb when there is no display. A whole-program run; prints the median and 99th
// percentile of the frame and of its parts (game logic, physics, drawing, presenting).
//
//   bench_window_frame_bench [--frames N] [--rain] [--part all|world|ui|none] [--screenshot FILE]
// --part draws only the 3D world, only the UI, or nothing at all (what presenting alone costs),
// to see where the drawing time goes. The drawing's real cost shows up mostly in "presenting":
// the software rasteriser finishes the frame when it is handed to the display.
#include "bench/window/demo_scene.h"
#include "bench/window/frame_meter.h"

#include <cstring>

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
    std::unique_ptr<bp::VirtualDisplay> display;
    if (!bp::bench::prepare(display)) return 1;

    bp::Engine engine;
    auto physics = std::make_unique<bp::bench::TimedPhysics>();
    auto* timed = physics.get();
    engine.setPhysics(std::move(physics));
    bp::demo::buildDemoScene(engine.scene(), {.rain = rain});
    for (bp::Object* r : engine.scene().roots()) {
        bool ui = r->name() == "UI Root";
        if ((part == "world" && ui) || (part == "ui" && !ui) || part == "none") r->setActive(false);
    }
    if (!shot.empty()) {
        bp::WindowOptions o;
        o.screenshotPath = shot;
        o.screenshotAt = 2.0;
        return bp::runWindowed(engine, o);
    }
    return bp::bench::measure(engine, *timed, frames,
                              std::string("frame_bench (demo scene") + (rain ? ", rain" : "") + ", drawing " + part + ")");
}
