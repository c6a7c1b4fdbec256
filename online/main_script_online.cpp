// The match controller's online end of match. To be built with the online match; empty for now.
#include "match/main_script.h"

namespace bp {

void MainScript::MultiEnds_InFunction(int winnerTeam) { (void)winnerTeam; }

}  // namespace bp
