// The real game scene in a headless engine with a fresh store, silent recording audio and real
// physics, for the match controller's tests.
#pragma once
#include "engine/audio/recording_backend.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/physics_scene/physics_scene.h"
#include "engine/random/random.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "foundation/settings_keys.h"
#include "match/ball_start.h"
#include "match/goal_script.h"
#include "match/main_script.h"
#include "match/match_runner.h"
#include "match/player_button_controls.h"
#include "match/player_controller2.h"
#include "monetisation/ads_manager.h"
#include "scenes/scenes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace bp::testing {

class GameScene {
public:
    explicit GameScene(const std::function<void(SettingsStore&)>& preset = {}, uint64_t seed = 5)
        : GameScene(freshDir(), preset, seed) {
        removeDir_ = true;
    }
    // A launch on a store folder of the caller's, which is left in place: a second GameScene on
    // the same folder is the next launch of the game.
    GameScene(const std::filesystem::path& dir, const std::function<void(SettingsStore&)>& preset, uint64_t seed = 5) {
        namespace fs = std::filesystem;
        dir_ = dir;
        fs::create_directories(dir_);
        store_ = SettingsStore::open(dir_ / "settings.db");
        if (preset) preset(*store_);
        engine_ = std::make_unique<Engine>();
        engine_->store = store_.get();
        engine_->audio = &rec;
        engine_->setPhysics(std::make_unique<PhysicsScene>());
        log::setTap([this](std::string_view l) { logLines.emplace_back(l); });
        rng().seed(seed);
        registerScenes(*engine_);
        engine_->loadSceneNow(1);
        m = find("MainObj")->get<MainScript>();
        e().runFrames(12);  // start-up finishes 0.1 s in
    }
    ~GameScene() {
        log::setTap({});
        engine_.reset();
        store_.reset();
        std::error_code ec;
        if (removeDir_) std::filesystem::remove_all(dir_, ec);
    }

    static std::filesystem::path freshDir() {
        return std::filesystem::temp_directory_path() /
               ("bp_match_" + std::to_string(::getpid()) + "_" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    }

    Engine& e() { return *engine_; }
    SettingsStore& store() { return *store_; }
    Scene& scene() { return engine_->scene(); }
    Object* find(std::string_view name) { return scene().find(name); }
    Object* findAny(std::string_view name) { return scene().findAny(name); }
    Object* ball() { return find("SoccerBall"); }
    goalScript* goals() { return ball()->get<goalScript>(); }
    PlayerButtonControls* buttons() { return find("ControlButtonsPanel")->get<PlayerButtonControls>(); }
    PlayerController2* player(std::string_view name) { return find(name)->get<PlayerController2>(); }
    adsManager* ads() { return find("PluginDeposu")->get<adsManager>(); }
    double time() const { return engine_->clock().time(); }
    double timeScale() const { return engine_->clock().timeScale(); }
    void seconds(double s) { engine_->runSeconds(s); }
    void frames(int n) { engine_->runFrames(n); }
    bool logged(std::string_view l) const {
        for (auto& x : logLines)
            if (x == l) return true;
        return false;
    }
    float alphaOf(std::string_view name) {
        Object* o = findAny(name);
        return o ? getAlpha(*o) : -1.f;
    }
    bool active(std::string_view name) {
        Object* o = findAny(name);
        return o && o->activeInHierarchy();
    }

    // Tests that score by hand keep the physical ball from scoring or going out on its own.
    void noRealGoals() { ball()->get<ballStart>()->goalEnable = false; }

    // Starts the goal and out routines the way the goal triggers do: on the ball, with the guard.
    void blueGoal() {
        goals()->startRoutine("blueGoal_InFunction", m->blueGoal_InFunction());
        m->goalFlagChangerTrigger();
    }
    void redGoal() {
        goals()->startRoutine("redGoal_InFunction", m->redGoal_InFunction());
        m->goalFlagChangerTrigger();
    }
    void redAut() {
        goals()->startRoutine("redAut_InFunction", m->redAut_InFunction());
        m->autFlagChangerTrigger();
    }
    void blueAut() {
        goals()->startRoutine("blueAut_InFunction", m->blueAut_InFunction());
        m->autFlagChangerTrigger();
    }

    RecordingBackend rec;
    MainScript* m = nullptr;
    std::vector<std::string> logLines;

private:
    std::filesystem::path dir_;
    bool removeDir_ = false;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace bp::testing
