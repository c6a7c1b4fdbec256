// Every object name, tag, child and component the game looks up in the game scene, so a scene
// that lacks one is reported by its exact name when it loads.
#pragma once
#include "foundation/scene_contract.h"

#include <string>
#include <vector>

namespace bp {

std::vector<ContractItem> gameSceneContract();
// The pieces of the menus (menu_builder.cpp) and of the line-up and outfits (lineup_builder.cpp).
void frontEndContract(std::vector<ContractItem>& c);
void lineupContract(std::vector<ContractItem>& c);
void tournamentContract(std::vector<ContractItem>& c);  // tournament_builder.cpp
void adsContract(std::vector<ContractItem>& c);         // ads_builder.cpp
void onlineContract(std::vector<ContractItem>& c);      // online_builder.cpp
// One line per missing piece; empty when the scene holds everything the game looks up.
std::vector<std::string> checkGameSceneContract(const Scene& scene);

}  // namespace bp
