// Every object name, tag, child and component the game looks up in the game scene, so a scene
// that lacks one is reported by its exact name when it loads.
#pragma once
#include "foundation/scene_contract.h"

#include <string>
#include <vector>

namespace bp {

std::vector<ContractItem> gameSceneContract();
// One line per missing piece; empty when the scene holds everything the game looks up.
std::vector<std::string> checkGameSceneContract(const Scene& scene);

}  // namespace bp
