#include "frontend/main_menu_script.h"

namespace bp {

// To be built with the main menu: the control-hint arrows.
void MainMenuScript::arrowActivatorTrig(int) {}
void MainMenuScript::arrowActivatorStop() {}

}  // namespace bp
