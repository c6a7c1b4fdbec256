// On effect templates (confetti, smoke, pickup bursts): a copy removes itself once its particles
// are done, so a long session does not pile up spent effects.
#pragma once
#include "engine/core/behaviour.h"

namespace bp {

class AutoRemove : public BehaviourOf<AutoRemove> {
public:
    float lifetime = 4.f;  // scaled seconds after the copy goes live

    void start() override;
    Routine removeLater();
};

}  // namespace bp
