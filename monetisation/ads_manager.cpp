/*
 * Counts the game's ad calls and forwards them, looking the video component up afresh each time.
 */
#include "monetisation/ads_manager.h"

#include "engine/core/scene.h"
#include "engine/log/log.h"
#include "monetisation/ad_manager_rewarded_video.h"

namespace bp {

namespace {
AdManager_RewardedVideo* video(Scene& s) {
    Object* o = s.find("MainObj");
    return o ? o->get<AdManager_RewardedVideo>() : nullptr;
}
}  // namespace

void adsManager::requestIntAd() {
    // Counted before the lookup, so the total includes calls that find no video.
    ++requestCount;
    if (auto* v = video(scene())) v->LoadRewardedAd();
}

void adsManager::showIntAd() {
    ++showCount;
    if (auto* v = video(scene())) v->ShowInterstitialAd();
    log::line("Ad Showd - User");
}

}  // namespace bp
