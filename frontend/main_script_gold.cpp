// Stubs until the wallet is built.
#include "match/main_script.h"

namespace bp {

Routine MainScript::gainGoldAnim(int) { co_return; }
Routine MainScript::gainGoldAnimMultiEnds(int) { co_return; }
Routine MainScript::gainGoldAnimTournament(int) { co_return; }
Routine MainScript::gainGoldAnimDailyRew(int) { co_return; }
Routine MainScript::gainGoldAnimAfterTournamentMatch(int) { co_return; }
Routine MainScript::canClaimGoldStatusChanger() { co_return; }
void MainScript::inGoldPanelOpen() {}
void MainScript::inGoldPanelClose() {}
void MainScript::insuffGoldOpen() {}
void MainScript::insuffGoldClose() {}
void MainScript::insuffGold_formOpen() {}
void MainScript::insuffGold_formClose() {}
void MainScript::dailyRewPanelOpen() {}
void MainScript::dailyRewPanelClose() {}
void MainScript::refreshGoldLabels() {}

}  // namespace bp
