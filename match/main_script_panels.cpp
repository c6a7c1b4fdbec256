// The ten kick-button panels: shown and hidden by fading, never deactivated here (only the full
// reset switches them off), so a hidden panel stays active and transparent.
#include "match/main_script.h"

#include "engine/core/engine.h"
#include "engine/store/settings_store.h"
#include "foundation/settings_keys.h"
#include "match/main_script_ui.h"

namespace bp {

namespace {
// By index in controlButtons.
constexpr const char* kPanelNames[10] = {
    "onePlayer_oneButtonMode",      "twoPlayers_oneButtonMode",      "onePlayer_twoButtonsMode",
    "twoPlayers_TwoButtonsMode",    "penaltyMode_oneButtonMode",     "multiplayer_RedoneButtonMode",
    "multiplayer_RedtwoButtonsMode", "multiplayer_BlueoneButtonMode", "multiplayer_BluetwoButtonsMode",
    "cpuvscpuModeButtons"};
}  // namespace

// Kick panels appear and vanish over menus and the pause panel, which runs at time scale 0, so
// their fades keep real time.
void MainScript::showControlPanel(int i) {
    if (i < 0 || i >= int(controlButtons.size()) || !controlButtons[i]) return;
    controlButtons[i]->setActive(true);
    ms::fade(ms::named(scene(), kPanelNames[i]), 1.f, 0.1, true);
}

void MainScript::hideControlPanel(int i) {
    if (i < 0 || i >= int(controlButtons.size()) || !controlButtons[i]) return;
    controlButtons[i]->setActive(true);  // so that the fade runs
    ms::fade(ms::named(scene(), kPanelNames[i]), 0.f, 0.1, true);
}

void MainScript::oneplayer_onebuttonIn() {
    if (engine().store->getInt(keys::isMultiplayer_) != 0) return;
    showControlPanel(0);
}
void MainScript::oneplayer_onebuttonOut() { hideControlPanel(0); }
void MainScript::twoplayers_onebuttonIn() { showControlPanel(1); }
void MainScript::twoplayers_onebuttonOut() { hideControlPanel(1); }
void MainScript::oneplayer_twobuttonsIn() { showControlPanel(2); }
void MainScript::oneplayer_twobuttonsOut() { hideControlPanel(2); }
void MainScript::twoplayers_twobuttonsIn() { showControlPanel(3); }
void MainScript::twoplayers_twobuttonsOut() { hideControlPanel(3); }
void MainScript::penaltyMode_oneButtonIn() { showControlPanel(4); }
void MainScript::penaltyMode_oneButtonOut() { hideControlPanel(4); }
void MainScript::multiplayer_red_onebuttonIn() { showControlPanel(5); }
void MainScript::multiplayer_red_onebuttonOut() { hideControlPanel(5); }
void MainScript::multiplayer_red_twobuttonsIn() { showControlPanel(6); }
void MainScript::multiplayer_red_twobuttonsOut() { hideControlPanel(6); }
void MainScript::multiplayer_blue_onebuttonIn() { showControlPanel(7); }
void MainScript::multiplayer_blue_onebuttonOut() { hideControlPanel(7); }
void MainScript::multiplayer_blue_twobuttonsIn() { showControlPanel(8); }
void MainScript::multiplayer_blue_twobuttonsOut() { hideControlPanel(8); }
void MainScript::cpuvscpuIn() { showControlPanel(9); }
void MainScript::cpuvscpuOut() { hideControlPanel(9); }

void MainScript::allControlPanelsOut() {
    oneplayer_onebuttonOut();
    twoplayers_onebuttonOut();
    oneplayer_twobuttonsOut();
    twoplayers_twobuttonsOut();
    penaltyMode_oneButtonOut();
    multiplayer_red_onebuttonOut();
    multiplayer_red_twobuttonsOut();
    multiplayer_blue_onebuttonOut();
    multiplayer_blue_twobuttonsOut();
    cpuvscpuOut();
}

}  // namespace bp
