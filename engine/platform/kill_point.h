// A test hook for crash trials: with BP_KILL_AT=<name>[:<n>] in the environment, the process
// kills itself (SIGKILL, no clean-up, as a power cut or the system would) the n-th time (first by
// default) it reaches killPoint(name). Unset, it costs a flag test. The store commits at the end
// of each frame, so a kill shows what a player would find after a crash at that moment.
#pragma once
#include <string_view>

namespace bp {

void killPoint(std::string_view name);

}  // namespace bp
