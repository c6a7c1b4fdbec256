// The tournament: the cup levels, the country chooser, the bracket and the tournament panels.
#include "scenes/game_scene.h"
#include "scenes/scene_contract.h"
#include "scenes/scene_kit.h"

namespace bp {

void buildTournamentUi(Scene& s) { (void)s; }
void wireTournament(Scene& s) { (void)s; }
void tournamentContract(std::vector<ContractItem>& c) { (void)c; }

}  // namespace bp
