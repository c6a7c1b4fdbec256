/*
 * Starts a routine that waits out the lifetime, then destroys its own object.
 */
#include "scenes/auto_remove.h"

#include "engine/core/scene.h"

namespace bp {

void AutoRemove::start() { startRoutine("removeLater", removeLater()); }

Routine AutoRemove::removeLater() {
    co_await WaitForSeconds(lifetime);
    scene().destroy(object());
}

}  // namespace bp
