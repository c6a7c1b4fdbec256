// The back key over every screen: the priority of open panels, pause and resume in a match, the
// quit countdown in the menu, and the settings toggles kept across launches.
#include "frontend_fixture.h"

#include "engine/audio/audio_source.h"

#include <SDL2/SDL_keycode.h>

using namespace bp;
using namespace bp::testing;

namespace {

// Each row: the flag that says its panel is open. With only that row's flag up, one back press
// must close it (its flag comes down).
struct FlagRow {
    const char* name;
    bool MainScript::*flag;
};
const FlagRow kRows[] = {
    {"firstRegistertoMultiplayer", &MainScript::firstRegistertoMultiplayer},
    {"areYouSureWatchAds", &MainScript::areYouSureWatchAds},
    {"inClickGoldOpenFlag", &MainScript::inClickGoldOpenFlag},
    {"insufficientGoldFormOpenFlag", &MainScript::insufficientGoldFormOpenFlag},
    {"insufficientGoldOpenFlag", &MainScript::insufficientGoldOpenFlag},
    {"dailyRewardOpenFlag", &MainScript::dailyRewardOpenFlag},
    {"youcantrestartFlag", &MainScript::youcantrestartFlag},
    {"tournamentSureQuitFlag", &MainScript::tournamentSureQuitFlag},
    {"inNeedCompleteAmateur", &MainScript::inNeedCompleteAmateur},
    {"inNeedCompleteSenior", &MainScript::inNeedCompleteSenior},
    {"inFixtureOpenFlag", &MainScript::inFixtureOpenFlag},
    {"inSelectCountryOpenFlag", &MainScript::inSelectCountryOpenFlag},
    {"tournamentOpenFlag", &MainScript::tournamentOpenFlag},
    {"redCostimizeEnable", &MainScript::redCostimizeEnable},
    {"matchSettingsEnable", &MainScript::matchSettingsEnable},
    {"settingsOpenFlag", &MainScript::settingsOpenFlag},
    {"leaderBoardFullFlag", &MainScript::leaderBoardFullFlag},
    {"multiRematchRequestFlag", &MainScript::multiRematchRequestFlag},
    {"multiplayerOpenFlag", &MainScript::multiplayerOpenFlag},
    {"connectionErrorOpenFlag", &MainScript::connectionErrorOpenFlag},
    {"firstconnectionErrorOpenFlag", &MainScript::firstconnectionErrorOpenFlag},
    {"serverErrorOccurred", &MainScript::serverErrorOccurred},
    {"joinRoomFlag", &MainScript::joinRoomFlag},
    {"areyousureexitPanel", &MainScript::areyousureexitPanel},
    {"inBigLeaderBoardFlag", &MainScript::inBigLeaderBoardFlag},
};

TEST(BackKey, EachOpenPanelIsClosedInPriorityOrder) {
    GameScene g(launchedBefore);
    ASSERT_EQ(MainScript::backKeyRows().size(), 28u);
    for (size_t i = 0; i < std::size(kRows); ++i) {
        SCOPED_TRACE(kRows[i].name);
        MainScript& m = *g.find("MainObj")->get<MainScript>();
        // This row and every row below it open; the rows above closed.
        for (size_t j = 0; j < std::size(kRows); ++j) m.*(kRows[j].flag) = j >= i;
        back(g);
        // The connection error's way out reloads the game scene: a fresh controller, every
        // panel closed.
        if (kRows[i].flag == &MainScript::connectionErrorOpenFlag) {
            g.seconds(0.5);
            EXPECT_FALSE(g.find("MainObj")->get<MainScript>()->connectionErrorOpenFlag);
            continue;
        }
        EXPECT_FALSE(m.*(kRows[i].flag)) << "row " << i + 1 << " was not closed";
        for (size_t j = i + 1; j < std::size(kRows); ++j) {
            // A closer may open the screen it leads back to (the line-up, the cup screen); rows
            // below are otherwise untouched by this press.
            if (kRows[j].flag == &MainScript::redCostimizeEnable || kRows[j].flag == &MainScript::tournamentOpenFlag)
                continue;
            EXPECT_TRUE(m.*(kRows[j].flag)) << "row " << j + 1 << " was closed by the same press";
        }
        for (auto& r : kRows) m.*(r.flag) = false;
        g.seconds(0.5);
    }
    EXPECT_FALSE(g.find("MainObj")->get<MainScript>()->quitFlag);  // every press went to a panel
}

TEST(BackKey, GoldPanelBeforeSettingsAndTournamentRowsSkippedInAOnePlayerMatch) {
    GameScene g(launchedBefore);
    MainScript& m = *g.m;
    m.settingsMenuIn();
    m.inGoldPanelOpen();
    back(g);
    EXPECT_FALSE(m.inClickGoldOpenFlag);
    EXPECT_TRUE(m.settingsOpenFlag);
    EXPECT_TRUE(g.logged("inGoldPanelClose"));
    back(g);
    EXPECT_FALSE(m.settingsOpenFlag);
    g.seconds(0.5);

    startMatchMode(m, "single");
    g.seconds(2.0);
    m.tournamentOpenFlag = m.inFixtureOpenFlag = true;  // left up by mistake: not for a 1-player match
    back(g);
    EXPECT_TRUE(m.stoppedFlag);
    EXPECT_TRUE(m.tournamentOpenFlag);
    back(g);
    EXPECT_FALSE(m.stoppedFlag);
}

TEST(BackKey, YOnTheLineUpIsReadyAndBackLeavesIt) {
    GameScene g(launchedBefore);
    MainScript& m = *g.m;
    menu(g)->onePlayerStart();
    g.seconds(0.3);
    ASSERT_TRUE(m.redCostimizeEnable);
    Input::beginFrame();
    Input::keyPressed(SDLK_y);
    g.frames(1);
    Input::keyReleased(SDLK_y);
    Input::beginFrame();
    EXPECT_FALSE(m.redCostimizeEnable);  // committed and closed
    EXPECT_FALSE(m.quitFlag);

    menu(g)->onePlayerStart();
    g.seconds(0.3);
    back(g);
    g.seconds(0.5);
    EXPECT_FALSE(m.redCostimizeEnable);
    EXPECT_FALSE(g.active("blueCustPanel"));
    EXPECT_TRUE(canTap(g, "onePlayerStart"));
}

TEST(BackKey, DoesNothingDuringACelebrationAfterTheWhistleOrWhileSwitchedOff) {
    GameScene g(launchedBefore);
    MainScript& m = *g.m;
    startMatchMode(m, "two");
    g.noRealGoals();
    g.seconds(2.0);
    g.blueGoal();
    g.frames(2);
    ASSERT_TRUE(m.goalWidgetEnable);
    back(g);
    EXPECT_FALSE(m.stoppedFlag);

    g.seconds(5.0);
    m.escapeButtonStatusDisable();
    back(g);
    EXPECT_FALSE(m.stoppedFlag);
    m.escapeButtonStatusEnable();
    m.netProblemDetectFlag = true;
    back(g);
    EXPECT_FALSE(m.stoppedFlag);
    m.endlessMode = true;
    g.frames(1);
    EXPECT_EQ(m.goalThreshold, 500);  // the per-frame step still runs
    m.endlessMode = false;
    m.netProblemDetectFlag = false;

    m.gameEndFlag = true;
    back(g);
    EXPECT_FALSE(m.stoppedFlag);
}

TEST(QuitCountdown, TwoPressesQuitAndTheWindowIsSixPointFourSeconds) {
    GameScene g(launchedBefore);
    MainScript& m = *g.m;
    back(g);
    EXPECT_TRUE(m.quitFlag);
    EXPECT_TRUE(g.active("quitPanel"));
    EXPECT_EQ(g.findAny("quittimercounter")->get<Label>()->text, "3");
    g.seconds(1.5);
    EXPECT_EQ(g.findAny("quittimercounter")->get<Label>()->text, "2");
    g.seconds(4.8);  // 6.3 s in: still open
    EXPECT_TRUE(m.quitFlag);
    back(g);
    EXPECT_TRUE(g.e().quitRequested);
    EXPECT_TRUE(g.logged("App quit"));
}

TEST(QuitCountdown, RunsOutThenAFreshPressStartsAgainAndCancelStopsIt) {
    GameScene g(launchedBefore);
    MainScript& m = *g.m;
    back(g);
    g.seconds(6.5);
    EXPECT_FALSE(m.quitFlag);
    g.seconds(0.4);
    EXPECT_FALSE(g.active("quitPanel"));
    back(g);  // a new countdown, not a quit
    EXPECT_FALSE(g.e().quitRequested);
    EXPECT_TRUE(m.quitFlag);
    ASSERT_TRUE(tap(g, "quitBackFunction"));
    EXPECT_FALSE(m.quitFlag);
    EXPECT_TRUE(g.logged("quit iptal edildi"));
    g.seconds(7.0);
    EXPECT_EQ(g.findAny("quittimercounter")->get<Label>()->text, "3");  // the routine was stopped
    back(g);
    EXPECT_FALSE(g.e().quitRequested);
}

TEST(Settings, TogglesApplyAtOnceAndAreKeptAcrossALaunch) {
    const auto dir = GameScene::freshDir();
    {
        GameScene g(dir, launchedBefore);
        MainScript& m = *g.m;
        ASSERT_TRUE(tap(g, "settingsMenuIn"));
        g.seconds(0.2);
        for (const char* op : {"musicToggleFunction", "effectToggleFunction", "replaysToggleFunction",
                               "twoButtonsToggleFunction", "endlessToggleFunction"})
            EXPECT_TRUE(tap(g, op)) << op;
        g.seconds(0.2);
        EXPECT_EQ(g.store().getInt(keys::musicToggleStatus), 1);
        EXPECT_FALSE(g.find("musicSource")->get<AudioSource>()->enabled());
        EXPECT_EQ(g.store().getInt(keys::effectToggleStatus), 1);
        EXPECT_FALSE(g.scene().findWithTag("effectSource")->get<AudioSource>()->enabled());
        EXPECT_TRUE(m.replayMode);
        EXPECT_FALSE(m.oneButtonMode);
        EXPECT_TRUE(m.endlessMode);
        EXPECT_EQ(m.goalThreshold, 500);
        EXPECT_FLOAT_EQ(g.alphaOf("musicToggleSprite"), 0.f);
        EXPECT_FLOAT_EQ(g.alphaOf("replaysToggleSprite"), 1.f);
        EXPECT_FLOAT_EQ(g.alphaOf("twoButtonsToggleSprite"), 1.f);
        EXPECT_TRUE(g.active("clipcastOpenButtonMainMenu"));  // replays on: the menu offers them
        back(g);
        EXPECT_FALSE(m.settingsOpenFlag);
        g.frames(1);  // the frame's writes are committed at its end
    }
    {
        GameScene again(dir, {});
        EXPECT_FALSE(again.find("musicSource")->get<AudioSource>()->enabled());
        EXPECT_FALSE(again.scene().findWithTag("effectSource")->get<AudioSource>()->enabled());
        EXPECT_TRUE(again.m->replayMode);
        EXPECT_FALSE(again.m->oneButtonMode);
        EXPECT_TRUE(again.m->endlessMode);
        EXPECT_FLOAT_EQ(again.alphaOf("musicToggleSprite"), 0.f);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
