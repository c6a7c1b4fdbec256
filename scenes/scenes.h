// The game's two scenes by index: 0 the loading scene, which hands over to 1, the game scene.
#pragma once
#include "engine/core/engine.h"

namespace bp {

void registerScenes(Engine& engine);

// The loading scene: for now it loads the game scene at once.
void buildLoadingScene(Scene& scene);

}  // namespace bp
