// The windowed game: the same engine and scenes drawn in an SDL2 window with sound.
#include "app/options.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"

#include <SDL2/SDL_keycode.h>
#include "engine/window/window_app.h"
#include "match/main_script.h"
#include "match/player_controller2.h"
#include "match/match_runner.h"
#include "scenes/scenes.h"

namespace bp {

int runWindow(Engine& engine, const AppOptions& opts) {
    registerScenes(engine);
    // The developer keys (Q and W spin a player) only with --dev, so a stray key never does.
    if (opts.dev)
        PlayerController2::devKeyDown = [](char c) { return Input::keyHeld(c == 'Q' ? SDLK_q : SDLK_w); };
    else
        PlayerController2::devKeyDown = nullptr;
    WindowOptions w;
    w.screenshotPath = opts.screenshot;
    w.screenshotAt = opts.at;
    // Scenes are built once the sound card is up, so music that starts on awake is heard.
    w.onReady = [mode = opts.mode](Engine& e) {
        if (mode.empty()) {
            e.loadSceneNow(0);  // the loading scene hands over to the game scene
            return;
        }
        // Straight into that match, once the controller has finished its start-up (0.1 s in).
        e.loadSceneNow(1);
        double startAt = e.clock().time() + 0.2;
        auto started = std::make_shared<bool>(false);
        e.endOfFrame.push_back([&e, startAt, started, mode] {
            if (*started || e.clock().time() < startAt) return;
            *started = true;
            if (Object* o = e.scene().find("MainObj"))
                if (auto* m = o->get<MainScript>()) startMatchMode(*m, mode);
        });
    };
    return runWindowed(engine, w);
}

}  // namespace bp
