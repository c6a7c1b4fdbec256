// A headless game world for the ball, goal and power-up tests: the real game scene on real
// physics, a store in a temporary folder and the silent recording audio backend.
#pragma once
#include "engine/audio/recording_backend.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/physics_scene/physics_scene.h"
#include "engine/random/random.h"
#include "engine/store/settings_store.h"
#include "extras/power_ups.h"
#include "match/ball_start.h"
#include "match/goal_script.h"
#include "match/main_script.h"
#include "match/player_controller2.h"
#include "scenes/scenes.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

namespace bp::testing {

class BallWorld {
    // The store outlives the engine that writes to it.
    std::filesystem::path dir_;
    std::unique_ptr<SettingsStore> store_;

public:
    explicit BallWorld(uint64_t seed = 7) {
        static std::atomic<int> n{0};
        dir_ = std::filesystem::temp_directory_path() /
               ("bp_ball_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        std::filesystem::create_directories(dir_);
        store_ = SettingsStore::open(dir_ / "settings.db");
        rng().seed(seed);
        e.store = store_.get();
        e.audio = &audio;
        e.setPhysics(std::make_unique<PhysicsScene>());
        log::setTap([this](std::string_view l) { lines.emplace_back(l); });
        registerScenes(e);
        e.loadSceneNow(1);
        e.runFrames(2);
    }
    ~BallWorld() {
        log::setTap({});
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    Scene& s() { return e.scene(); }
    Object& obj(const char* name) {
        Object* o = s().findAny(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    MainScript& m() { return *obj("MainObj").get<MainScript>(); }
    Object& ball() { return obj("SoccerBall"); }
    ballStart& bs() { return *ball().get<ballStart>(); }
    goalScript& gs() { return *ball().get<goalScript>(); }
    powerUps_& pu() { return *ball().get<powerUps_>(); }
    RigidBody& ballBody() { return *ball().get<RigidBody>(); }
    PlayerController2& pc(const char* player) { return *obj(player).get<PlayerController2>(); }
    double now() const { return e.clock().time(); }

    // A two-player match (no CPU pressing anything) up to the moment the kick-off ball falls.
    void startMatch() {
        MainScript& mm = m();
        mm._2players = true;
        mm.cpuMode = false;
        mm.newRound();
        e.runSeconds(1.4);
    }

    // Puts the ball at rest at `p` and lets the physics see it there.
    void putBall(const glm::vec3& p, const glm::vec3& v = glm::vec3(0.f)) {
        RigidBody& rb = ballBody();
        if (rb.isKinematic) rb.setKinematic(false);
        rb.setPosition(p);
        rb.setVelocity(v);
        rb.setAngularVelocity(glm::vec3(0.f));
    }
    // Runs until `n` more physics steps have happened.
    void steps(int n) {
        uint64_t until = e.clock().fixedStepCount() + uint64_t(n);
        while (e.clock().fixedStepCount() < until) e.runFrame(1.0 / 60.0);
    }
    // Objects of that name made after the object with id `since` (ids only grow).
    int madeSince(ObjectId since, const char* name) {
        int k = 0;
        s().forEach([&](Object& o) { k += o.id() > since && o.name() == name; }, false);
        return k;
    }
    ObjectId lastId() {
        ObjectId id = 0;
        s().forEach([&](Object& o) { id = std::max(id, o.id()); }, false);
        return id;
    }
    bool logged(std::string_view l) const {
        for (auto& x : lines)
            if (x == l) return true;
        return false;
    }

    RecordingBackend audio;
    Engine e;
    std::vector<std::string> lines;
};

}  // namespace bp::testing
