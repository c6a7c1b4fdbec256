// The match controller's online end of match. To be built with the online match; empty for now.
#include "match/main_script.h"

namespace bp {

void MainScript::MultiEnds_InFunction(int winnerTeam) { (void)winnerTeam; }

}  // namespace bp

namespace bp {

// Until the online screens are built, closing one only lowers its flag.
void MainScript::firstRegisterClose() { firstRegistertoMultiplayer = false; }
void MainScript::leaderBoardFullMenuOut() { leaderBoardFullFlag = false; }
void MainScript::RematchRequestMenuOut() { multiRematchRequestFlag = false; }
void MainScript::MuliplayerMenuOut() { multiplayerOpenFlag = false; }
void MainScript::connectionErrorFirstOut() { connectionErrorOpenFlag = false; }
void MainScript::firstconnectionErrorFirstOut() { firstconnectionErrorOpenFlag = false; }
void MainScript::serverErrorOccurredFirstOut() { serverErrorOccurred = false; }
void MainScript::openRoomsButtonOut() { joinRoomFlag = false; }
void MainScript::openBigLeaderBoardButtonOut() { inBigLeaderBoardFlag = false; }

}  // namespace bp
