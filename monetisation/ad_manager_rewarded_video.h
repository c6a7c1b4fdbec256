// The rewarded video on "MainObj": starts the ad SDK, loads and shows the one video placement,
// and routes what a watched video pays. Every show is of "rewardedVideo", whatever placement the
// caller names, and every one watched to the end pays the same gold (MainScript::scclaimgold);
// the routing keys only say which reward screen asked, so its control can lock itself.
#pragma once
#include "engine/core/behaviour.h"
#include "monetisation/ad_network.h"

#include <string>

namespace bp {

class AdManager_RewardedVideo : public BehaviourOf<AdManager_RewardedVideo>, public AdListener {
public:
    std::string gameID;  // this platform's identifier, chosen at start-up from the settings
    bool testMode = false;
    std::string Video_ad = "video";
    std::string RewardedVideo_ad = "rewardedVideo";
    std::string Banner_ad = "banner";
    std::string Interstitial_ad = "interstitial";
    bool canWatchRematchVideo = false;  // the rematch video was used in this run
    bool canWatch_Daily_2x = true;
    bool canWatch_Timed_2x = true;
    bool canGain_50Xp = true;

    void created() override;

    void LoadRewardedAd();
    void ShowInterstitialAd();
    void ShowRewardedAd(const std::string& placementId);
    void ShowRewardedAdRematch(const std::string& placementId);
    void ShowDailyReward_2xAd(const std::string& placementId);
    void ShowTimedReward_2xAd(const std::string& placementId);
    void WatchVideoXpReward_2Plus50(const std::string& placementId);
    void LoadInterstitialAd();

    // The locks a completed reward video sets on its own entry point.
    Routine canWatch_Daily_2xHandler();
    Routine canWatch_Timed_2xHandler();
    Routine WatchVideoXpReward_2Plus50Handler();

    // The SDK's listener.
    void adInitialised() override;
    void adLoaded(const std::string& placement) override;
    void adShowComplete(const std::string& placement, AdCompletion state) override;

private:
    void show();
};

}  // namespace bp
