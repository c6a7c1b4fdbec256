// The game in a window: an SDL2 window with an OpenGL 3.3 core context, the renderer, input and
// the sound card, driving Engine::runFrame with the measured frame time until the player quits.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bp {

class Engine;

// Real seconds spent on one frame: all of it, drawing it, and handing it to the display.
struct FrameTiming {
    double frame = 0, draw = 0, swap = 0;
};

struct WindowOptions {
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool vsync = true;
    std::string title = "Brawl Pitch 2K";
    // With a path: write a PNG of the first frame drawn at simulated time >= screenshotAt, then
    // return 0. Such runs step a fixed 1/60 s per frame, as headless runs do, so the same seed
    // gives the same picture however fast the machine draws.
    std::string screenshotPath;
    double screenshotAt = -1;  // simulated seconds
    // Above 0: every frame steps this much real time instead of the measured time, as headless
    // runs do (screenshots always step 1/60 s).
    double fixedFrameTime = 0;
    // Called once the window, the renderer and the sound card are up, before the first frame.
    // Load the first scene here: sources that start playing as the scene is built (music on
    // awake) then start on the sound card rather than on whatever backend was there before.
    std::function<void(Engine&)> onReady;
    // The share of the window the 3D world is drawn at, stretched over it (the UI is always
    // full size): 0 picks it, 1 on a real GPU; on a software rasteriser 1 while frames keep to the
    // frame-rate target, half when their median misses it for a second. BRAWLPITCH_RENDER_SCALE
    // (a number from 0.25 to 1, or "auto") overrides it. Screenshots are full size unless a share
    // is asked for.
    float renderScale = 0;
    // For measurements: stop after this many frames (-1: no limit), and hear about each frame.
    int maxFrames = -1;
    std::function<void(const FrameTiming&)> onFrame;
};

// The automatic share of the window the world is drawn at: full size while the median frame
// of the last second (its drawing and presenting) keeps to the frame-rate budget, half size once
// it does not, and back to full once half size leaves it at under half the budget (so it does not
// flip back and forth at the edge). When half size does not bring the median down by a quarter
// it goes back to full size for the rest of the run. A fixed share above 0 is kept whatever the
// frames do.
class RenderScaleChooser {
public:
    static constexpr size_t kWindow = 60;  // frames a decision looks back over
    explicit RenderScaleChooser(float fixed = 0) : fixed_(fixed) {}
    float scale() const { return fixed_ > 0 ? fixed_ : scale_; }
    void frame(double seconds, double budget);

private:
    float fixed_;
    float scale_ = 1.f;
    double fullSizeMedian_ = 0;
    bool gaveUp_ = false;
    std::vector<double> window_;
};

// Runs until the window is closed, engine.quitRequested is set, or the screenshot is written.
// Returns 0 then; non-zero (with a message on standard error suggesting --headless) when no
// window can be opened. Sets engine.pollInput and engine.render for the run, and opens the audio
// device for a Mixer in engine.audio (making one when engine.audio is not a Mixer).
int runWindowed(Engine& engine, const WindowOptions& opts);

// The message shown when there is no display to open a window on.
std::string noDisplayMessage(const std::string& why);

}  // namespace bp
