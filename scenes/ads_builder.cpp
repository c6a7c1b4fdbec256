// The in-game ad player, the video offers and the cross-promotion panel.
#include "scenes/game_scene.h"
#include "scenes/scene_contract.h"
#include "scenes/scene_kit.h"

namespace bp {

void buildAdsUi(Scene& s) { (void)s; }
void wireAds(Scene& s) { (void)s; }
void adsContract(std::vector<ContractItem>& c) { (void)c; }

}  // namespace bp
