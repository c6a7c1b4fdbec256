// The line-up panel with its four display models, the match settings panel and the outfit
// panels.
#include "frontend/customization.h"
#include "scenes/game_scene.h"
#include "scenes/scene_contract.h"
#include "scenes/scene_kit.h"

namespace bp {

void buildLineupUi(Scene& s) { (void)s; }
void wireLineup(Scene& s) { (void)s; }

void lineupContract(std::vector<ContractItem>& c) { (void)c; }

}  // namespace bp
