// The match controller's share of the ads: the panel that offers a video for gold, the show
// behind its button, and the 120 gold a video watched to the end pays.
#include "match/main_script.h"

#include "engine/core/engine.h"
#include "engine/platform/kill_point.h"
#include "engine/store/settings_store.h"
#include "extras/effect_controller.h"
#include "foundation/settings_keys.h"
#include "frontend/customization.h"
#include "match/main_script_ui.h"
#include "monetisation/ad_manager_rewarded_video.h"

#include <string>

namespace bp {

void MainScript::areYouSureWatchVideoOpen() {
    if (dailyRewardOpenFlag) return;
    areYouSureWatchAds = true;
    if (areYouSureWatchAdsPanel) areYouSureWatchAdsPanel->setActive(true);
    ms::fade(areYouSureWatchAdsPanel, 1.f, 0.3);
}

void MainScript::areYouSureWatchVideoClose() {
    startRoutine("panelDeaktif", panelDeaktif(areYouSureWatchAdsPanel));
    areYouSureWatchAds = false;
    ms::fade(areYouSureWatchAdsPanel, 0.f, 0.3);
}

void MainScript::admVidShow() { video_reklam_izle(); }

void MainScript::video_reklam_izle() {
    if (auto* v = object()->get<AdManager_RewardedVideo>()) v->ShowInterstitialAd();
}

void MainScript::admVidRequest() { startRoutine("requestVideoAds", requestVideoAds()); }
void MainScript::requestVideoAdsFunc() { startRoutine("requestVideoAds", requestVideoAds()); }

Routine MainScript::requestVideoAds() { co_await NextFrame{}; }

void MainScript::scclaimgold() {
    startRoutine("SuccessVideo_ClaimGold", SuccessVideo_ClaimGold());
    areYouSureWatchVideoClose();
    insuffGold_formClose();
    insuffGoldClose();
    inGoldPanelClose();
}

// The whole 120 goes into the wallet in one write, in the frame the counting starts; the ten steps
// of 12 after it only count the labels up to it. A crash therefore leaves the video either fully
// paid (the write's frame was committed) or not paid at all, never a part of it.
Routine MainScript::SuccessVideo_ClaimGold() {
    co_await WaitForSeconds(0.1);
    SettingsStore& st = *engine().store;
    if (auto* fx = ms::effects(scene())) fx->bigwingold();
    const int before = st.getInt(keys::currentGold_);
    st.setInt(keys::currentGold_, before + kVideoGold);
    Customization* c = object()->get<Customization>();
    constexpr int kSteps = 10;
    for (int i = 0; i < kSteps; ++i) {
        co_await WaitForSeconds(0.2);
        if (i == 4) killPoint("video-gold-counting");  // paid, half counted
        const std::string shown = std::to_string(before + kVideoGold / kSteps * (i + 1));
        if (c)
            for (Object* l : c->goldBarLabels) ms::setText(l, shown);
        if (i == 5)
            if (auto* fx = ms::effects(scene())) fx->bigwingold();
    }
    // Anything else credited or spent while counting shows too.
    refreshGoldLabels();
}

}  // namespace bp
