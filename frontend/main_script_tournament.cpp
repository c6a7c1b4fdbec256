// The match controller's tournament operations that the match calls. To be built with the
// tournament; empty for now.
#include "match/main_script.h"

namespace bp {

void MainScript::tournamentCheck() {}
void MainScript::redWinsTournament_InFunction() {}
void MainScript::blueWinsTournament_InFunction() {}
void MainScript::youCantRestartOpen() {}
void MainScript::tournamentSureQuitOpen() {}
void MainScript::FixturClose() {}

}  // namespace bp

namespace bp {

void MainScript::youCantRestartClose() {}
void MainScript::tournamentSureQuitClose() {}
void MainScript::amateurNeedClose() {}
void MainScript::seniorNeedClose() {}
void MainScript::chooseCountryClose() {}

}  // namespace bp
