// What `brawlpitch --version` and the log's first line say this build is.
#pragma once

namespace bp {

const char* gameVersion();     // the release number, e.g. "0.1.0"
const char* sourceRevision();  // `git describe` of the tree it was built from, or "unknown"

}  // namespace bp
