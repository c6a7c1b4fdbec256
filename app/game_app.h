// Wires the engine, the store, the log, the scenes and a backend (window or headless) together.
#pragma once
#include "app/options.h"

namespace bp {
int runGame(const AppOptions& opts);
}
