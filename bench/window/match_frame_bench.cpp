// Frame time of the real game: a CPU-against-CPU match in the game scene, drawn at 1280x720 on
// two cores (Mesa's software renderer under Xvfb when there is no display), with the share of
// game logic, physics and drawing. A whole-program run.
//
//   bench_window_match_frame_bench [--frames N] [--seed S] [--still S] [--screenshot FILE --at S]
// --still S plays S seconds of the match, then holds it (time scale 0) and draws that same
// picture again and again: the drawing's own cost, free of what the match does, whose least
// value barely moves on a busy machine (compare changes to the renderer with it). --screenshot
// writes the frame at S simulated seconds instead.
#include "bench/window/frame_meter.h"
#include "engine/audio/recording_backend.h"
#include "engine/random/random.h"
#include "engine/store/settings_store.h"
#include "match/main_script.h"
#include "match/match_runner.h"
#include "scenes/scenes.h"

#include <cstring>
#include <filesystem>
#include <unistd.h>

int main(int argc, char** argv) {
    int frames = 900;
    uint64_t seed = 3;
    double still = -1, at = 6;
    std::string shot;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::max(10, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--still") && i + 1 < argc) still = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) shot = argv[++i];
        else if (!std::strcmp(argv[i], "--at") && i + 1 < argc) at = std::atof(argv[++i]);
    }
    std::unique_ptr<bp::VirtualDisplay> display;
    if (!bp::bench::prepare(display)) return 1;

    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("bp_match_frame_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string err;
    auto store = bp::SettingsStore::open(dir / "settings.db", &err);
    if (!store) {
        std::fprintf(stderr, "match_frame_bench: %s\n", err.c_str());
        return 1;
    }
    bp::rng().seed(seed);
    bp::RecordingBackend silent;
    int code = 0;
    bp::bench::FrameFigures figures;
    {
        bp::Engine engine;
        engine.store = store.get();
        engine.audio = &silent;
        auto physics = std::make_unique<bp::bench::TimedPhysics>();
        auto* timed = physics.get();
        engine.setPhysics(std::move(physics));
        bp::registerScenes(engine);
        engine.loadSceneNow(1);
        // As the app's --mode does: the match starts once the controller's start-up has run.
        bool started = false;
        engine.endOfFrame.push_back([&] {
            if (still >= 0 && started && engine.clock().time() >= 0.2 + still) engine.clock().setTimeScale(0);
            if (started || engine.clock().time() < 0.2) return;
            started = true;
            if (bp::Object* o = engine.scene().find("MainObj"))
                if (auto* m = o->get<bp::MainScript>()) bp::startMatchMode(*m, "cpu");
        });
        if (!shot.empty()) {
            bp::WindowOptions o;
            o.screenshotPath = shot;
            o.screenshotAt = at;
            code = bp::runWindowed(engine, o);
        } else {
            const std::string title = still >= 0 ? "match_frame_bench (one picture of seed " + std::to_string(seed) +
                                                       " held at " + std::to_string(still) + " s)"
                                                 : "match_frame_bench (CPU against CPU, seed " + std::to_string(seed) + ")";
            code = bp::bench::measure(engine, *timed, frames, title, still >= 0 ? int(still * 60) + 20 : 60, &figures);
        }
        if (bp::Object* o = engine.scene().find("MainObj"))
            if (auto* m = o->get<bp::MainScript>())
                std::printf("  match: %s, %.1f s simulated, %llu physics steps, score %d - %d\n",
                            started ? "played" : "never started", engine.clock().time(),
                            (unsigned long long)engine.clock().fixedStepCount(), m->blueTeamScore, m->redTeamScore);
    }
    store.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
    // The aim: a median frame under 8 ms and a 99th percentile under 12 ms. Each ratio is the aim
    // over the figure (1 or more meets it); the smaller of the two is the one that counts.
    if (code == 0 && shot.empty()) {
        const double rm = 8.0 / std::max(1e-6, figures.median), rp = 12.0 / std::max(1e-6, figures.p99);
        std::printf("ratio to aim: %.2f (median %.2f ms against 8 ms: %.2f; p99 %.2f ms against 12 ms: %.2f)\n",
                    std::min(rm, rp), figures.median, rm, figures.p99, rp);
    }
    return code;
}
