// The cross-promotion panel over the menu: when it comes, what it covers, its store link and the
// ways it goes away, on the real game scene and its store, across launches.
#include "ads_fixture.h"

#include "monetisation/ad_settings.h"

using namespace bp;
using namespace bp::testing;

namespace {

// A later launch on which the promotion is due, as on every start after the first.
void dueAgain(SettingsStore& s) {
    launchedBefore(s);
    s.setInt(keys::adsShowd, 0);
}

class CrossPromotion : public AdsTest {
protected:
    void SetUp() override { dir = GameScene::freshDir(); }
    void TearDown() override {
        AdsTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // A launch on the test's own folder.
    GameScene& launch(const std::function<void(SettingsStore&)>& preset = {}) {
        g.reset();
        adNetwork().install(AdViewer::Watch, false);
        g = std::make_unique<GameScene>(dir, preset);
        g->e().openUrl = [this](const std::string& url) { opened.push_back(url); };
        return *g;
    }
    tarvok_ads& promo() { return *g->find("TarvokAds")->get<tarvok_ads>(); }

    std::filesystem::path dir;
    std::vector<std::string> opened;
};

TEST_F(CrossPromotion, ALaterStartFadesItInOverTheMenuAfterAThirdOfASecond) {
    GameScene& game = launch(dueAgain);
    while (game.time() < 0.28) game.frames(1);
    EXPECT_FALSE(game.active("AdsUnitInGamePanel"));
    EXPECT_TRUE(canTap(game, "onePlayerButton"));
    while (game.time() < 0.32) game.frames(1);
    EXPECT_TRUE(game.active("AdsUnitInGamePanel"));
    game.seconds(0.5);
    EXPECT_GT(game.alphaOf("AdsUnitInGamePanel"), 0.5f);
    EXPECT_LT(game.alphaOf("AdsUnitInGamePanel"), 1.f);
    game.seconds(0.3);
    EXPECT_FLOAT_EQ(game.alphaOf("AdsUnitInGamePanel"), 1.f);
    EXPECT_FALSE(canTap(game, "onePlayerButton"));  // it covers the menu
    EXPECT_TRUE(canTap(game, "reklamKapa"));
    EXPECT_EQ(game.store().getInt(keys::adsShowd), 0);
}

TEST_F(CrossPromotion, NotOverTheDailyGiftTheNextStartTriesAgain) {
    GameScene& first = launch();  // a first start opens the daily gift
    EXPECT_TRUE(first.m->dailyRewardOpenFlag);
    first.seconds(1.5);
    EXPECT_FALSE(first.active("AdsUnitInGamePanel"));
    ASSERT_TRUE(tap(first, "closeDailyFull"));
    first.seconds(1.5);
    EXPECT_FALSE(first.active("AdsUnitInGamePanel"));  // once a start, at its start only
    GameScene& next = launch();
    EXPECT_FALSE(next.m->dailyRewardOpenFlag);
    next.seconds(1.2);
    EXPECT_TRUE(next.active("AdsUnitInGamePanel"));
}

TEST_F(CrossPromotion, FollowingTheLinkOpensTheStorePageOnceAndFindsTheMenuBare) {
    GameScene& game = launch(dueAgain);
    game.seconds(1.2);
    ASSERT_TRUE(tap(game, "linkOpeningOnStore"));
    promo().linkOpeningOnStore();  // a second tap as it fades
    EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=" + adSettings().promotedStoreId});
    EXPECT_EQ(opened.front(), "market://details?id=com.brawlpitch.hoops");
    EXPECT_TRUE(game.logged("link aciliyor"));
    game.seconds(0.3);
    EXPECT_FALSE(game.active("AdsUnitInGamePanel"));
    EXPECT_TRUE(canTap(game, "onePlayerButton"));
    EXPECT_EQ(game.store().getInt(keys::adsShowd), 0);
}

TEST_F(CrossPromotion, TheBackKeyClosesItAndDoesNotStartTheQuitCountdown) {
    GameScene& game = launch(dueAgain);
    game.seconds(1.2);
    back(game);
    EXPECT_FALSE(game.m->quitFlag);
    EXPECT_FALSE(game.active("quitPanel"));
    game.seconds(0.3);
    EXPECT_FALSE(game.active("AdsUnitInGamePanel"));
    EXPECT_FALSE(promo().isOpen());
    back(game);  // the menu's own back key again
    game.seconds(0.5);
    EXPECT_TRUE(game.m->quitFlag);
}

TEST_F(CrossPromotion, AVideoOverItTakesTheBackKeyFirst) {
    GameScene& game = launch(dueAgain);
    game.seconds(1.2);
    game.m->admVidShow();
    game.frames(200);  // skipping is offered
    back(game);
    EXPECT_FALSE(player().playing());
    EXPECT_TRUE(game.logged("Ad skipped. Son, I am dissapointed in you"));
    EXPECT_TRUE(promo().isOpen());
    back(game);
    EXPECT_FALSE(promo().isOpen());
    EXPECT_FALSE(game.m->quitFlag);
}

TEST_F(CrossPromotion, ClosedItComesBackAtTheNextStart) {
    GameScene& game = launch(launchedBefore);  // not due
    game.seconds(1.2);
    EXPECT_FALSE(game.active("AdsUnitInGamePanel"));
    promo().getAllAdsData();  // a control may still ask for it
    game.seconds(0.8);
    EXPECT_TRUE(game.active("AdsUnitInGamePanel"));
    ASSERT_TRUE(tap(game, "reklamKapa"));
    game.seconds(0.3);
    EXPECT_FALSE(game.active("AdsUnitInGamePanel"));
    EXPECT_EQ(game.store().getInt(keys::adsShowd), 0);  // due again
    GameScene& next = launch();
    next.seconds(1.2);
    EXPECT_TRUE(next.active("AdsUnitInGamePanel"));
}

TEST_F(CrossPromotion, AMatchStartedStraightAwayIsNotCovered) {
    GameScene& game = launch(dueAgain);
    startMatchMode(*game.m, "single");
    game.seconds(1.5);
    EXPECT_FALSE(game.active("AdsUnitInGamePanel"));
    EXPECT_TRUE(game.m->escapeButtonStatusEnabled);
}

}  // namespace
