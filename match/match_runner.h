// Plays the game headless from the command line: either one local match started directly (as the
// menu's launchers would), or the whole game from the loading scene and the main menu, driven by
// a scripted journey. Replays a script of timed kick presses and UI actions, watches for goals,
// outs and broken bodies, and prints a one-line JSON summary.
//
// Inputs script, one action a line (blank lines are skipped, '#' starts a comment except on a
// `type` line):
//     <seconds> press|release <operation>   hold or let go of a kick, e.g. "oneplayer_onebuttonmodeKick"
//                                           (the operations of kickOperationNames())
//     <seconds> tap <name>                  click the first button in scene order that takes a tap
//                                           now whose object name is <name>, else whose click runs
//                                           the operation <name>; down in one frame, up in the next
//     <seconds> await <name>                hold the script until such a button takes a tap (at
//                                           most 30 s of the run's clock); later lines count from
//                                           the moment it does
//     <seconds> back                        the back key
//     <seconds> type <text>                 the rest of the line after one space, verbatim, replaces
//                                           the focused text field's text
// seconds: a non-negative number, never going back, at most one simulated day. With a mode the
// clock is match time since the match started; without one it is the run's own clock, frames
// since the first frame times 1/60 s, which neither a pause nor the time scale stops. A line runs
// at the start of the first frame whose clock has reached it. A tap that finds no button, an
// await that runs out, a type with no focused field, or a UI line the run never reached is
// reported with its line number, and the run then exits with code 3.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bp {

class Engine;
class MainScript;
class RecordingBackend;
struct ReplayFile;
class GoalReplay;
class SettingsStore;

// Bounds of what a command line or a script may ask for: one simulated day of clock, a script
// of at most a mebibyte, and error messages that quote at most a short piece of what was given.
inline constexpr double kMaxRunSeconds = 86400;
inline constexpr long kMaxRunFrames = long(kMaxRunSeconds * 60);
inline constexpr size_t kMaxScriptBytes = size_t(1) << 20;
inline constexpr size_t kMaxQuotedChars = 60;
inline constexpr double kAwaitSeconds = 30;
// A match started directly kicks off after this many frames of the game scene (the controller's
// start-up), in a window as headless.
inline constexpr long kMatchStartFrames = 12;

struct MatchOptions {
    std::string mode = "cpu";  // cpu, single or two; empty: the whole game from the loading scene
    uint64_t seed = 0;
    bool untilEnd = false;     // stop when the (first) match ends (else run the whole --max-seconds)
    double maxSeconds = 900;   // cap on simulated seconds: match time, or the run's clock without a mode
    long maxFrames = -1;       // cap on frames run (-1: none)
    bool summary = false;      // print the JSON line on `out`
    std::string inputsFile;    // the inputs script; empty for none
    // With a replay, the run plays it instead: its seed, mode, settings, frame times and inputs.
    const ReplayFile* replay = nullptr;
    // The real seconds each frame of the game scene is given (a window's are uneven); 1/60 when empty.
    std::function<double(long frame)> frameTime;
    // Where the match's replay goes: this file, else a new file among the newest 20 in this
    // data folder's replays; neither: only finishedMatchReplay(engine) has it.
    std::filesystem::path recordFile;
    std::filesystem::path replayDataDir;
    // The instant goal replay of the engine, when it has one: its frames stand in for the match's.
    GoalReplay* goalReplay = nullptr;
};

enum class ScriptAction { Press, Release, Tap, Await, Back, Type };

// One line of an inputs script.
struct ScriptedPress {
    double time = 0;
    bool press = true;  // press lines; false for every other action
    std::string operation;  // press, release: the kick operation; tap, await: the name; type: the text
    ScriptAction action = ScriptAction::Press;
    int line = 0;  // in the script, from 1
};
using ScriptLine = ScriptedPress;

// `text` cut to `maxChars` characters (whole UTF-8 characters) with "..." when longer, so a huge
// bad line never floods a message; shortQuote puts it in single quotes.
std::string shortened(std::string_view text, size_t maxChars = kMaxQuotedChars);
std::string shortQuote(std::string_view text);

// The operation names a script may use.
const std::vector<std::string>& kickOperationNames();
// Reads a whole script; on the first bad line returns false with "<source>:<line>: <reason>".
bool parseInputScript(std::istream& in, std::string_view sourceName, std::vector<ScriptedPress>& out,
                      std::string& error);
// Reads and parses a script file: a regular file of at most kMaxScriptBytes (a folder, a device
// such as /dev/zero or a pipe is refused); false with the reason in `error`.
bool readInputScript(const std::filesystem::path& file, std::vector<ScriptedPress>& out, std::string& error);
// Calls the named operation's hold (press) or release; false for an unknown name.
bool runKickOperation(Engine& engine, const ScriptedPress& p);

// Starts a local match of that mode at once, standing in for the main menu's launchers: control
// panel, mode flags, newRound, name labels, all kicks released. False for an unknown mode.
bool startMatchMode(MainScript& m, std::string_view mode);

// Runs the match in `engine`, which the caller has given its store and audio backend: registers
// the scenes, gives it physics when it has none, seeds the random source and loads the game
// scene. With no mode, loads the loading scene instead and plays the game from there (the main
// menu) until --max-seconds of the run's clock, the game quits, or, with untilEnd, the first
// match it plays ends; the summary then describes that match. Returns 0; 2 for bad options or
// script (message on `err`); 1 if the scene is broken; 3 when a line of the journey failed.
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
