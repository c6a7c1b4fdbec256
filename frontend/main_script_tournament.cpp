// The match controller's tournament operations that the match calls. To be built with the
// tournament; empty for now.
#include "match/main_script.h"

namespace bp {

void MainScript::tournamentCheck() {}
void MainScript::redWinsTournament_InFunction() {}
void MainScript::blueWinsTournament_InFunction() {}
void MainScript::youCantRestartOpen() {}
void MainScript::tournamentSureQuitOpen() {}
void MainScript::FixturClose() { inFixtureOpenFlag = false; }

}  // namespace bp

namespace bp {

// Until the tournament's panels are built, closing one only lowers its flag.
void MainScript::youCantRestartClose() { youcantrestartFlag = false; }
void MainScript::tournamentSureQuitClose() { tournamentSureQuitFlag = false; }
void MainScript::amateurNeedClose() { inNeedCompleteAmateur = false; }
void MainScript::seniorNeedClose() { inNeedCompleteSenior = false; }
void MainScript::chooseCountryClose() { inSelectCountryOpenFlag = false; }

}  // namespace bp
