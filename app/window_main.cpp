// The windowed game: the same engine and scenes drawn in an SDL2 window with sound.
#include "app/options.h"
#include "engine/core/engine.h"
#include "engine/window/window_app.h"
#include "scenes/scenes.h"

#include <iostream>

namespace bp {

int runWindow(Engine& engine, const AppOptions& opts) {
    registerScenes(engine);
    // Straight into a match when asked; otherwise the loading scene, then the game scene.
    engine.loadSceneNow(0);
    WindowOptions w;
    w.screenshotPath = opts.screenshot;
    w.screenshotAt = opts.at;
    return runWindowed(engine, w);
}

}  // namespace bp
