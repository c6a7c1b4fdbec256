// The game's command line.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace bp {

struct AppOptions {
    bool headless = false;
    int frames = -1;              // headless: run this many frames, then exit
    std::string mode;             // "", "cpu", "single", "two"
    std::optional<uint64_t> seed;
    std::string dataDir;
    std::string server;
    bool untilEnd = false;
    double maxSeconds = 900;
    bool summary = false;
    std::string inputs;
    std::string screenshot;
    double at = -1;
    bool dev = false;
    bool verbose = false;
};

// Parses argv; on a bad command line returns false with a message for the player in `error`
// (and `exitCode` 2), or for --help the help text with exit code 0.
bool parseOptions(int argc, char** argv, AppOptions& out, std::string& message, int& exitCode);

}  // namespace bp
