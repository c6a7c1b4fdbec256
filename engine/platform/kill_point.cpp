/*
 * Reads BP_KILL_AT once, on the first killPoint call, into a process-wide target, then counts
 * matching calls down and sends SIGKILL when none remain.
 */
#include "engine/platform/kill_point.h"

#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace bp {

namespace {
struct Target {
    bool armed = false;
    std::string name;
    long remaining = 1;
};

Target& target() {
    static Target t = [] {
        Target x;
        const char* v = std::getenv("BP_KILL_AT");
        if (!v || !*v) return x;
        std::string s(v);
        // A count is split off at the last colon only if a positive whole number follows: "save:3"
        // arms "save" for its third call, while "a:b" stays one name.
        auto colon = s.rfind(':');
        if (colon != std::string::npos) {
            char* end = nullptr;
            long n = std::strtol(s.c_str() + colon + 1, &end, 10);
            if (end && *end == '\0' && n > 0) {
                x.remaining = n;
                s.erase(colon);
            }
        }
        x.name = s;
        x.armed = !s.empty();
        return x;
    }();
    return t;
}
}  // namespace

void killPoint(std::string_view name) {
    Target& t = target();
    if (!t.armed || name != t.name) return;
    if (--t.remaining > 0) return;
    ::kill(::getpid(), SIGKILL);
}

}  // namespace bp
