// Stands in for the window until the renderer lands.
#include "app/options.h"
#include "engine/core/engine.h"

#include <iostream>

namespace bp {
int runWindow(Engine&, const AppOptions&) {
    std::cerr << "brawlpitch: this build has no window yet; run with --headless\n";
    return 1;
}
}  // namespace bp
