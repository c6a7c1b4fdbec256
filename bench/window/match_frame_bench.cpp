// Frame time of the real game: a CPU-against-CPU match in the game scene, drawn at 1280x720 on
// two cores (Mesa's software renderer under Xvfb when there is no display), with the share of
// game logic, physics and drawing. A whole-program run.
//
//   bench_window_match_frame_bench [--frames N] [--seed S]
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
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::max(10, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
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
            if (started || engine.clock().time() < 0.2) return;
            started = true;
            if (bp::Object* o = engine.scene().find("MainObj"))
                if (auto* m = o->get<bp::MainScript>()) bp::startMatchMode(*m, "cpu");
        });
        code = bp::bench::measure(engine, *timed, frames, "match_frame_bench (CPU against CPU, seed " + std::to_string(seed) + ")");
        if (bp::Object* o = engine.scene().find("MainObj"))
            if (auto* m = o->get<bp::MainScript>())
                std::printf("  match: %s, %.1f s simulated, %llu physics steps, score %d - %d\n",
                            started ? "played" : "never started", engine.clock().time(),
                            (unsigned long long)engine.clock().fixedStepCount(), m->blueTeamScore, m->redTeamScore);
    }
    store.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return code;
}
