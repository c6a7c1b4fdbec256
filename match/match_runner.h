// Plays one local match headless from the command line: starts the mode directly (as the menu's
// launchers would), replays a script of timed kick presses, watches for goals, outs and broken
// bodies, and prints a one-line JSON summary.
//
// Inputs script, one event a line ('#' starts a comment, blank lines are skipped):
//     <seconds> press|release <operation>
// seconds: simulated seconds since the match started (a non-negative number, never going back);
// operation: a kick operation of the kick buttons without its Hold/Release ending, e.g.
// "oneplayer_onebuttonmodeKick" or "twoplayersRed_onebuttonmodeKick" (kickOperationNames()).
// An event runs at the start of the first frame whose match time has reached it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bp {

class Engine;
class MainScript;
class RecordingBackend;
class SettingsStore;

struct MatchOptions {
    std::string mode = "cpu";  // cpu, single or two
    uint64_t seed = 0;
    bool untilEnd = false;     // stop when the match ends (else run the whole --max-seconds)
    double maxSeconds = 900;   // cap on simulated seconds of match time
    bool summary = false;      // print the JSON line on `out`
    std::string inputsFile;    // script of presses and releases; empty for none
};

struct ScriptedPress {
    double time = 0;
    bool press = true;  // false: release
    std::string operation;
};

// The operation names a script may use.
const std::vector<std::string>& kickOperationNames();
// Reads a whole script; on the first bad line returns false with "<source>:<line>: <reason>".
bool parseInputScript(std::istream& in, std::string_view sourceName, std::vector<ScriptedPress>& out,
                      std::string& error);
// Calls the named operation's hold (press) or release; false for an unknown name.
bool runKickOperation(Engine& engine, const ScriptedPress& p);

// Starts a local match of that mode at once, standing in for the main menu's launchers: control
// panel, mode flags, newRound, name labels, all kicks released. False for an unknown mode.
bool startMatchMode(MainScript& m, std::string_view mode);

// Runs the match in `engine`, which the caller has given its store and audio backend: registers
// the scenes, gives it physics when it has none, seeds the random source and loads the game
// scene. Returns 0, or 2 for bad options or script (message on `err`), 1 if the scene is broken.
int runHeadlessMatch(Engine& engine, const MatchOptions& opts, std::ostream& out, std::ostream& err);
// An engine of its own for a run that must depend on nothing but its options: a new store in a
// temporary folder (removed afterwards), silent recording audio and physics.
class ScratchGame {
public:
    ScratchGame();
    ~ScratchGame();
    ScratchGame(const ScratchGame&) = delete;
    ScratchGame& operator=(const ScratchGame&) = delete;
    bool ok() const { return engine_ != nullptr; }
    const std::string& error() const { return error_; }  // why there is no store
    Engine& engine() { return *engine_; }

private:
    std::filesystem::path dir_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<RecordingBackend> silent_;  // outlives the engine: sources switch off as it goes
    std::unique_ptr<Engine> engine_;
    std::string error_;
};

// runHeadlessMatch in a ScratchGame.
int runHeadlessMatch(const MatchOptions& opts, std::ostream& out, std::ostream& err);

}  // namespace bp
