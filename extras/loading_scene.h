// The loading scene's only logic: load the game scene in the background, show the progress, and
// let the game scene take over once it is ready.
#pragma once
#include "engine/core/behaviour.h"

namespace bp {

struct SceneLoad;
class Object;

class loadingScene : public BehaviourOf<loadingScene> {
public:
    Object* loadingText = nullptr;  // a label
    SceneLoad* async = nullptr;
    bool asyncflag = false;

    void start() override;
    Routine sahneyukle();
    Routine aww();
    // "% " and the raw fraction, e.g. "% 0.45" (not a percentage).
    static std::string progressText(float progress);
};

}  // namespace bp
