// The match controller's online end of match. To be built with the online match; empty for now.
#include "match/main_script.h"

namespace bp {

void MainScript::MultiEnds_InFunction(int winnerTeam) { (void)winnerTeam; }

}  // namespace bp

namespace bp {

void MainScript::firstRegisterClose() {}
void MainScript::leaderBoardFullMenuOut() {}
void MainScript::RematchRequestMenuOut() {}
void MainScript::MuliplayerMenuOut() {}
void MainScript::connectionErrorFirstOut() {}
void MainScript::firstconnectionErrorFirstOut() {}
void MainScript::serverErrorOccurredFirstOut() {}
void MainScript::openRoomsButtonOut() {}
void MainScript::openBigLeaderBoardButtonOut() {}

}  // namespace bp
