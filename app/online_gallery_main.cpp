// brawlpitch-online-gallery DIR: plays through the online screens in a window against the game's
// own server (a scratch store and a scratch server database) and writes the README's pictures of
// them: the register screen, the profile, the full leaderboard, the world-cup league, the lobby's
// search, a victory and the connection countdown.
// Run it under Xvfb where there is no desktop: xvfb-run -s "-screen 0 1280x720x24" ...
#include "engine/core/engine.h"
#include "engine/net/network.h"
#include "engine/random/random.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "engine/window/screenshot.h"
#include "engine/window/window_app.h"
#include "foundation/settings_keys.h"
#include "match/goal_script.h"
#include "match/ball_start.h"
#include "match/main_script.h"
#include "match/match_runner.h"
#include "monetisation/tarvok_ads.h"
#include "online/api_class.h"
#include "online/global_world_cup.h"
#include "scenes/scenes.h"
#include "server/embedded_server.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace bp;

namespace {

// One picture: what to do to reach the screen, what must hold before it is taken, and how many
// frames to let it settle once it holds.
struct Shot {
    std::string name;
    std::function<void(Scene&)> go;
    std::function<bool(Scene&)> ready;
    int settle;
};

MainScript& mainOf(Scene& s) { return *s.find("MainObj")->get<MainScript>(); }
ApiClass_& apiOf(Scene& s) { return *s.findAny("Online Root")->get<ApiClass_>(); }
globalWorldCup& cupOf(Scene& s) { return *s.findAny("globalWorldCup")->get<globalWorldCup>(); }
SettingsStore& store() { return *engine().store; }
float alpha(Scene& s, const char* name) {
    Object* o = s.findAny(name);
    return o ? getAlpha(*o) : 0.f;
}
bool running(Scene& s) {
    MainScript& m = mainOf(s);
    return m._1player && (m.blueAttacking || m.redttacking);
}
bool verified() { return store().getString(keys::netStatus_) == "NetVerified"; }

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    fs::path out = argc > 1 ? argv[1] : "docs/gallery";
    fs::create_directories(out);
    ScratchGame game;
    if (!game.ok()) {
        std::cerr << "brawlpitch-online-gallery: " << game.error() << "\n";
        return 1;
    }
    const fs::path db = fs::temp_directory_path() / ("brawlpitch-online-gallery-" + std::to_string(::getpid()) + ".db");
    auto server = server::EmbeddedServer::start({.database = db, .seedPlayers = 300});
    if (!server) {
        std::cerr << "brawlpitch-online-gallery: the game server did not start\n";
        return 1;
    }
    Engine& e = game.engine();
    auto network = net::Network::attach(e, {.baseUrl = server->baseUrl()});
    SettingsStore& st = *e.store;
    // Past the first launch (no daily panel, the kit locks written), with gold for the rooms.
    st.setInt(keys::firstOpenforDailyRew, 1);
    st.setInt(keys::FirstLogin, 1);
    st.setInt(keys::firstStartStatus, 1);
    st.setInt(keys::twoButtonsToggleStatus, 1);
    for (auto role : keys::kitRoles)
        for (int i = 0; i < keys::kitCount; ++i) st.setInt(keys::formalarLockStatus(role, i), i == 0 ? 0 : 1);
    st.setInt(keys::currentGold_, 1500);
    rng().seed(11);
    registerScenes(e);

    auto goalsFor = [](Scene& s) {
        // The player's side scores the way a goal trigger scores, whenever a goal may count.
        MainScript& m = mainOf(s);
        if (!m.canGoal || m.goalWidgetEnable || m.gameEndFlag) return;
        Object* ball = s.find("SoccerBall");
        if (auto* b = ball->get<ballStart>()) b->goalEnable = false;
        const bool blue = store().getInt(keys::currentSide) == 1;
        auto* g = ball->get<goalScript>();
        if (blue) g->startRoutine("blueGoal_InFunction", m.blueGoal_InFunction());
        else g->startRoutine("redGoal_InFunction", m.redGoal_InFunction());
        m.goalFlagChangerTrigger();
    };

