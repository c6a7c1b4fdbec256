// brawlpitch-menu-gallery DIR [WIDTH HEIGHT]: walks the screens around the match in a window on a
// scratch store and writes the README's pictures of them: the main menu, the line-up with a kit
// for sale, the match settings, the settings panel, the daily reward, a not-enough-gold panel and
// the tournament's cups, country chooser, bracket and reward.
// At a size other than 1280x720 the names get the size appended (menu-800x800.png).
// Run it under Xvfb where there is no desktop: xvfb-run -s "-screen 0 2560x1440x24" ...
#include "engine/core/engine.h"
#include "engine/random/random.h"
#include "engine/store/settings_store.h"
#include "engine/window/screenshot.h"
#include "engine/window/window_app.h"
#include "foundation/settings_keys.h"
#include "frontend/customization.h"
#include "frontend/main_menu_script.h"
#include "match/main_script.h"
#include "match/match_runner.h"
#include "scenes/scenes.h"

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

using namespace bp;

namespace {

// One picture: what to do to reach the screen, then how many frames to let it settle.
struct Shot {
    std::string name;
    std::function<void(MainScript&, MainMenuScript&, Customization&)> go;
    int settle;
};

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    fs::path out = argc > 1 ? argv[1] : "docs/gallery";
    WindowOptions w;
    if (argc > 3) {
        w.width = std::stoi(argv[2]);
        w.height = std::stoi(argv[3]);
    }
    const std::string suffix =
        w.width == 1280 && w.height == 720 ? "" : "-" + std::to_string(w.width) + "x" + std::to_string(w.height);
    fs::create_directories(out);
    ScratchGame game;
    if (!game.ok()) {
        std::cerr << "brawlpitch-menu-gallery: " << game.error() << "\n";
        return 1;
    }
    Engine& e = game.engine();
    rng().seed(3);
    registerScenes(e);

    const std::vector<Shot> shots = {
        {"daily", [](MainScript&, MainMenuScript&, Customization&) {}, 40},  // a first launch opens it
        {"menu", [](MainScript&, MainMenuScript& mm, Customization&) { mm.closeDailyFull(); }, 40},
        {"settings", [](MainScript& m, MainMenuScript&, Customization&) { m.settingsMenuIn(); }, 30},
        {"lineup",
         [](MainScript& m, MainMenuScript& mm, Customization& c) {
             m.settingsMenuOut();
             mm.onePlayerStart();
             c.bluepivotRight();
             c.bluepivotRight();
         },
         40},
        {"gold-panel",
         [](MainScript&, MainMenuScript&, Customization& c) {
             for (int i = 0; i < 3; ++i) c.bluepivotLeft();  // from kit 2 round to the dearest, kit 39
             c.BuyFormbluepivot();
         },
         40},
        {"match-settings",
         [](MainScript& m, MainMenuScript& mm, Customization& c) {
             m.insuffGold_formClose();
             c.bluepivotRight();
             mm.readyToGoMatchSettingsScreen();
         },
         60},
        // The CPU's level chosen beside the weather and the power-ups: one step right is hard.
        {"match-settings-cpu-level", [](MainScript&, MainMenuScript&, Customization& c) { c.cpuLevelButtonRight(); }, 30},
        // The tournament: the cups, the country chooser after level 1's fee, the bracket as the
        // two semi-final winners reach the final, and the champion's reward waiting to be claimed.
        {"tournament-cups",
         [](MainScript&, MainMenuScript& mm, Customization& c) {
             c.MatchSettingsPanelPanelOut();
             mm.turnToMainMenu();
             mm.playerTournamentMode();
         },
         40},
        {"tournament-countries", [](MainScript& m, MainMenuScript&, Customization&) { m.tournament_1(); }, 40},
        {"tournament-bracket",
         [](MainScript& m, MainMenuScript&, Customization&) {
             m.pickCountry(m.scene().findAny("TUR"));
             SettingsStore& st = *engine().store;
             st.setInt(keys::tournamentMatchStatus, 1);
             st.setInt(keys::tournament_firstMatch_Status, 1);
             st.setInt(keys::sagAltKazanan, 1);
             m.FixturStarting();
         },
         330},
        {"tournament-reward",
         [](MainScript& m, MainMenuScript&, Customization&) {
             SettingsStore& st = *engine().store;
             st.setInt(keys::tournamentMatchStatus, 2);
             st.setInt(keys::tournament_secondMatch_Status, 1);
             m.FixturStarting();
         },
         500},
    };

    size_t next = 0;
    int wait = 30;  // the scene's start-up first
    bool ok = true;
    w.fixedFrameTime = 1.0 / 60.0;
    w.vsync = false;
    w.onReady = [&](Engine& en) {
        en.loadSceneNow(1);
        auto draw = en.render;
        en.render = [&, draw] {
            if (draw) draw();
            if (--wait > 0) return;
            if (next > 0) {
                fs::path file = out / (shots[next - 1].name + suffix + ".png");
                bool wrote = writeScreenshot(file);
                ok &= wrote;
                std::cout << (wrote ? "wrote " : "could not write ") << file.string() << "\n";
            }
            if (next == shots.size()) {
                en.quit();
                return;
            }
            Object* mainObj = en.scene().find("MainObj");
            auto* m = mainObj->get<MainScript>();
            auto* c = mainObj->get<Customization>();
            auto* mm = en.scene().find("MainMenuButtonsPanel")->get<MainMenuScript>();
            shots[next].go(*m, *mm, *c);
            wait = shots[next].settle;
            ++next;
        };
    };
    int rc = runWindowed(e, w);
    return rc != 0 ? rc : (ok && next == shots.size() ? 0 : 1);
}
