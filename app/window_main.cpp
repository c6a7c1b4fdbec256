// The windowed game: the same engine and scenes drawn in an SDL2 window with sound.
#include "app/options.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_keycode.h>
#include "engine/window/window_app.h"
#include "match/main_script.h"
#include "match/player_controller2.h"
#include "match/fresh_match.h"
#include "match/match_runner.h"
#include "monetisation/ad_network.h"
#include "monetisation/desktop_url_opener.h"
#include "scenes/scenes.h"

namespace bp {

namespace {
// A video ad on the screen ends neither watched nor skipped when the window goes away.
int watchWindowForAds(void*, SDL_Event* e) {
    if (e->type == SDL_QUIT) adNetwork().windowLost();
    if (e->type == SDL_WINDOWEVENT &&
        (e->window.event == SDL_WINDOWEVENT_CLOSE || e->window.event == SDL_WINDOWEVENT_MINIMIZED ||
         e->window.event == SDL_WINDOWEVENT_HIDDEN))
        adNetwork().windowLost();
    return 1;
}
}  // namespace

int runWindow(Engine& engine, const AppOptions& opts, const ReplayFile* replay) {
    registerScenes(engine);
    // The developer keys (Q and W spin a player) only with --dev, so a stray key never does.
    if (opts.dev)
        PlayerController2::devKeyDown = [](char c) { return Input::keyHeld(c == 'Q' ? SDLK_q : SDLK_w); };
    else
        PlayerController2::devKeyDown = nullptr;
    WindowOptions w;
    w.screenshotPath = opts.screenshot;
    w.screenshotAt = opts.at;
    // With no --mode the player starts where the game starts: the loading scene, then the main
    // menu. A mode skips both and starts that match.
    const std::string mode = opts.mode;
    w.onReady = [mode, replay](Engine& e) {
        // Scenes are built once the sound card is up, so music that starts on awake is heard.
        e.loadSceneNow(mode.empty() ? 0 : 1);
        if (mode.empty()) return;
        // The match starts 12 frames into the game scene, once the controller's start-up (0.1 s)
        // is done, as the headless runner starts it: a seed plays the same match in both. The
        // window opens on the match: the menu the scene opens on is neither drawn (a replay's
        // player draws its own picture the same way) nor pressed until then.
        launchModeInScene(e, mode, replay);
    };
    engine.openUrl = openUrlOnDesktop;
    engine.endOfFrame.push_back(reapDesktopUrlOpeners);
    SDL_AddEventWatch(watchWindowForAds, nullptr);
    const int rc = runWindowed(engine, w);
    SDL_DelEventWatch(watchWindowForAds, nullptr);
    return rc;
}

}  // namespace bp
