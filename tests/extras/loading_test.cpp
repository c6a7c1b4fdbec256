// The loading scene: raw progress text every 0.02 s and activation at exactly 0.9.
#include "engine/core/engine.h"
#include "engine/gfx/background_jobs.h"
#include "engine/ui/widgets.h"
#include "extras/loading_scene.h"
#include "scenes/loading_scene.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace bp;

TEST(LoadingScene, ShowsTheRawFractionAndHandsOverAtNinetyPercent) {
    EXPECT_EQ(loadingScene::progressText(0.9f), "% 0.9");
    EXPECT_EQ(loadingScene::progressText(0.45f), "% 0.45");
    EXPECT_EQ(loadingScene::progressText(0.f), "% 0");

    Engine e;
    bool gameBuilt = false;
    e.registerScene(0, buildLoadingScene);
    e.registerScene(1, [&](Scene& s) {
        gameBuilt = true;
        s.create("MainObj");
    });
    e.loadSceneNow(0);
    // What each drawn frame of the loading scene shows.
    std::vector<std::string> texts;
    e.render = [&] {
        if (e.activeSceneIndex() != 0) return;
        Object* t = e.scene().find("loadingText");
        if (t && (texts.empty() || texts.back() != t->get<Label>()->text)) texts.push_back(t->get<Label>()->text);
    };
    for (int i = 0; i < 120 && e.activeSceneIndex() == 0; ++i) e.runFrame(1.0 / 60);
    EXPECT_TRUE(gameBuilt);
    EXPECT_EQ(e.activeSceneIndex(), 1);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts.back(), "% 0.9") << "the last text before the switch is the ready fraction";
    EXPECT_NE(e.scene().find("MainObj"), nullptr);
}

TEST(LoadingScene, ALoadThatNeverReachesNinetyIsNeverActivated) {
    Engine e;
    e.registerScene(1, [](Scene& s) { s.create("MainObj"); });
    Object& text = e.scene().create("loadingText");
    text.add<Label>();
    auto& ls = e.scene().create("loader").add<loadingScene>();
    ls.setEnabled(false);  // no start(): only the progress routine runs, on a load we hold
    ls.loadingText = &text;
    SceneLoad stuck;  // a load parked below 0.9
    stuck.progress = 0.5f;
    stuck.allowActivation = false;
    ls.async = &stuck;
    ls.startRoutine("aww", ls.aww());
    e.runFrames(60);
    EXPECT_FALSE(stuck.allowActivation);
    EXPECT_EQ(text.get<Label>()->text, "% 0.5");
    EXPECT_TRUE(ls.isRoutineRunning("aww")) << "the text keeps updating";
}

// Pictures still being made in the background hold the hand-over back, and the text shows the
// load as not done, until they are; then it goes as before.
TEST(LoadingScene, WaitsForThePicturesInTheMaking) {
    Engine e;
    e.registerScene(0, buildLoadingScene);
    e.registerScene(1, [](Scene& s) { s.create("MainObj"); });
    e.loadSceneNow(0);
    std::atomic<bool> release{false};
    auto batch = std::make_shared<JobBatch>(
        std::vector<std::function<void()>>{[&] {
                                               while (!release) std::this_thread::yield();
                                           },
                                           [] {}},
        1);
    countBatch(batch);
    e.runFrames(60);
    EXPECT_EQ(e.activeSceneIndex(), 0);
    const std::string held = e.scene().find("loadingText")->get<Label>()->text;
    EXPECT_NE(held, "% 0.9");
    release = true;
    batch->wait();
    for (int i = 0; i < 30 && e.activeSceneIndex() == 0; ++i) e.runFrame(1.0 / 60);
    EXPECT_EQ(e.activeSceneIndex(), 1);
}
