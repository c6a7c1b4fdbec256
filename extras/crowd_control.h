// The two crowd stands behind each goal bob up and down for ever; a side's stand bobs faster
// while its goal is celebrated (the match controller sets the speeds).
#pragma once
#include "engine/core/behaviour.h"

namespace bp {

class crowdControl : public BehaviourOf<crowdControl> {
public:
    Object* crowd1 = nullptr;    // blue side
    Object* crowd2 = nullptr;    // red side
    Object* crowd1_1 = nullptr;  // blue side
    Object* crowd2_1 = nullptr;  // red side
    float blueCrowdSpeed = 0.6f;  // seconds per half-bob
    float redCrowdSpeed = 0.6f;

    void start() override;

    Routine startInit();
    Routine blueCrowdRoutine(float t);
    Routine redCrowdRoutine(float t);
};

}  // namespace bp
