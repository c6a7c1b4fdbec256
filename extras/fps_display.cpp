#include "extras/fps_display.h"

namespace bp {

// To be built with the camera motion: a short shake of the camera's position.
void FPSDisplay::ShakeCamDirek() {}

}  // namespace bp
