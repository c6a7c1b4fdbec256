// The engine: owns time, the active scene, routines and tweens, and runs one frame in the
// fixed order every part of the game relies on:
//   (1) input  (2) fixed steps: fixed updates, one physics step, its contact events
//   (3) updates  (4) routines  (5) tweens  (6) late updates  (7) render  (8) end-of-frame routines
#pragma once
#include "engine/core/scene.h"
#include "engine/routine/scheduler.h"
#include "engine/time/clock.h"
#include "engine/tween/tween.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bp {

class SettingsStore;
class AudioBackend;

// The physics world as the engine sees it: one step of scaled time, then its events dispatched.
class PhysicsStepper {
public:
    virtual ~PhysicsStepper() = default;
    virtual void step(double dt) = 0;
    // Before a frame is drawn (never headless): `stepFraction` of a step has passed since the last.
    virtual void beforeDraw(double stepFraction) {}
};

struct SceneLoad {
    int index = -1;
    float progress = 0.f;          // reaches 0.9 once loaded; the switch waits for allowActivation
    bool allowActivation = true;
    bool isDone = false;
    int steps = 0;  // frames spent loading
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* current();

    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    RoutineScheduler& routines() { return routines_; }
    TweenManager& tweens() { return tweens_; }
    Scene& scene() { return *scene_; }

    // Services the game reaches through the engine; any may be null in a bare test engine.
    SettingsStore* store = nullptr;
    AudioBackend* audio = nullptr;
    PhysicsStepper* physics = nullptr;
    // Hands the engine its physics world to own; it outlives every scene object.
    void setPhysics(std::unique_ptr<PhysicsStepper> p) {
        ownedPhysics_ = std::move(p);
        physics = ownedPhysics_.get();
    }
    std::function<void()> pollInput;
    std::function<void()> render;
    // Nothing this engine runs will ever be drawn (a headless match played for its result):
    // behaviours that only shape the picture may rest. Play never depends on it.
    bool drawsNothing = false;
    // While it returns true a frame is its own (a goal replay on the screen, a replay's own
    // pacing): the game's clock, input, scene, routines and tweens stand still for it.
    std::function<bool(double realDt)> standIn;
    std::vector<std::function<void()>> endOfFrame;  // after end-of-frame routines (store commit)
    // After a scene is built and before it wakes: the place to check it is whole.
    std::function<void(int index, Scene&)> sceneBuilt;

    // Scenes by index; a builder fills a fresh scene (and calls awake()).
    void registerScene(int index, std::function<void(Scene&)> builder);
    void loadScene(int index);  // switches at the end of this frame
    SceneLoad& loadSceneAsync(int index);
    void reloadScene();
    int activeSceneIndex() const { return activeIndex_; }
    // Right now, for tests and start-up.
    void loadSceneNow(int index);

    void runFrame(double realDt);
    void runFrames(int n, double realDt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) runFrame(realDt);
    }
    void runSeconds(double scaledSeconds, double realDt = 1.0 / 60.0);

    // Platform requests the app answers.
    int targetFrameRate = 60;
    bool keepScreenAwake = false;
    bool quitRequested = false;
    void quit() { quitRequested = true; }
    std::function<void(const std::string&)> openUrl;
    // Something the player must be told once in the game (a damaged settings file set aside,
    // with the old file's name); the main menu shows it and clears it.
    std::string playerNotice;

private:
    void switchScenes();

    Clock clock_;
    std::unique_ptr<PhysicsStepper> ownedPhysics_;
    RoutineScheduler routines_{clock_};
    TweenManager tweens_{clock_};
    std::unique_ptr<Scene> scene_;
    std::map<int, std::function<void(Scene&)>> builders_;
    int activeIndex_ = -1;
    std::unique_ptr<SceneLoad> pending_;
    Engine* previous_ = nullptr;
};

inline Engine& engine() { return *Engine::current(); }

}  // namespace bp
