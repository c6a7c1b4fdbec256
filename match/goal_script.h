// Turns the ball entering a goal or out-of-play volume into the match controller's goal and out
// routines, behind the controller's guards, with the goal's confetti, shake and CPU pause.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace bp {

class goalScript : public BehaviourOf<goalScript> {
public:
    Object* konfetiObj = nullptr;  // small confetti burst template

    void onTriggerEnter(const TriggerEvent& t) override;

    Routine externalFactorChanger();

private:
    void goalEffects();
    void konfetiBlueEnd();
    void konfetiRedEnd();
};

}  // namespace bp
