// On every pickup: when the ball flies through it, hands its effect to the side that touched the
// ball last (or to everybody, for the yellow ball-size kinds) and removes the pickup.
#pragma once
#include "engine/core/behaviour.h"

#include <string>

namespace bp {

class MainScript;
class powerUps_;

class powerUps_Taken : public BehaviourOf<powerUps_Taken> {
public:
    MainScript* m = nullptr;
    powerUps_* u = nullptr;
    std::string thisPowerUp;  // "yellow", "green" or "red" (scene)

    void start() override;
    void onTriggerEnter(const TriggerEvent& t) override;
};

}  // namespace bp
