// The windowed game: the same engine and scenes drawn in an SDL2 window with sound.
#include "app/options.h"
#include "engine/core/engine.h"
#include "engine/window/window_app.h"
#include "match/main_script.h"
#include "match/match_runner.h"
#include "scenes/scenes.h"

namespace bp {

int runWindow(Engine& engine, const AppOptions& opts) {
    registerScenes(engine);
    if (opts.mode.empty()) {
        engine.loadSceneNow(0);  // the loading scene hands over to the game scene
    } else {
        // Straight into that match, once the controller has finished its start-up (0.1 s in).
        engine.loadSceneNow(1);
        double startAt = engine.clock().time() + 0.2;
        auto started = std::make_shared<bool>(false);
        engine.endOfFrame.push_back([&engine, startAt, started, mode = opts.mode] {
            if (*started || engine.clock().time() < startAt) return;
            *started = true;
            if (Object* o = engine.scene().find("MainObj"))
                if (auto* m = o->get<MainScript>()) startMatchMode(*m, mode);
        });
    }
    WindowOptions w;
    w.screenshotPath = opts.screenshot;
    w.screenshotAt = opts.at;
    return runWindowed(engine, w);
}

}  // namespace bp
