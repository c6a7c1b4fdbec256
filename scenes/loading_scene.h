// Scene 0: a plain screen with the progress text; its loadingScene brings in the game scene.
#pragma once
#include "engine/core/scene.h"

namespace bp {
void buildLoadingScene(Scene& scene);
}
