// The online screens: connection, registration, profile and leaderboards, lobby, the online
// end of match and the world-cup league.
#include "scenes/game_scene.h"
#include "scenes/scene_contract.h"
#include "scenes/scene_kit.h"

namespace bp {

void buildOnlineUi(Scene& s) { (void)s; }
void wireOnline(Scene& s) { (void)s; }
void onlineContract(std::vector<ContractItem>& c) { (void)c; }

}  // namespace bp
