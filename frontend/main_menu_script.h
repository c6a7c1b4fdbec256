// The main menu's controller on "MainMenuButtonsPanel". Only the kick-off hint operations the
// match calls exist so far; the menu itself is still to be built.
#pragma once
#include "engine/core/behaviour.h"

namespace bp {

class MainMenuScript : public BehaviourOf<MainMenuScript> {
public:
    // Kick-off hint arrows: to be built with the main menu (empty for now).
    void arrowActivatorTrig(int team);
    void arrowActivatorStop();
};

}  // namespace bp
