// The real game scene with the ad SDK installed the way the app installs it, for the ads' tests.
#pragma once
#include "tests/frontend/frontend_fixture.h"

#include "monetisation/ad_manager_rewarded_video.h"
#include "monetisation/ad_network.h"
#include "monetisation/in_game_ad_player.h"
#include "monetisation/tarvok_ads.h"

#include <memory>

namespace bp::testing {

class AdsTest : public ::testing::Test {
protected:
    void TearDown() override {
        g.reset();
        adNetwork().uninstall();
    }
    // The SDK goes in before the scene is built, as in the app.
    GameScene& start(AdViewer viewer = AdViewer::Watch, bool interactive = false,
                     const std::function<void(SettingsStore&)>& preset = launchedBefore) {
        g.reset();
        adNetwork().install(viewer, interactive);
        g = std::make_unique<GameScene>(preset);
        return *g;
    }
    AdManager_RewardedVideo& video() { return *g->find("MainObj")->get<AdManager_RewardedVideo>(); }
    InGameAdPlayer& player() { return *g->find("AdPlayer")->get<InGameAdPlayer>(); }
    int gold() { return g->store().getInt(keys::currentGold_); }
    std::string goldLabel() { return g->findAny("goldBarLabel")->get<Label>()->text; }
    // Frames until the advert is off the screen (at most a minute); false if it never went.
    bool untilAdvertEnds() {
        for (int i = 0; i < 3600 && player().playing(); ++i) g->frames(1);
        return !player().playing();
    }
    int count(std::string_view line) const {
        int n = 0;
        for (auto& l : g->logLines) n += l == line;
        return n;
    }

    std::unique_ptr<GameScene> g;
};

}  // namespace bp::testing
