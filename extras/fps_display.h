// The match camera's motion and shakes on "Main Camera". Only the crossbar shake the ball calls
// exists so far (empty); the camera motion is still to be built with the window.
#pragma once
#include "engine/core/behaviour.h"

namespace bp {

class FPSDisplay : public BehaviourOf<FPSDisplay> {
public:
    void ShakeCamDirek();
};

}  // namespace bp
