#include "engine/core/engine.h"

#include "engine/audio/audio_backend.h"
#include "engine/log/log.h"

#include <algorithm>

namespace bp {

namespace {
Engine* g_current = nullptr;
}

Engine::Engine() : scene_(std::make_unique<Scene>(this, "empty")), previous_(g_current) {
    g_current = this;
    scene_->awake();
}

Engine::~Engine() {
    scene_.reset();
    if (g_current == this) g_current = previous_;
}

Engine* Engine::current() { return g_current; }

void Engine::registerScene(int index, std::function<void(Scene&)> builder) {
    builders_[index] = std::move(builder);
}

void Engine::loadSceneNow(int index) {
    auto it = builders_.find(index);
    if (it == builders_.end()) {
        log::line("No scene at index " + std::to_string(index));
        return;
    }
    // Sounds (and the rest of what the scene's play needs) are made before it is built, never in
    // the middle of a match.
    if (audio) audio->prepare();
    scene_.reset();  // the old world goes first: its routines end, its handles read as nothing
    scene_ = std::make_unique<Scene>(this, "scene" + std::to_string(index));
    activeIndex_ = index;
    it->second(*scene_);
    if (sceneBuilt) sceneBuilt(index, *scene_);
    scene_->awake();
}

void Engine::loadScene(int index) {
    pending_ = std::make_unique<SceneLoad>();
    pending_->index = index;
    pending_->progress = 0.9f;
}

SceneLoad& Engine::loadSceneAsync(int index) {
    pending_ = std::make_unique<SceneLoad>();
    pending_->index = index;
    pending_->progress = 0.f;
    return *pending_;
}

void Engine::reloadScene() { loadScene(activeIndex_); }

void Engine::switchScenes() {
    if (!pending_) return;
    SceneLoad& l = *pending_;
    if (l.progress < 0.9f) {
        // Building is quick; the progress climbs over a few frames so a loading bar has something to show.
        l.progress = float(std::min(0.9, ++l.steps * 0.15));
        return;
    }
    if (!l.allowActivation) return;
    auto keep = std::move(pending_);
    keep->progress = 1.f;
    keep->isDone = true;
    loadSceneNow(keep->index);
}

void Engine::runFrame(double realDt) {
    Engine* prev = g_current;
    g_current = this;
    if (standIn && standIn(realDt)) {
        g_current = prev ? prev : this;
        return;
    }
    int steps = clock_.beginFrame(realDt);
    if (pollInput) pollInput();
    scene_->runStarts();
    for (int i = 0; i < steps; ++i) {
        clock_.beginFixedStep();
        scene_->runFixedUpdate();
        if (physics) physics->step(Clock::kFixedStep);
        clock_.endFixedStep();
        scene_->runStarts();
    }
    scene_->runUpdate();
    routines_.resumeFrame();
    tweens_.advance();
    scene_->runLateUpdate();
    scene_->flushDestroyed();
    if (render) {
        if (physics) physics->beforeDraw(clock_.stepFraction());
        render();
    }
    routines_.resumeEndOfFrame();
    scene_->flushDestroyed();
    for (auto& f : endOfFrame) f();
    switchScenes();
    g_current = prev ? prev : this;
}

void Engine::runSeconds(double scaledSeconds, double realDt) {
    double until = clock_.time() + scaledSeconds;
    // A frozen clock would never get there; run one frame so callers still see time pass for real.
    if (clock_.timeScale() <= 0) return runFrame(realDt);
    // The time scale may drop to 0 on the way (a pause): stop there rather than spin for ever.
    while (clock_.time() + 1e-9 < until && clock_.timeScale() > 0) runFrame(realDt);
}

}  // namespace bp
