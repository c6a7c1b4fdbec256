/*
 * Drives the rewarded video from start-up to payment. created starts the ad network, whose reply
 * adInitialised asks for the first load; the Show methods then note in the settings store which
 * reward was asked for and call show. The result comes back through adShowComplete, which pays the
 * gold, reads those keys to pick the entry point to lock for a few seconds, and loads the next
 * video. The keys in the store are thus the only link between a request and its completion.
 */
#include "monetisation/ad_manager_rewarded_video.h"

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/platform/kill_point.h"
#include "engine/store/settings_store.h"
#include "foundation/settings_keys.h"
#include "match/main_script.h"
#include "monetisation/ad_settings.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace bp {

namespace {

#if defined(TARGET_OS_IOS) && TARGET_OS_IOS
constexpr bool kOnIos = true;
#else
constexpr bool kOnIos = false;
#endif

SettingsStore* store() { return engine().store; }

// Without a store the write is dropped and key reads 0, so adShowComplete ends in its last branch.
void setKey(std::string_view key, int v) {
    if (SettingsStore* s = store()) s->setInt(key, v);
}
int key(std::string_view k) {
    SettingsStore* s = store();
    return s ? s->getInt(k) : 0;
}

constexpr int kGameSceneIndex = 1;

}  // namespace

void AdManager_RewardedVideo::created() {
    AdNetwork& n = adNetwork();
    n.setMetaData("privacy", "mode", "mixed");
    gameID = kOnIos ? adSettings().iosGameId : adSettings().androidGameId;
    testMode = adSettings().testMode;
    canWatch_Daily_2x = canWatch_Timed_2x = canGain_50Xp = true;
    canWatchRematchVideo = false;
    // Nothing is loaded here: the network has to be initialised first, and adInitialised asks for
    // the load once that is reported.
    if (n.isSupported()) n.initialize(gameID, testMode, this);
}

void AdManager_RewardedVideo::adInitialised() {
    log::line("Ads initialisation complete.");
    LoadRewardedAd();
}

void AdManager_RewardedVideo::adLoaded(const std::string& placement) { log::line("Ad Loaded: " + placement); }

void AdManager_RewardedVideo::LoadRewardedAd() { adNetwork().load(RewardedVideo_ad, this); }

void AdManager_RewardedVideo::LoadInterstitialAd() { adNetwork().load(Interstitial_ad, this); }

void AdManager_RewardedVideo::show() { adNetwork().show(RewardedVideo_ad, this); }

void AdManager_RewardedVideo::ShowInterstitialAd() {
    if (adNetwork().isSupported()) show();
}

// Clears all three routing keys, since a completed show with none of them at 1 is taken as the
// plain reward.
void AdManager_RewardedVideo::ShowRewardedAd(const std::string&) {
    setKey(keys::isThisDailyReward2xGainer, 0);
    setKey(keys::isThisTimedReward2xGainer, 0);
    setKey(keys::isThisReward_50PlusGold, 0);
    show();
    log::line("ehe rewarded 100 gold");
}

void AdManager_RewardedVideo::ShowRewardedAdRematch(const std::string&) {
    if (canWatchRematchVideo) return;  // one rematch video per run of the game
    canWatchRematchVideo = true;
    show();
    log::line("ehe rematch rewarded video");
}

// The flag is down while canWatch_Daily_2xHandler waits, so a second request within 5 seconds of a
// completed daily video is ignored. The key has to be set before show, as adShowComplete reads it
// to know who asked.
void AdManager_RewardedVideo::ShowDailyReward_2xAd(const std::string&) {
    if (!canWatch_Daily_2x) return;
    setKey(keys::isThisDailyReward2xGainer, 1);
    show();
    log::line("ehe daily rew 2x");
}

void AdManager_RewardedVideo::ShowTimedReward_2xAd(const std::string&) {
    if (!canWatch_Timed_2x) return;
    setKey(keys::isThisTimedReward2xGainer, 1);
    show();
    log::line("ehe timed rew 2x");
}

void AdManager_RewardedVideo::WatchVideoXpReward_2Plus50(const std::string&) {
    if (!canGain_50Xp) return;
    setKey(keys::isThisReward_50PlusGold, 1);
    show();
    log::line("ehe +50 XP rewarded");
}

// Runs up to co_await, then resumes after the wait to lift the lock. The timed and XP handlers
// below work alike, the latter with 1 second.
Routine AdManager_RewardedVideo::canWatch_Daily_2xHandler() {
    canWatch_Daily_2x = false;
    co_await WaitForSeconds(5.0);
    canWatch_Daily_2x = true;
}

Routine AdManager_RewardedVideo::canWatch_Timed_2xHandler() {
    canWatch_Timed_2x = false;
    co_await WaitForSeconds(5.0);
    canWatch_Timed_2x = true;
}

Routine AdManager_RewardedVideo::WatchVideoXpReward_2Plus50Handler() {
    canGain_50Xp = false;
    co_await WaitForSeconds(1.0);
    canGain_50Xp = true;
}

// Pays only for a video watched to the end while the game scene is active; a skipped one pays
// nothing.
void AdManager_RewardedVideo::adShowComplete(const std::string& placement, AdCompletion state) {
    if (placement != RewardedVideo_ad) return;
    if (state == AdCompletion::Completed && engine().activeSceneIndex() == kGameSceneIndex) {
        // Watched, not yet paid: a crash here pays nothing, never half.
        killPoint("video-watched");
        // The gold comes before the routing and does not depend on it: the branches below only
        // lock the entry point that asked and reset its key, so that the key does not route the
        // next video.
        if (auto* m = object()->get<MainScript>()) m->scclaimgold();
        if (key(keys::isThisDailyReward2xGainer) == 1) {
            log::line("2x Daily Rew Ad Reward");
            startRoutine("canWatch_Daily_2xHandler", canWatch_Daily_2xHandler());
            setKey(keys::isThisDailyReward2xGainer, 0);
        } else if (key(keys::isThisTimedReward2xGainer) == 1) {
            log::line("2x Timed Rew Ad Reward");
            startRoutine("canWatch_Timed_2xHandler", canWatch_Timed_2xHandler());
            setKey(keys::isThisTimedReward2xGainer, 0);
        } else if (key(keys::isThisReward_50PlusGold) == 1) {
            log::line("+25 Gold Xp Reward");
            startRoutine("WatchVideoXpReward_2Plus50Handler", WatchVideoXpReward_2Plus50Handler());
            setKey(keys::isThisReward_50PlusGold, 0);
        } else {
            log::line("Ad Reward 100 gold");
        }
    } else if (state == AdCompletion::Skipped) {
        log::line("Ad skipped. Son, I am dissapointed in you");
    }
    if (state == AdCompletion::Completed || state == AdCompletion::Skipped) {
        // A show uses up its load, so the next video is asked for as soon as this one is over.
        LoadRewardedAd();
    } else {
        log::line("I swear this has never happened to me before");
    }
}

}  // namespace bp
