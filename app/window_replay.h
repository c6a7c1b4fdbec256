// Replays of matches played in a window: every input the window's events bring, stamped with the
// frame that handles it, and each frame's measured time.
#pragma once
#include "match/fresh_match.h"
#include "match/replay_recorder.h"

#include <filesystem>
#include <memory>
#include <string>

namespace bp {

class Engine;
class GoalReplay;
class ReplayFeed;
class SettingsStore;

// The window's instant goal replay: its frames stand in for the match's (engine.standIn), and a
// tap (taken, so it presses nothing behind) or the back key skips it.
void watchGoalReplayInWindow(Engine& engine, GoalReplay& goal);

// Plays a replay in the window from the game scene's first frame, each frame with the time and
// inputs it had; the window's own keys steer the viewing only: Space or P pauses, the right arrow
// (or F) doubles the speed up to 16x, the left arrow halves it, Escape or closing the window leaves.
// With a goal replay, the goal replays the player watched are shown again (Enter skips one).
class WindowReplayPlayer {
public:
    WindowReplayPlayer(Engine& engine, const ReplayFile& replay, GoalReplay* goal = nullptr);
    ~WindowReplayPlayer();
    WindowReplayPlayer(const WindowReplayPlayer&) = delete;
    WindowReplayPlayer& operator=(const WindowReplayPlayer&) = delete;

private:
    bool frame(double realDt);
    Engine& e_;
    const ReplayFile& replay_;
    std::unique_ptr<ReplayFeed> feed_;
    GoalReplay* goal_;
    // The match's scene opens on the menu until the match is launched in it, 12 frames in: the
    // replay shows it as the match's player saw it, without that menu.
    MenuCurtain curtain_;
    bool nested_ = false, paused_ = false;
    int speed_ = 1;
};

// Records the match a windowed run starts with --mode from the first frame of the game scene to
// the match's end (or the window's closing), and writes it to `file`, or when that is empty into
// `dataDir`'s replays (the newest 20 kept).
class WindowMatchRecorder {
public:
    WindowMatchRecorder(Engine& engine, const SettingsStore& store, uint64_t seed, std::string mode,
                        std::filesystem::path file, std::filesystem::path dataDir,
                        const GoalReplay* goal = nullptr);
    ~WindowMatchRecorder();
    WindowMatchRecorder(const WindowMatchRecorder&) = delete;
    WindowMatchRecorder& operator=(const WindowMatchRecorder&) = delete;
    // Ends the recording and writes it (once); false with the reason when it cannot be written.
    bool finish(std::string& why);
    // The window's inputs for the matches the menus start (FreshMatches records and writes them),
    // each from the first frame of the scene built for it.
    WindowMatchRecorder(Engine& engine, const GoalReplay* goal);

    struct State;

private:
    std::shared_ptr<State> st_;
};

}  // namespace bp
