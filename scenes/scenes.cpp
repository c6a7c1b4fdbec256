/*
 * Gives the engine the two scene builders under fixed indexes, 0 and 1.
 */
#include "scenes/scenes.h"

#include "scenes/game_scene.h"
#include "scenes/loading_scene.h"

namespace bp {

void registerScenes(Engine& engine) {
    engine.registerScene(0, buildLoadingScene);
    engine.registerScene(1, fillGameScene);
}

}  // namespace bp
