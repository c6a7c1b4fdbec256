#include "scenes/scenes.h"

#include "scenes/game_scene.h"

namespace bp {

namespace {
// Stands in for the loading scene until it is authored: hands over to the game scene at once.
void buildLoadingStub(Scene& s) {
    s.create("Loading");
    if (Engine* e = s.engine()) e->loadScene(1);
}
}  // namespace

void registerScenes(Engine& engine) {
    engine.registerScene(0, buildLoadingStub);
    engine.registerScene(1, fillGameScene);
}

}  // namespace bp
