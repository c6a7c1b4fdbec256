#include "frontend/main_menu_script.h"

namespace bp {

void MainMenuScript::created() {}
void MainMenuScript::onePlayerStart() {}
void MainMenuScript::twoPlayerStart() {}
void MainMenuScript::cpuvscpuPlayerStart() {}
void MainMenuScript::penaltyMode() {}
void MainMenuScript::playerTournamentMode() {}
void MainMenuScript::closeTournamentModeScreen() {}
void MainMenuScript::turnToMainMenu() {}
void MainMenuScript::readyToGoMatchSettingsScreen() {}
void MainMenuScript::StartAfterMatchSettings() {}
void MainMenuScript::onePlayergo() {}
void MainMenuScript::twoPlayersgo() {}
void MainMenuScript::cpuvscpuPlayersgo() {}
void MainMenuScript::arrowActivatorStop() {}
void MainMenuScript::dailyAc() {}
void MainMenuScript::closeDailyFull() {}
void MainMenuScript::arrowActivatorTrig(int) {}
Routine MainMenuScript::claimclaim(int) { co_return; }
Routine MainMenuScript::goldSpriteTurner() { co_return; }
Routine MainMenuScript::arrowActivator(int) { co_return; }
Routine MainMenuScript::readyToGoMatchSettingsScreenSpamFlagNum() { co_return; }
Routine MainMenuScript::StartAfterMatchSettingsSpamFlagNum() { co_return; }
Routine MainMenuScript::canvasOff() { co_return; }
std::vector<Object*> MainMenuScript::coins() const { return {}; }

}  // namespace bp
