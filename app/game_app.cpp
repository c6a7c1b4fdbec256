#include "app/game_app.h"

#include "engine/audio/recording_backend.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/random/random.h"
#include "engine/store/settings_store.h"

#include <chrono>
#include <filesystem>
#include <iostream>

namespace bp {

namespace {
std::filesystem::path dataDirOf(const AppOptions& o) {
    return o.dataDir.empty() ? SettingsStore::defaultDataDir() : std::filesystem::path(o.dataDir);
}
}  // namespace

int runGame(const AppOptions& opts) {
    namespace fs = std::filesystem;
    fs::path dir = dataDirOf(opts);
    std::error_code ec;
    fs::create_directories(dir, ec);
    log::open(dir / "brawlpitch.log", opts.verbose);
    rng().seed(opts.seed ? *opts.seed
                         : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));

    std::string err;
    auto store = SettingsStore::open(dir / "settings.db", &err);
    if (!store) {
        std::cerr << "brawlpitch: cannot open the stored settings: " << err << "\n";
        return 1;
    }

    Engine engine;
    engine.store = store.get();
    engine.endOfFrame.push_back([s = store.get()] { s->commitFrame(); });
    RecordingBackend silent;
    engine.audio = &silent;

    if (opts.headless) {
        int frames = opts.frames >= 0 ? opts.frames : 600;
        for (int i = 0; i < frames && !engine.quitRequested; ++i) engine.runFrame(1.0 / 60.0);
        return 0;
    }
    std::cerr << "brawlpitch: the window is not built yet; run with --headless\n";
    return 1;
}

}  // namespace bp