    const std::vector<Shot> shots = {
        {"online-register",
         [](Scene& s) {
             // The cross-promotion that greets a launch is put away first.
             if (Object* promo = s.findAny("TarvokAds"))
                 if (auto* t = promo->get<tarvok_ads>(); t && t->isOpen()) t->reklamKapa();
             apiOf(s).startFake();
         },
         [](Scene& s) { return alpha(s, "RegisterScreen") > 0.99f; }, 20},
        {"online-profile",
         [](Scene& s) {
             s.findAny("nicknameField")->get<TextInput>()->text = "Gallery Star";
             apiOf(s).tryRegisterUsername();
         },
         [](Scene& s) {
             return mainOf(s).multiplayerOpenFlag && alpha(s, "MultiplayerPanel") > 0.99f &&
                    s.findAny("howManyDaysLeft")->get<Label>()->text != "[ffcc00]-[-]";
         },
         20},
        {"online-leaderboard", [](Scene& s) { mainOf(s).leaderBoardFullMenuIn(); },
         [](Scene& s) { return alpha(s, "LeaderBoardFull") > 0.99f && apiOf(s).currentPage > 0; }, 30},
        {"online-world-cup",
         [](Scene& s) {
             mainOf(s).leaderBoardFullMenuOut();
             mainOf(s).onlineBackToMainMenu();
             store().setString(keys::currentCountryIOC, "TUR");
             store().setInt(keys::firstTimeChoose, 1);
             cupOf(s).openWorldCupPanel();
             cupOf(s).joinToCup();
         },
         [](Scene& s) { return !cupOf(s).currentMatchInfo[0].empty() && alpha(s, "worldCupMainPanel") > 0.99f; }, 40},
        {"",
         [](Scene& s) {
             cupOf(s).closeWorldCupPanel();
             apiOf(s).startFake();
         },
         [](Scene& s) { return mainOf(s).multiplayerOpenFlag && alpha(s, "MultiplayerPanel") > 0.99f; }, 1},
        {"", [](Scene& s) { mainOf(s).openRoomsButtonIn(); },
         [](Scene& s) { return alpha(s, "joinRoomPanel") > 0.99f; }, 10},
        {"online-search", [](Scene& s) { apiOf(s).mpRoom_1(); },
         [](Scene& s) { return mainOf(s).inMultiOppSearching && alpha(s, "startingMultiplayerMatch") > 0.99f; }, 20},
        {"online-victory", [](Scene&) {}, [&](Scene& s) {
             if (running(s)) goalsFor(s);
             return alpha(s, "MultiEndGamePanel") > 0.99f;
         },
         60},
        {"online-countdown",
         [](Scene& s) { mainOf(s).MultiGoNextMatch(); },
         [&](Scene& s) {
             // Once the next match runs, the server goes away: the watch freezes the match.
             if (running(s) && server) server.reset();
             return mainOf(s).netProblemDetectFlag && alpha(s, "netProblemDetected") > 0.99f;
         },
         200},
    };

    size_t next = 0;
    int wait = 30;  // the scene's start-up first
    bool pending = false, ok = true;
    long frames = 0;
    WindowOptions w;
    w.fixedFrameTime = 1.0 / 60.0;
    w.vsync = false;
    w.onReady = [&](Engine& en) {
        en.loadSceneNow(1);
        auto draw = en.render;
        en.render = [&, draw] {
            if (draw) draw();
            if (++frames > 60 * 600) {
                std::cerr << "brawlpitch-online-gallery: the screens did not come in time\n";
                ok = false;
                en.quit();
                return;
            }
            if (!verified() && next == 0) return;
            Scene& s = en.scene();
            if (pending) {
                if (!shots[next - 1].ready(s)) return;
                pending = false;
                wait = shots[next - 1].settle;
            }
            if (--wait > 0) return;
            if (next > 0 && !shots[next - 1].name.empty()) {
                fs::path file = out / (shots[next - 1].name + ".png");
                bool wrote = writeScreenshot(file);
                ok &= wrote;
                std::cout << (wrote ? "wrote " : "could not write ") << file.string() << "\n";
            }
            if (next == shots.size()) {
                en.quit();
                return;
            }
            shots[next].go(s);
            pending = true;
            ++next;
        };
    };
    int rc = runWindowed(e, w);
    network.reset();
    server.reset();
    fs::remove(db);
    return rc != 0 ? rc : (ok && next == shots.size() ? 0 : 1);
}
