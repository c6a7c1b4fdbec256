// The menus around the match: the main menu, the settings panel with its toggles, the quit
// countdown and the leave-match question, the gold panels and the daily reward.
#include "frontend/main_menu_script.h"
#include "match/main_script.h"
#include "scenes/game_scene.h"
#include "scenes/scene_contract.h"
#include "scenes/scene_kit.h"

namespace bp {

void buildFrontEndUi(Scene& s) {
    Object& ui = *s.findAny("UI Root");
    // The settings toggles the match reads at start-up; the panel shows until start-up is done.
    Object& settings = kit::panel(s, "SettingsPanel", &ui, 0.f, true);
    float y = 160.f;
    for (const char* t : {"musicToggleSprite", "effectsToggleSprite", "replaysToggleSprite", "twoButtonsToggleSprite",
                          "endlessToggleSprite"}) {
        kit::sprite(s, t, &settings, {180.f, y}, "toggleOff", {90.f, 90.f});
        y -= 100.f;
    }

    Object& quit = kit::panel(s, "quitPanel", &ui, 0.f, false);
    kit::label(s, "quittimercounter", &quit, {0.f, 0.f}, "", 40);
    kit::panel(s, "areyousureexit", &ui, 0.f, false);

    Object& menu = kit::panel(s, "MainMenuButtonsPanel", &ui, 1.f, true);
    menu.add<MainMenuScript>();
    kit::node(s, "clipcastOpenButtonMainMenu", &menu);
    kit::panel(s, "OnlinePanel", &ui, 0.f, false);
}

void wireFrontEnd(Scene& s) { (void)s; }

void frontEndContract(std::vector<ContractItem>& c) { (void)c; }

}  // namespace bp
