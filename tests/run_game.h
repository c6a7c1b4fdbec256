// Runs the built game binary as a player's shell would, for the tests that check what it prints
// and what it leaves behind.
#pragma once
#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "server/sanitized_build.h"

namespace bp::testing {

// Built with the address sanitizer: the game then runs many times slower than a player would see.
using bp::kSanitizedBuild;

struct RunResult {
    int code;            // the exit code, -1 when the game did not exit by itself
    std::string output;  // standard output and standard error together
};

inline RunResult runGame(const std::string& args) {
    std::string cmd = std::string(BP_BINARY_DIR) + "/app/brawlpitch " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace bp::testing
