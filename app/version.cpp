#include "app/version.h"

#include "revision.h"  // generated into the build folder at every build

namespace bp {

const char* gameVersion() { return BP_VERSION; }
const char* sourceRevision() { return BP_SOURCE_REVISION; }

}  // namespace bp
