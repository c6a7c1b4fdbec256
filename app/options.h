// The game's command line.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace bp {

struct AppOptions {
    bool headless = false;
    long frames = -1;             // headless: run at most this many frames, then exit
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
    std::string ads = "complete";  // headless: how every video ad ends (see --help)
    std::string adGameId;          // the ad network's game identifier, when not the default
    std::string promotedGame;      // the store package the cross-promotion links to, likewise
    std::string cpu;               // --cpu: the CPU's level, or one per side "blue,red" (cpu mode)
    std::string replay;            // play this replay file instead of a new match
    std::string record;            // write the match's replay to this file (else into the data folder)
};

// Parses argv; on a bad command line returns false with a message for the player in `message`
// (and `exitCode` 2), or for --help and --version the text to print with exit code 0.
bool parseOptions(int argc, char** argv, AppOptions& out, std::string& message, int& exitCode);

// "brawlpitch 0.1.0 (revision ...)".
std::string versionLine();

}  // namespace bp
