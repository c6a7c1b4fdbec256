// Human inputs as a replay keeps them: taken from the window's events as they come, and given
// back to the game in the same frame on the way back, through the same input layer.
#pragma once
#include "match/replay_file.h"

#include <string_view>

union SDL_Event;

namespace bp {

class Engine;

// The replay input of a window event that reaches the game (`side` resolves a controller's
// instance to the side it plays, -1 when none); false for events the game does not act on.
bool replayInputOf(const SDL_Event& event, int controllerSide, ReplayEvent& out);
// Gives one recorded input to the game running in `engine`, as it came the first time.
void applyReplayInput(Engine& engine, const ReplayEvent& input);
// The replay input of a kick operation (an inputs script's press and release lines).
ReplayEvent kickReplayInput(std::string_view operation, bool hold);

// Feeds a replay's inputs to the engine's input step, frame by frame, from the frame the game
// scene loads; the frame count is the engine's own frames since then.
class ReplayFeed {
public:
    ReplayFeed(Engine& engine, const ReplayFile& replay);
    ~ReplayFeed();
    ReplayFeed(const ReplayFeed&) = delete;
    ReplayFeed& operator=(const ReplayFeed&) = delete;
    // The frames played so far, and whether the replay has more.
    uint32_t frame() const { return frame_; }
    bool more() const { return frame_ < replay_.frameTimes.size(); }
    // Runs the next frame with its recorded time and inputs.
    void runFrame();

private:
    void feed();
    Engine& e_;
    const ReplayFile& replay_;
    uint32_t frame_ = 0;
    size_t next_ = 0;
};

}  // namespace bp
