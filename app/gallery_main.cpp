// brawlpitch-gallery DIR [SEED [CAMERA]]: plays one seeded CPU-against-CPU match in a window and
// writes the README's pictures: kick-off, the pause panel, a goal celebration and the winner panel.
// With a camera (0, 1 or 2, the order the camera button goes through) it watches the same match
// through that camera instead and writes camera-N-kickoff.png and camera-N-play.png. With
// `replay` instead of a camera, the replays toggle is on and the first goal's instant replay is
// watched: goal-replay.png is the build-up four seconds into it, from the side of the pitch.
// Run it under Xvfb where there is no desktop: xvfb-run -s "-screen 0 1280x720x24" ...
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/random/random.h"
#include "engine/store/settings_store.h"
#include "engine/window/screenshot.h"
#include "engine/window/window_app.h"
#include "foundation/settings_keys.h"
#include "app/window_replay.h"
#include "match/goal_replay.h"
#include "match/main_script.h"
#include "match/match_runner.h"
#include "scenes/scenes.h"

#include <filesystem>
#include <iostream>

using namespace bp;

namespace {
// A moment of open play in the default seed's first minute, the ball up between the boxes.
constexpr int kInPlayFrame = 60 * 9;
}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    fs::path out = argc > 1 ? argv[1] : "docs/gallery";
    uint64_t seed = argc > 2 ? std::stoull(argv[2]) : 3;
    const bool replay = argc > 3 && std::string(argv[3]) == "replay";
    const int camera = argc > 3 && !replay ? std::stoi(argv[3]) : -1;
    if (camera > 2) {
        std::cerr << "brawlpitch-gallery: the cameras are 0, 1 and 2\n";
        return 2;
    }
    fs::create_directories(out);
    ScratchGame game;
    if (!game.ok()) {
        std::cerr << "brawlpitch-gallery: " << game.error() << "\n";
        return 1;
    }
    Engine& e = game.engine();
    rng().seed(seed);
    registerScenes(e);
    std::unique_ptr<GoalReplay> goalReplay;
    if (replay) {
        e.store->setInt(keys::firstStartStatus, 1);  // a first start would put the toggle back off
        e.store->setInt(keys::replaysToggleStatus, 1);
        goalReplay = std::make_unique<GoalReplay>(e);
        watchGoalReplayInWindow(e, *goalReplay);
    }
    int replayFrames = 0;
    bool replayShot = false;

    MainScript* m = nullptr;
    int frame = 0, goalSeenAt = -1, endSeenAt = -1, pausedAt = -1;
    bool kickoff = false, pause = false, goal = false, winner = false;
    auto shoot = [&](const char* name) {
        bool ok = writeScreenshot(out / name);
        std::cout << (ok ? "wrote " : "could not write ") << (out / name).string() << "\n";
    };

    WindowOptions w;
    w.fixedFrameTime = 1.0 / 60.0;  // the same match as headless, whatever the machine's speed
    w.vsync = false;
    w.onReady = [&](Engine& en) {
        en.loadSceneNow(1);
        m = en.scene().find("MainObj")->get<MainScript>();
        // After 12 frames, as the headless runner and `brawlpitch --mode` start it.
        auto frames = std::make_shared<int>(0);
        en.endOfFrame.push_back([&, frames] {
            if (++*frames != 12) return;
            startMatchMode(*m, "cpu");
            if (camera >= 0) {
                en.store->setInt(keys::currentCam_, camera);
                m->CheckCam();
            }
        });
        auto draw = en.render;
        en.render = [&, draw] {
            if (draw) draw();
            ++frame;
            if (replay) {
                if (goalSeenAt < 0 && m->blueTeamScore + m->redTeamScore > 0) goalSeenAt = frame;
                // The REPLAY button has slid in by then; pressing it is what the button does.
                if (goalSeenAt > 0 && frame == goalSeenAt + 60) goalReplay->requestWatch();
                if (goalReplay->watching() && ++replayFrames == 240 && !replayShot) {
                    replayShot = true;
                    shoot("goal-replay.png");
                    en.quit();
                }
                if (frame > 60 * 60 * 5) en.quit();
                return;
            }
            if (camera >= 0) {
                const std::string name = "camera-" + std::to_string(camera);
                if (frame == 12 + 90) shoot((name + "-kickoff.png").c_str());
                if (frame == 12 + kInPlayFrame) {
                    shoot((name + "-play.png").c_str());
                    en.quit();
                }
                return;
            }
            if (frame == 12 + 90 && !kickoff) kickoff = true, shoot("kickoff.png");
            if (frame == 12 + 200 && !pause) {
                m->stopFunction();
                pausedAt = frame;
                pause = true;
            }
            if (pausedAt > 0 && frame == pausedAt + 40) {
                shoot("pause.png");
                m->contiuneFunction();
                pausedAt = -1;
            }
            if (goalSeenAt < 0 && m->blueTeamScore + m->redTeamScore > 0) goalSeenAt = frame;
            if (!goal && goalSeenAt > 0 && frame == goalSeenAt + 50) goal = true, shoot("goal.png");
            if (endSeenAt < 0 && m->gameEndFlag) endSeenAt = frame;
            if (!winner && endSeenAt > 0 && frame == endSeenAt + 330) {
                winner = true;
                shoot("winner.png");
                en.quit();
            }
            if (frame > 60 * 60 * 20) en.quit();  // a match that never ends stops the gallery too
        };
    };
    int rc = runWindowed(e, w);
    e.standIn = nullptr;
    if (replay) return rc != 0 ? rc : (replayShot ? 0 : 1);
    if (camera >= 0) return rc;
    return rc != 0 ? rc : (kickoff && pause && goal && winner ? 0 : 1);
}
