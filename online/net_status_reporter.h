// Beside the reachability checker on "Online Root": "netStatus_" holds "" when the game scene
// starts and then the checker's status name from every change on. Every online action reads
// the key rather than asking the checker.
#pragma once
#include "engine/core/behaviour.h"

#include <string>

namespace bp {

class NetStatusReporter : public BehaviourOf<NetStatusReporter> {
public:
    void start() override;
    void update() override;

private:
    std::string written_;
};

}  // namespace bp
