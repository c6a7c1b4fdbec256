// Video ads through the real game scene: the SDK's start-up, the offer of a video for gold, the
// between-match show, what each way a show ends pays and reloads, the entry points' locks, and
// the in-game ad player itself (its skip, its back key, the game standing still behind it).
#include "ads_fixture.h"

#include "monetisation/ad_settings.h"

#include <set>

using namespace bp;
using namespace bp::testing;

namespace {

// The fixture installs the SDK before it builds the scene, so the privacy mode, the initialisation
// and the first load are all done by the time start() returns, with no frames run here.
TEST_F(AdsTest, StartUpSetsThePrivacyModeInitialisesAndLoadsTheVideo) {
    start();
    AdNetwork& n = adNetwork();
    EXPECT_EQ(n.metaData("privacy", "mode"), "mixed");
    EXPECT_TRUE(n.isInitialized());
    EXPECT_EQ(n.gameId(), adSettings().androidGameId);
    EXPECT_EQ(video().gameID, adSettings().androidGameId);
    EXPECT_TRUE(n.isLoaded("rewardedVideo"));
    EXPECT_FALSE(n.isLoaded("interstitial"));  // loaded only when asked for
    EXPECT_TRUE(g->logged("Ad Loaded: rewardedVideo"));
    // The rematch flag starts the other way round from the three below it, and false does not stop
    // the first rematch video, as OneRematchVideoARun shows.
    EXPECT_FALSE(video().canWatchRematchVideo);
    EXPECT_TRUE(video().canWatch_Daily_2x && video().canWatch_Timed_2x && video().canGain_50Xp);
}

TEST_F(AdsTest, TheBetweenMatchVideoWatchedPays120InTenStepsAndClosesEveryGoldPanel) {
    start();
    MainScript& m = *g->m;
    // All four gold panels are opened one over another, so that a payout which forgets to close
    // one of them shows up.
    m.inGoldPanelOpen();
    m.insuffGold_formOpen();
    m.insuffGoldOpen();
    m.areYouSureWatchVideoOpen();
    g->seconds(0.4);
    g->ads()->showIntAd();
    EXPECT_TRUE(g->logged("Ad Showd - User"));
    ASSERT_TRUE(player().playing());
    EXPECT_TRUE(g->active("AdPlayerPanel"));
    EXPECT_TRUE(untilAdvertEnds());
    // untilAdvertEnds() steps one frame at a time, so the advert's own clock is read on the frame
    // it went away and may be at most a frame off six seconds.
    EXPECT_NEAR(player().elapsed(), 6.0, 1.0 / 60);
    EXPECT_TRUE(g->logged("Ad Reward 100 gold"));
    EXPECT_FALSE(g->active("AdPlayerPanel"));
    // The flags must already be down when the advert ends. The panel objects are looked at only at
    // the end of the test, once they have had time to close.
    for (bool open : {m.inClickGoldOpenFlag, m.insufficientGoldFormOpenFlag, m.insufficientGoldOpenFlag,
                      m.areYouSureWatchAds})
        EXPECT_FALSE(open);

    // Both baselines are taken after the advert has gone, so the sounds and times below belong to
    // the payout alone.
    const int sounds = g->rec.playCount("coin_big_win");
    const double t0 = g->time();
    while (g->time() < t0 + 0.07) g->frames(1);
    // The payment comes about a tenth of a second after the advert. At 60 frames a second this
    // loop stops on the fifth frame (0.083 s), still unpaid, and the next on the seventh (0.117
    // s), paid.
    EXPECT_EQ(gold(), 150);
    while (g->time() < t0 + 0.11) g->frames(1);
    EXPECT_EQ(gold(), 270);  // all of it, in one write
    // The wallet is written before the label starts to count. The label is only a display catching
    // up, so a run that stops during the counting has the whole sum stored.
    EXPECT_EQ(goldLabel(), "150");
    std::vector<std::string> shown;
    while (g->time() < t0 + 2.2) {
        g->frames(1);
        // A text is kept only when it differs from the last one, so the list holds each step once
        // however many frames it stayed up.
        if (shown.empty() || shown.back() != goldLabel()) shown.push_back(goldLabel());
    }
    // Ten steps of 120 / 10 = 12 gold; the list has eleven entries because it begins with the
    // unchanged 150.
    const std::vector<std::string> steps{"150", "162", "174", "186", "198", "210", "222", "234", "246", "258", "270"};
    EXPECT_EQ(shown, steps);
    EXPECT_EQ(g->rec.playCount("coin_big_win") - sounds, 2);
    EXPECT_TRUE(adNetwork().isLoaded("rewardedVideo"));  // the next one is ready
    g->seconds(1.0);
    EXPECT_FALSE(g->active("areYouSureWatchAdsPanel"));
    EXPECT_FALSE(g->active("clickGoldPanel"));
}

TEST_F(AdsTest, TheGameStandsStillBehindTheAdvertAndTheBackKeyIsTheAdvertsOwn) {
    start();
    MainScript& m = *g->m;
    startMatchMode(m, "single");
    g->noRealGoals();
    g->seconds(1.0);
    // The running match's own scale is remembered, since the advert must give back that value and
    // not simply 1.
    const double scale = g->timeScale();
    const glm::vec3 ball = g->ball()->position();
    g->ads()->showIntAd();
    const double t0 = g->time();
    g->frames(60);
    EXPECT_EQ(g->timeScale(), 0.0);
    // Exact equality is meant: at a time scale of 0 the game clock does not creep at all, while
    // the advert goes on counting through the same frames.
    EXPECT_EQ(g->time(), t0);
    EXPECT_EQ(g->ball()->position(), ball);
    back(*g);  // too early to skip: nothing, and the match is not paused
    EXPECT_TRUE(player().playing());
    EXPECT_FALSE(m.stoppedFlag);
    EXPECT_FALSE(m.escapeButtonStatusEnabled);
    // With the 60 frames above this makes 180, three seconds of advert, which is when the back key
    // begins to skip.
    g->frames(2 * 60);
    back(*g);  // skipping is offered now
    EXPECT_FALSE(player().playing());
    EXPECT_TRUE(g->logged("Ad skipped. Son, I am dissapointed in you"));
    EXPECT_FALSE(m.stoppedFlag);
    // The match's own back key is off while the advert is up and must come back with it, or the
    // player could no longer pause.
    EXPECT_TRUE(m.escapeButtonStatusEnabled);
    EXPECT_EQ(g->timeScale(), scale);
    g->frames(10);
    EXPECT_GT(g->time(), t0);
}

// Watched by a person: the skip control comes only after three seconds.
TEST_F(AdsTest, ASkippedVideoPaysNothingLeavesThePanelsAndReloads) {
    GameScene& game = start(AdViewer::Watch, true);
    ASSERT_TRUE(tap(game, "freeGoldButton"));
    game.seconds(0.4);
    ASSERT_TRUE(tap(game, "clickGoldPanelVideoButton"));
    game.seconds(0.4);
    EXPECT_TRUE(game.m->areYouSureWatchAds);
    ASSERT_TRUE(tap(game, "areYouSureWatchAdsYesButton"));
    ASSERT_TRUE(player().playing());
    EXPECT_FALSE(canTap(game, "areYouSureWatchAdsNoButton"));  // the advert covers everything
    // 174 frames, or 2.9 s, is just short of the three seconds; the 12 frames further down bring
    // it to 3.1 s, just past them.
    game.frames(int(2.9 * 60));
    EXPECT_FALSE(canTap(game, "adSkipButton"));
    game.frames(12);
    ASSERT_TRUE(tap(game, "adSkipButton"));
    EXPECT_FALSE(player().playing());
    // Longer than a whole payout with its counting takes, so gold paid late by mistake would be
    // seen in the wallet.
    game.seconds(2.5);
    EXPECT_EQ(gold(), 150);
    EXPECT_TRUE(game.logged("Ad skipped. Son, I am dissapointed in you"));
    EXPECT_FALSE(game.logged("Ad Reward 100 gold"));
    // Only a watched video closes the gold panels. After a skip both stay open, so the player can
    // ask for another straight away.
    EXPECT_TRUE(game.m->inClickGoldOpenFlag);
    EXPECT_TRUE(game.m->areYouSureWatchAds);
    EXPECT_TRUE(adNetwork().isLoaded("rewardedVideo"));
    // The back key closes the question first, then the gold panel.
    back(game);
    EXPECT_FALSE(game.m->areYouSureWatchAds);
    EXPECT_TRUE(game.m->inClickGoldOpenFlag);
}

// The third state is a show that ended neither watched nor skipped. Unlike those two it does not
// load the next video, so later shows fail until something requests one.
TEST_F(AdsTest, TheThirdStatePaysNothingAndLeavesNoVideoUntilTheNextRequest) {
    start(AdViewer::Watch, true);
    MainScript& m = *g->m;
    m.admVidShow();
    g->frames(60);
    adNetwork().windowLost();  // minimised in the middle
    g->frames(1);
    EXPECT_FALSE(player().playing());
    g->seconds(2.5);
    EXPECT_EQ(gold(), 150);
    EXPECT_TRUE(g->logged("I swear this has never happened to me before"));
    EXPECT_FALSE(adNetwork().isLoaded("rewardedVideo"));
    m.admVidShow();  // nothing to show: the failure is ignored
    EXPECT_FALSE(player().playing());
    EXPECT_TRUE(g->logged("Ad show failed: rewardedVideo (not loaded)"));
    g->ads()->requestIntAd();  // the next match launch loads one again
    // The load asked for above is given a frame to arrive before it is checked.
    g->frames(1);
    EXPECT_TRUE(adNetwork().isLoaded("rewardedVideo"));
    m.admVidShow();
    EXPECT_TRUE(player().playing());
}

TEST_F(AdsTest, WithTheDailyGiftOpenTheVideoOfferStaysShut) {
    start();
    MainScript& m = *g->m;
    m.dailyRewPanelOpen();
    g->seconds(0.4);
    // With the gift open the call must do nothing at all: neither the flag nor the panel may
    // change.
    m.areYouSureWatchVideoOpen();
    g->seconds(0.4);
    EXPECT_FALSE(m.areYouSureWatchAds);
    EXPECT_FALSE(g->active("areYouSureWatchAdsPanel"));
}

TEST_F(AdsTest, EveryGoldPanelOffersTheVideoThroughTheQuestion) {
    start();
    MainScript& m = *g->m;
    // Each panel is opened and closed through member pointers, so a single body checks all three
    // and each round starts with the previous panel shut.
    struct Case {
        void (MainScript::*open)();
        void (MainScript::*close)();
        const char* button;
    };
    for (Case c : {Case{&MainScript::inGoldPanelOpen, &MainScript::inGoldPanelClose, "clickGoldPanelVideoButton"},
                   Case{&MainScript::insuffGold_formOpen, &MainScript::insuffGold_formClose,
                        "insuffGoldinFormPanelVideoButton"},
                   Case{&MainScript::insuffGoldOpen, &MainScript::insuffGoldClose, "insuffPanelVideoButton"}}) {
        SCOPED_TRACE(c.button);
        (m.*c.open)();
        g->seconds(0.4);
        ASSERT_TRUE(tap(*g, c.button));
        g->seconds(0.4);
        EXPECT_TRUE(m.areYouSureWatchAds);
        // The button that starts the video is only checked for being within reach; the question is
        // then closed without a show.
        EXPECT_TRUE(canTap(*g, "admVidShow"));
        ASSERT_TRUE(tap(*g, "areYouSureWatchVideoClose"));
        g->seconds(0.4);
        EXPECT_FALSE(m.areYouSureWatchAds);
        EXPECT_FALSE(g->active("areYouSureWatchAdsPanel"));
        (m.*c.close)();
        g->seconds(0.4);
    }
}

TEST_F(AdsTest, OneRematchVideoARun) {
    start();
    AdManager_RewardedVideo& v = video();
    v.ShowRewardedAdRematch("rematch");
    ASSERT_TRUE(player().playing());
    ASSERT_TRUE(untilAdvertEnds());
    // Lets the first payout finish, so that any change in the wallet after the second call could
    // come only from that call.
    g->seconds(2.5);
    EXPECT_EQ(gold(), 270);
    v.ShowRewardedAdRematch("rematch");
    EXPECT_FALSE(player().playing());
    // The line is logged once for two calls, so the second was turned away before it got as far as
    // a show.
    EXPECT_EQ(count("ehe rematch rewarded video"), 1);
    g->seconds(2.5);
    EXPECT_EQ(gold(), 270);
}

// The doubling and bonus controls lock themselves once their video is watched.
TEST_F(AdsTest, EachRewardScreenLocksItsOwnVideoForItsTime) {
    struct Case {
        void (AdManager_RewardedVideo::*show)(const std::string&);
        std::string_view key;
        const char* rewardLog;
        double lock;
    };
    for (Case c : {Case{&AdManager_RewardedVideo::ShowDailyReward_2xAd, keys::isThisDailyReward2xGainer,
                        "2x Daily Rew Ad Reward", 5.0},
                   Case{&AdManager_RewardedVideo::ShowTimedReward_2xAd, keys::isThisTimedReward2xGainer,
                        "2x Timed Rew Ad Reward", 5.0},
                   Case{&AdManager_RewardedVideo::WatchVideoXpReward_2Plus50, keys::isThisReward_50PlusGold,
                        "+25 Gold Xp Reward", 1.0}}) {
        SCOPED_TRACE(c.rewardLog);
        // A fresh scene for each case, so that no lock, key or gold is carried over from the one
        // before.
        start();
        AdManager_RewardedVideo& v = video();
        (v.*c.show)("any");
        // The show sets its routing key and the reward reads it to choose its branch, then clears
        // it. A key left at 1 would send a later video down the wrong branch.
        EXPECT_EQ(g->store().getInt(c.key), 1);
        ASSERT_TRUE(untilAdvertEnds());
        EXPECT_TRUE(g->logged(c.rewardLog));
        EXPECT_FALSE(g->logged("Ad Reward 100 gold"));
        EXPECT_EQ(g->store().getInt(c.key), 0);
        g->frames(2);
        (v.*c.show)("any");  // a second tap inside the lock
        EXPECT_FALSE(player().playing());
        // Measured from the reward: two frames and 4.8 s make 4.83 s, inside a lock of 5 s, and
        // the 0.3 s below makes 5.13 s, outside it. For the lock of 1 s the same sums give 0.83 s
        // and 1.13 s.
        g->seconds(c.lock - 0.2);
        (v.*c.show)("any");
        EXPECT_FALSE(player().playing());
        g->seconds(0.3);
        (v.*c.show)("any");
        EXPECT_TRUE(player().playing());
        ASSERT_TRUE(untilAdvertEnds());
        g->seconds(2.5);
        // Of the four calls only the first and the last played, hence two payments: 150 + 240 =
        // 390.
        EXPECT_EQ(gold(), 150 + 2 * 120);  // the same gold as any video
    }
}

TEST_F(AdsTest, TwoRoutingKeysSetBeforeOneVideoTheFirstBranchWinsAndTheOtherWaits) {
    start();
    AdManager_RewardedVideo& v = video();
    // The keys are set by hand because each entry point sets only its own; this is the one way
    // here to have two waiting at once.
    g->store().setInt(keys::isThisTimedReward2xGainer, 1);
    g->store().setInt(keys::isThisReward_50PlusGold, 1);
    v.ShowInterstitialAd();
    ASSERT_TRUE(untilAdvertEnds());
    EXPECT_TRUE(g->logged("2x Timed Rew Ad Reward"));
    EXPECT_EQ(g->store().getInt(keys::isThisTimedReward2xGainer), 0);
    // One video uses up one key. The other stays set and would steer the next video if nothing
    // cleared it.
    EXPECT_EQ(g->store().getInt(keys::isThisReward_50PlusGold), 1);
    // The plain gold video clears every key before it shows.
    g->frames(2);
    v.ShowRewardedAd("gold");
    EXPECT_EQ(g->store().getInt(keys::isThisReward_50PlusGold), 0);
    ASSERT_TRUE(untilAdvertEnds());
    EXPECT_TRUE(g->logged("Ad Reward 100 gold"));
    EXPECT_TRUE(g->logged("ehe rewarded 100 gold"));
}

TEST_F(AdsTest, AShowWhileOneIsOnTheScreenIsRefused) {
    start();
    video().ShowInterstitialAd();
    ASSERT_TRUE(player().playing());
    // A second video is loaded while the first plays, so the refusal below is due to the busy
    // screen and not to having nothing loaded.
    g->ads()->requestIntAd();
    g->frames(1);
    video().ShowRewardedAd("again");
    EXPECT_TRUE(g->logged("Ad show failed: rewardedVideo (another advert is on the screen)"));
    ASSERT_TRUE(untilAdvertEnds());
    g->seconds(2.5);
    // One payment only, for the advert that was on the screen; the refused show adds nothing to
    // it.
    EXPECT_EQ(gold(), 270);
}

TEST_F(AdsTest, WhereAdsAreUnsupportedOrFailNothingIsShownOrPaid) {
    struct Case {
        AdViewer viewer;
        bool initialised;
    };
    // The two differ in how far they get: unsupported ads never initialise, while failing ones do
    // initialise but have no video loaded.
    for (Case c : {Case{AdViewer::Unsupported, false}, Case{AdViewer::Fail, true}}) {
        SCOPED_TRACE(int(c.viewer));
        start(c.viewer);
        EXPECT_EQ(adNetwork().isInitialized(), c.initialised);
        EXPECT_FALSE(adNetwork().isLoaded("rewardedVideo"));
        g->ads()->showIntAd();
        g->m->admVidShow();
        video().ShowRewardedAd("gold");  // shows regardless; the failure is ignored
        video().ShowDailyReward_2xAd("daily");
        EXPECT_FALSE(player().playing());
        g->seconds(3.0);
        EXPECT_EQ(gold(), 150);
        EXPECT_FALSE(g->logged("Ad Reward 100 gold"));
    }
}

TEST_F(AdsTest, TappingTheAdvertOpensThePromotedGamesPageAndTheAdvertPlaysOn) {
    start(AdViewer::Watch, true);
    std::vector<std::string> opened;
    // The engine's link opener is replaced by a recorder, so the test sees the exact address and
    // nothing is really opened.
    g->e().openUrl = [&](const std::string& url) { opened.push_back(url); };
    g->m->admVidShow();
    g->frames(30);
    ASSERT_TRUE(tap(*g, "clickAdvert"));
    EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=" + adSettings().promotedStoreId});
    EXPECT_TRUE(player().playing());
    ASSERT_TRUE(untilAdvertEnds());
    EXPECT_TRUE(g->logged("Ad Reward 100 gold"));
}

TEST_F(AdsTest, ScriptedViewersEndEveryAdvertTheirWay) {
    struct Case {
        AdViewer viewer;
        double endsAt;
        const char* log;
        int gold;
    };
    for (Case c : {Case{AdViewer::Watch, 6.0, "Ad Reward 100 gold", 270},
                   Case{AdViewer::Skip, 3.0, "Ad skipped. Son, I am dissapointed in you", 150},
                   Case{AdViewer::Abandon, 2.0, "I swear this has never happened to me before", 150}}) {
        SCOPED_TRACE(c.log);
        start(c.viewer);
        g->m->admVidShow();
        int frames = 0;
        while (player().playing() && frames < 3600) g->frames(1), ++frames;
        // A frame and a half of slack allows one frame either way: a skip at 3.0 s may be seen
        // after 179, 180 or 181 frames.
        EXPECT_NEAR(frames / 60.0, c.endsAt, 1.5 / 60);
        EXPECT_TRUE(g->logged(c.log));
        g->seconds(2.5);
        EXPECT_EQ(gold(), c.gold);
    }
}

}  // namespace
