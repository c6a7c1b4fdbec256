// The wallet: prizes credited through the coin animations, the not-enough-gold panels, and the
// daily reward claimed once a local day, across launches and crashes.
#include "frontend_fixture.h"

#include "engine/platform/daily_rewards.h"

using namespace bp;
using namespace bp::testing;

namespace {

using namespace std::chrono;

// Follows gold from its source to the stored wallet and on to the label, which change at different
// moments: the wallet is credited first and the label catches up. Match and panel tests start from
// launchedBefore's 150 gold, so a win reads 200. The DailyReward fixture keeps one data folder and
// a clock it controls, so a test can end a scene, move the date and build another scene on the
// same store as a later launch.
std::string goldLabel(GameScene& g) { return g.findAny("goldBarLabel")->get<Label>()->text; }

TEST(Gold, ASinglePlayerWinPaysFiftyThenTheLabelsFollow) {
    GameScene g(launchedBefore);
    MainScript& m = *g.m;
    startMatchMode(m, "single");
    g.noRealGoals();
    g.seconds(2.0);
    for (int i = 0; i < 2; ++i) {
        g.blueGoal();
        g.seconds(6.0);
    }
    g.blueGoal();
    // The routine pays once the celebration is over (3.7 s of scaled time).
    while (!m.gameEndFlag) g.frames(1);
    // Times count from the end of the match: nothing is paid by 0.6 s, the wallet has the 50 by
    // 0.7 s and the label shows it by 1.45 s. Stepping single frames keeps each wait from
    // overshooting by more than about a frame.
    const double won = g.time();
    while (g.time() < won + 0.6) g.frames(1);
    EXPECT_EQ(g.store().getInt(keys::currentGold_), 150);
    while (g.time() < won + 0.7) g.frames(1);
    EXPECT_EQ(g.store().getInt(keys::currentGold_), 200);
    EXPECT_EQ(goldLabel(g), "150");
    while (g.time() < won + 1.45) g.frames(1);
    EXPECT_EQ(goldLabel(g), "200");
    EXPECT_FLOAT_EQ(g.alphaOf("GoldHud"), 1.f);  // the bar is on screen over the winner panel
}

TEST(Gold, NoPrizeForLosingForTwoPlayersOrForCpuMatches) {
    for (const char* mode : {"single", "two", "cpu"}) {
        GameScene g(launchedBefore);
        startMatchMode(*g.m, mode);
        g.noRealGoals();
        g.seconds(2.0);
        for (int i = 0; i < 3; ++i) {
            // Only a single-player win pays, so that mode has to be lost through red goals. In the
            // other two modes blue wins, which must pay nothing there.
            if (std::string(mode) == "single") g.redGoal();
            else g.blueGoal();
            g.seconds(6.0);
        }
        EXPECT_TRUE(g.m->gameEndFlag) << mode;
        EXPECT_EQ(g.store().getInt(keys::currentGold_), 150) << mode;
    }
}

TEST(Gold, OverlappingCreditsAreEachCounted) {
    GameScene g(launchedBefore);
    MainScript& m = *g.m;
    m.startRoutine("gainGoldAnim", m.gainGoldAnim(50));
    // The first credit is still running when the other two start. All must add to the current
    // wallet: 150 + 50 + 200 + 25 = 425.
    g.seconds(0.3);
    m.startRoutine("gainGoldAnimTournament", m.gainGoldAnimTournament(200));
    m.startRoutine("gainGoldAnimAfterTournamentMatch", m.gainGoldAnimAfterTournamentMatch(25));
    g.seconds(2.0);
    EXPECT_EQ(g.store().getInt(keys::currentGold_), 425);
    EXPECT_EQ(goldLabel(g), "425");
}

TEST(Gold, TheClaimGuardPaysOneTapInThreeSeconds) {
    GameScene g(launchedBefore);
    MainScript& m = *g.m;
    m.startRoutine("canClaimGoldStatusChanger", m.canClaimGoldStatusChanger());
    // The flag drops as soon as the routine starts and comes back between 2.9 and 3.1 s.
    EXPECT_FALSE(m.canClaimGold);
    g.seconds(2.9);
    EXPECT_FALSE(m.canClaimGold);
    g.seconds(0.2);
    EXPECT_TRUE(m.canClaimGold);
}

TEST(GoldPanels, TheKitPanelMovesTheModelsAwayAndBackAndTheBackKeyClosesIt) {
    GameScene g(launchedBefore);
    MainScript& m = *g.m;
    Customization* c = lineup(g);
    std::vector<Object*> models = {c->dummybluepivot, c->dummyblueguard, c->dummyredpivot, c->dummyredguard};
    models.insert(models.end(), m.dummiesForMPEnd.begin(), m.dummiesForMPEnd.end());
    std::vector<glm::vec3> before;
    // Models may be null, and before holds positions only for those that exist. The last loop must
    // skip nulls the same way, or its index would pair a model with another one's position.
    for (Object* o : models)
        if (o) before.push_back(o->position());
    m.insuffGold_formOpen();
    g.seconds(0.4);
    EXPECT_TRUE(m.insufficientGoldFormOpenFlag);
    EXPECT_FLOAT_EQ(g.alphaOf("insuffGoldinFormPanel"), 1.f);
    // An open kit panel parks the models at (1000, 1000, 1000), out of view, and closing it must
    // put each back where it stood.
    for (Object* o : models)
        if (o) EXPECT_LT(glm::distance(o->position(), glm::vec3(1000.f)), 0.01f);
    back(g);
    g.seconds(0.4);
    EXPECT_FALSE(g.active("insuffGoldinFormPanel"));
    size_t i = 0;
    for (Object* o : models)
        if (o) EXPECT_LT(glm::distance(o->position(), before[i++]), 0.01f);
}

TEST(GoldPanels, TheTournamentFeePanelLeavesTheModelsAlone) {
    GameScene g(launchedBefore);
    Customization* c = lineup(g);
    glm::vec3 at = c->dummybluepivot ? c->dummybluepivot->position() : glm::vec3(0.f);
    g.m->insuffGoldOpen();
    g.seconds(0.4);
    EXPECT_TRUE(g.active("insuffPanel"));
    if (c->dummybluepivot) EXPECT_LT(glm::distance(c->dummybluepivot->position(), at), 0.01f);
    ASSERT_TRUE(tap(g, "insuffGoldClose"));
    g.seconds(0.4);
    EXPECT_FALSE(g.m->insufficientGoldOpenFlag);
    EXPECT_FALSE(g.active("insuffPanel"));
}

// ---- Daily reward -------------------------------------------------------------------------------

class DailyReward : public ::testing::Test {
protected:
    void SetUp() override {
        dir = GameScene::freshDir();
        setNow(2026, 12, 23, 10);
    }
    void TearDown() override {
        // The clock lambda holds a pointer to this fixture, so it must be removed before the
        // fixture is destroyed.
        DailyRewards::clockOverride() = {};
        std::filesystem::remove_all(dir);
    }
    void setNow(int y, unsigned mo, unsigned d, int hour) {
        auto date = sys_days(year_month_day{year(y), month(mo), day(d)});
        // Local calendar days: midday UTC is the same date in every time zone but the farthest.
        now = system_clock::time_point(date) + hours(hour);
        DailyRewards::clockOverride() = [this] { return now; };
    }
    // Opens the panel if needed, taps claim and runs 3 s, enough for the credit and the panel's
    // closing. False means the button could not be tapped, which is how the tests recognise a day
    // already claimed.
    bool claim(GameScene& g) {
        if (!g.m->dailyRewardOpenFlag) {
            g.m->dailyRewPanelOpen();
            g.seconds(0.4);
        }
        if (!tap(g, "dailyClaim")) return false;
        g.seconds(3.0);
        return true;
    }
    std::filesystem::path dir;
    system_clock::time_point now;
};

TEST_F(DailyReward, TheFirstLaunchOpensItAndAClaimPaysOnceThenClosesThePanel) {
    GameScene g(dir, {});
    EXPECT_TRUE(g.m->dailyRewardOpenFlag);
    g.seconds(0.4);
    ASSERT_TRUE(tap(g, "dailyClaim"));
    g.seconds(0.3);  // the canvas fades out 0.25 s, then the credit
    // The first start gives 150 and the claim 100.
    EXPECT_EQ(g.store().getInt(keys::currentGold_), 250);
    EXPECT_NE(g.findAny("dailyrewLabelAmounthtext1")->get<Label>()->text.find("100"), std::string::npos);
    EXPECT_FALSE(g.m->dailyRewardcanClosable);
    g.seconds(2.2);
    EXPECT_FALSE(g.m->dailyRewardOpenFlag);
    EXPECT_EQ(goldLabel(g), "250");
    // The panel has closed itself, so claim opens it again and fails at the tap.
    EXPECT_FALSE(claim(g));  // the claim button is off for the rest of the day
    EXPECT_EQ(g.store().getInt(keys::currentGold_), 250);
}

TEST_F(DailyReward, OnceADayAcrossARestartAndAgainAfterMidnight) {
    {
        GameScene g(dir, launchedBefore);
        ASSERT_TRUE(claim(g));
        EXPECT_EQ(g.store().getInt(keys::currentGold_), 250);
    }
    setNow(2026, 12, 23, 23);
    {
        GameScene g(dir, {});
        EXPECT_FALSE(g.m->dailyRewardOpenFlag);  // not a first launch any more
        EXPECT_FALSE(claim(g));
        EXPECT_EQ(g.store().getInt(keys::currentGold_), 250);
        EXPECT_NE(g.findAny("dailyRewardWhenLabel")->get<Label>()->text.find("NEXT REWARD IN"), std::string::npos);
    }
    // This is only 23 hours after the first claim. The new calendar date allows the next one, not
    // a full day gone by.
    setNow(2026, 12, 24, 9);
    {
        GameScene g(dir, {});
        EXPECT_TRUE(claim(g));
        EXPECT_EQ(g.store().getInt(keys::currentGold_), 350);
    }
}

TEST_F(DailyReward, AClaimCutOffBeforeTheCreditIsPaidAtTheNextStartAndOnlyThen) {
    {
        GameScene g(dir, launchedBefore);
        g.m->dailyRewPanelOpen();
        g.seconds(0.4);
        // The tap runs a single frame, so the scope ends with the claim recorded as owed and the
        // wallet still at 150.
        ASSERT_TRUE(tap(g, "dailyClaim"));
        // The game dies here: the claim is on disk, the 0.25 s to the credit never come.
        EXPECT_EQ(g.store().getInt(keys::dailyRewardOwed), 100);
        EXPECT_EQ(g.store().getInt(keys::currentGold_), 150);
    }
    {
        GameScene g(dir, {});
        // The start itself settles the debt, 150 + 100 = 250, and clears the owed amount so that
        // the third launch adds nothing.
        EXPECT_EQ(g.store().getInt(keys::currentGold_), 250);
        EXPECT_EQ(g.store().getInt(keys::dailyRewardOwed), 0);
        EXPECT_FALSE(claim(g));
    }
    {
        GameScene g(dir, {});
        EXPECT_EQ(g.store().getInt(keys::currentGold_), 250);
    }
}

TEST_F(DailyReward, TheAmountIsASettingAndAClockGoingBackPaysNothing) {
    {
        GameScene g(dir, [](SettingsStore& s) {
            launchedBefore(s);
            // The setting replaces the usual 100, so the claim takes 150 to 190.
            s.setInt(keys::dailyRewardAmount, 40);
        });
        ASSERT_TRUE(claim(g));
        EXPECT_EQ(g.store().getInt(keys::currentGold_), 190);
    }
    // Three days before the claim is a different date, but not a later one, so no new claim opens.
    setNow(2026, 12, 20, 10);
    GameScene g(dir, {});
    EXPECT_FALSE(claim(g));
    EXPECT_EQ(g.store().getInt(keys::currentGold_), 190);
}

TEST_F(DailyReward, AStoreFromBeforeTheMenuStillGetsItsFirstLaunchPanel) {
    GameScene g(dir, [](SettingsStore& s) {
        s.setInt(keys::firstOpenforDailyRew, 1);  // written by an older build at its first launch
        s.setInt(keys::firstStartStatus, 1);
    });
    EXPECT_TRUE(g.m->dailyRewardOpenFlag);
    g.seconds(0.4);
    EXPECT_EQ(g.store().getInt(keys::FirstLogin), 1);
    EXPECT_EQ(g.store().getInt(keys::currentGold_), 150);
}

TEST(DailyRewardCalendar, LocalDaysAreCalendarDates) {
    auto date = sys_days(year_month_day{year(2026), month(3), day(1)});
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(localCalendarDay(system_clock::time_point(date) + hours(23)), date.time_since_epoch().count());
    // POSIX zone strings count the offset west of UTC, so -9 means nine hours ahead. 23:00 on 1
    // March becomes 08:00 on 2 March, one day more.
    setenv("TZ", "JST-9", 1);  // UTC+9: 23:00 UTC is already the next day there
    tzset();
    EXPECT_EQ(localCalendarDay(system_clock::time_point(date) + hours(23)), date.time_since_epoch().count() + 1);
    // TZ belongs to the whole process, so it is removed and read again to keep later tests out of
    // this zone.
    unsetenv("TZ");
    tzset();
}

}  // namespace
