// The game's two scenes by index: 0 the loading scene, which hands over to 1, the game scene.
#pragma once
#include "engine/core/engine.h"

namespace bp {

void registerScenes(Engine& engine);

}  // namespace bp
