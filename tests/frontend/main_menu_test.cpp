// The road from a main-menu mode button through the line-up and the match settings to a match,
// its guards, the cup screen, the kick-off hints and the spinning coins.
#include "frontend_fixture.h"

using namespace bp;
using namespace bp::testing;

namespace {

// The ball is in play: it has come down from its kick-off drop within three seconds.
bool ballInPlay(GameScene& g) {
    // Starts far above any real height, so the first frame's reading replaces it.
    float lowest = 1e9f;
    // All 180 frames run even when the ball lands early, so each call moves the match on by the
    // same three seconds; checks made after it can count on that time.
    for (int i = 0; i < 180; ++i) {
        g.frames(1);
        lowest = std::min(lowest, g.ball()->position().y);
    }
    // The lowest point reached is what counts, so a ball that has bounced back above 1.2 by the
    // last frame still passes.
    return lowest < 1.2f;
}

// Mode button, then ready on the line-up, then start on the match settings panel.
void launch(GameScene& g, const char* modeOp) {
    // A failed ASSERT returns from this helper only, which is why it returns void; the calling
    // test carries on with the failure recorded.
    ASSERT_TRUE(tap(g, modeOp)) << modeOp;
    g.seconds(0.5);
    MainMenuScript* mm = menu(g);
    mm->readyToGoMatchSettingsScreen();
    g.seconds(0.5);
    // StartAfterMatchSettings does nothing while this flag is off, so the check stops here instead
    // of letting the start fail silently.
    ASSERT_TRUE(g.m->matchSettingsEnable);
    mm->StartAfterMatchSettings();
    g.seconds(0.5);
}

// One mode button and what its match must look like: one, two and cpu are the expected mode flags,
// and the names are the two player labels. blueArrows stands for arrowIcon2, redArrows for
// arrowIcon0.
struct Launch {
    const char* op;
    bool one, two, cpu;
    const char* blueName;
    const char* redName;
    const char* panel;  // the kick panel that must be showing
    bool blueArrows, redArrows;
};

TEST(MainMenu, EveryLocalModeStartsAPlayableMatch) {
    const Launch cases[] = {
        {"onePlayerStart", true, false, false, "YOU", "CPU", "onePlayer_oneButtonMode", true, false},
        {"twoPlayerStart", false, true, false, "", "", "twoPlayers_oneButtonMode", true, true},
        {"cpuvscpuPlayerStart", false, false, true, "CPU", "CPU", "cpuvscpuModeButtons", false, false},
    };
    for (const Launch& c : cases) {
        SCOPED_TRACE(c.op);
        // A new scene for each row, so no mode flag, panel or arrow is left over from the row
        // before.
        GameScene g(launchedBefore);
        launch(g, c.op);
        MainScript& m = *g.m;
        EXPECT_EQ(m._1player, c.one);
        EXPECT_EQ(m._2players, c.two);
        EXPECT_EQ(m._cpuvscpumode, c.cpu);
        // The one-player and CPU rows need cpuMode on; the two-player row passes whatever it
        // holds.
        EXPECT_TRUE(m.cpuMode || c.two);
        EXPECT_EQ(g.findAny("playerinfo_Blue")->get<Label>()->text, c.blueName);
        EXPECT_EQ(g.findAny("playerinfo_Red")->get<Label>()->text, c.redName);
        EXPECT_FLOAT_EQ(g.alphaOf(c.panel), 1.f);
        EXPECT_EQ(g.active("arrowIcon2"), c.blueArrows);
        EXPECT_EQ(g.active("arrowIcon0"), c.redArrows);
        EXPECT_FLOAT_EQ(g.alphaOf("MainMenuButtonsPanel"), 0.f);
        EXPECT_TRUE(m.blueAttacking);
        EXPECT_TRUE(canTap(g, "pauseButton"));
        EXPECT_TRUE(ballInPlay(g));
        // The match is now 6.5 s old: 0.5 at the end of launch, 3 in ballInPlay and 3 here. The
        // arrow checks above ran at 0.5 s, while the hints were still up.
        g.seconds(3.0);
        EXPECT_FALSE(g.active("arrowIcon2"));  // hints go after 5.25 s
    }
}

TEST(MainMenu, ReadyAndStartIgnoreASecondTapWithinOneAndAHalfSeconds) {
    GameScene g(launchedBefore);
    MainMenuScript* mm = menu(g);
    mm->onePlayerStart();
    g.seconds(0.3);
    mm->readyToGoMatchSettingsScreen();
    EXPECT_FALSE(mm->readyToGoButtonSpamFlag);
    // The guard is bracketed from both sides: still shut 1.4 s after the tap, open again at 1.6 s.
    g.seconds(1.4);
    EXPECT_FALSE(mm->readyToGoButtonSpamFlag);
    g.seconds(0.2);
    EXPECT_TRUE(mm->readyToGoButtonSpamFlag);

    int rounds = 0;
    // Counts kick-offs by the moments blueAttacking turns from off to on. The lambda takes its
    // references as parameters and captures nothing, because captures would live in a temporary
    // that is gone once this statement ends, while the coroutine runs on.
    g.m->startRoutine("count", [](MainScript& m, int& n) -> Routine {
        bool was = false;
        for (;;) {
            if (m.blueAttacking && !was) ++n;
            was = m.blueAttacking;
            // Hands control back until the next frame; without it the endless loop would never
            // return.
            co_await NextFrame{};
        }
    }(*g.m, rounds));
    mm->StartAfterMatchSettings();
    g.frames(1);
    mm->StartAfterMatchSettings();  // a second tap in the same breath starts nothing more
    EXPECT_FALSE(mm->startMatchButtonSpamFlag);
    g.seconds(1.6);
    EXPECT_TRUE(mm->startMatchButtonSpamFlag);
    EXPECT_EQ(rounds, 1);
    EXPECT_TRUE(g.m->_1player);
}

TEST(MainMenu, StartDoesNothingWhileTheMatchSettingsPanelIsClosed) {
    GameScene g(launchedBefore);
    menu(g)->StartAfterMatchSettings();
    g.frames(2);
    EXPECT_FALSE(g.m->_1player || g.m->_2players);
    // A refused start leaves the guard open, so a real start straight afterwards is not swallowed.
    EXPECT_TRUE(menu(g)->startMatchButtonSpamFlag);
}

TEST(MainMenu, NicknameShowsAsBluesNameAndEndlessIsOffOnlyForATournamentMatch) {
    GameScene g([](SettingsStore& s) {
        launchedBefore(s);
        // Accents, quotes and a percent sign must reach the label unchanged, which would fail if
        // the name were ever used as a format string.
        s.setString(keys::myUserNickName, "Zoë \"Z\" 100%");
        s.setInt(keys::endlessToggleStatus, 1);
    });
    launch(g, "onePlayerStart");
    EXPECT_EQ(g.findAny("playerinfo_Blue")->get<Label>()->text, "Zoë \"Z\" 100%");
    EXPECT_TRUE(g.m->endlessMode);  // a plain match keeps endless mode

    GameScene t([](SettingsStore& s) {
        launchedBefore(s);
        s.setInt(keys::endlessToggleStatus, 1);
    });
    // launch() leaves no gap between ready and start, so the steps are done by hand and the
    // tournament mark is set just before the start.
    menu(t)->onePlayerStart();
    t.seconds(0.3);
    menu(t)->readyToGoMatchSettingsScreen();
    t.seconds(0.5);
    t.store().setInt(keys::isThisTournamentMatch, 1);
    menu(t)->StartAfterMatchSettings();
    t.frames(2);
    EXPECT_FALSE(t.m->endlessMode);
    // The stored toggle is cleared too, not just the flag of the running match.
    EXPECT_EQ(t.store().getInt(keys::endlessToggleStatus), 0);
    EXPECT_TRUE(t.logged("blueRandomCust Tournament"));
    EXPECT_FALSE(t.active("SettingsPanel"));
}

TEST(MainMenu, AnOnlineStartSwitchesEndlessOffAndPutsThePlayerOnTheDrawnSide) {
    struct Case {
        int side;
        const char* panel;
        bool starts;
    };
    // Side 0 plays red and side 1 blue. Side 2 is neither, so no match starts and its empty panel
    // name is never looked up.
    for (const Case& c : {Case{0, "multiplayer_RedoneButtonMode", true}, Case{1, "multiplayer_BlueoneButtonMode", true},
                          Case{2, "", false}}) {
        SCOPED_TRACE(c.side);
        GameScene g([&](SettingsStore& s) {
            launchedBefore(s);
            s.setInt(keys::endlessToggleStatus, 1);
        });
        g.store().setInt(keys::isMultiplayer_, 1);
        g.store().setInt(keys::currentSide, c.side);
        menu(g)->onePlayergo();
        g.seconds(0.3);
        // Holds for side 2 as well: endless mode goes off even when no match starts.
        EXPECT_FALSE(g.m->endlessMode);
        EXPECT_EQ(g.m->_1player, c.starts);
        if (c.starts) EXPECT_FLOAT_EQ(g.alphaOf(c.panel), 1.f);
    }
}

TEST(MainMenu, ASettingsFileSetAsideIsToldInTheMenu) {
    GameScene g(launchedBefore);
    // The scene is already up: tell it as the next launch would.
    g.e().playerNotice = "Your settings file was damaged; the old one is kept as settings.db.damaged-1";
    menu(g)->start();
    g.frames(1);
    EXPECT_EQ(g.findAny("menuNoticeLabel")->get<Label>()->text, "Your settings file was damaged; the old one is kept as settings.db.damaged-1");
    EXPECT_FLOAT_EQ(g.alphaOf("menuNoticeLabel"), 1.f);
    EXPECT_TRUE(g.e().playerNotice.empty());  // told once
}

TEST(MainMenu, BackingOutOfACpuMatchsSettingsStillGivesACpuMatch) {
    GameScene g(launchedBefore);
    MainMenuScript* mm = menu(g);
    mm->cpuvscpuPlayerStart();
    g.seconds(0.3);
    mm->readyToGoMatchSettingsScreen();
    g.seconds(0.5);
    ASSERT_TRUE(tap(g, "backButtonforMatchStartPanel"));
    g.seconds(0.5);
    EXPECT_TRUE(g.m->redCostimizeEnable);  // back on the line-up
    EXPECT_FALSE(g.m->matchSettingsEnable);
    // Two seconds have now passed since the first ready tap (0.5, 0.5 and 1.0), so its 1.5 s guard
    // is open and the second tap counts.
    g.seconds(1.0);
    mm->readyToGoMatchSettingsScreen();
    g.seconds(0.5);
    mm->StartAfterMatchSettings();
    g.frames(2);
    // Going back to the line-up must not lose the mode chosen on the main menu.
    EXPECT_TRUE(g.m->_cpuvscpumode);
    EXPECT_EQ(g.findAny("playerinfo_Blue")->get<Label>()->text, "CPU");
    EXPECT_FALSE(g.active("arrowIcon0") || g.active("arrowIcon2"));
}

TEST(MainMenu, EveryWayOutOfAMatchAndBackInLeavesAPlayableMatch) {
    GameScene g(launchedBefore);
    MainScript& m = *g.m;
    // Run after each way back in. It also lets three seconds of play go by, since ballInPlay steps
    // the frames itself.
    auto playable = [&] {
        EXPECT_TRUE(m._1player);
        EXPECT_FLOAT_EQ(g.alphaOf("onePlayer_oneButtonMode"), 1.f);
        EXPECT_TRUE(canTap(g, "pauseButton"));
        EXPECT_TRUE(ballInPlay(g));
    };
    launch(g, "onePlayerStart");
    playable();

    // Pause, MENU: the menu has no pause button to press.
    ASSERT_TRUE(tap(g, "pauseButton"));
    ASSERT_TRUE(tap(g, "returnMenuinGame"));
    g.seconds(1.0);
    EXPECT_FALSE(canTap(g, "pauseButton"));
    EXPECT_FALSE(canTap(g, "rematchButtonFunction_InGame"));
    EXPECT_TRUE(canTap(g, "onePlayerStart"));
    g.seconds(1.0);
    launch(g, "onePlayerStart");
    playable();

    // The winner panel's MENU.
    g.noRealGoals();
    // Three blue goals end the match, with six seconds after each for the game to get past it.
    for (int i = 0; i < 3; ++i) {
        g.blueGoal();
        g.seconds(6.0);
    }
    ASSERT_TRUE(m.gameEndFlag);
    ASSERT_TRUE(tap(g, "whoWins_OutFunction"));
    g.seconds(1.0);
    EXPECT_FALSE(canTap(g, "pauseButton"));
    g.seconds(1.0);
    launch(g, "onePlayerStart");
    playable();

    // The pause panel's REMATCH.
    ASSERT_TRUE(tap(g, "pauseButton"));
    ASSERT_TRUE(tap(g, "rematchButtonFunction_InGame"));
    g.seconds(0.5);
    playable();
}

TEST(MainMenu, OnlyTheRunningTournamentsCupCanBeTouched) {
    struct Case {
        int running, which;
        bool touchable[3];
        float alpha[3];
    };
    // In the second row level 2 is running, so cup 2 alone can be tapped and stays fully opaque
    // while cups 1 and 3 fade to 0.3. With none running, all three are open.
    const Case cases[] = {{0, 0, {true, true, true}, {1.f, 1.f, 1.f}},
                          {1, 2, {false, true, false}, {0.3f, 1.f, 0.3f}},
                          {1, 3, {false, false, true}, {0.3f, 0.3f, 1.f}}};
    for (const Case& c : cases) {
        GameScene g([&](SettingsStore& s) {
            launchedBefore(s);
            s.setInt(keys::is_in_tournament, c.running);
            s.setInt(keys::whichTournament, c.which);
        });
        ASSERT_TRUE(tap(g, "playerTournamentMode"));
        g.seconds(0.3);
        EXPECT_TRUE(g.m->tournamentOpenFlag);
        for (int i = 0; i < 3; ++i) {
            std::string n = "cup" + std::to_string(i + 1);
            EXPECT_EQ(canTap(g, n), c.touchable[i]) << n;
            EXPECT_FLOAT_EQ(g.findAny(n + "Sprite")->get<Sprite>()->alpha, c.alpha[i]) << n;
        }
        // Checked in every row: a cup is faded through its alpha, and its tint stays the same.
        EXPECT_FLOAT_EQ(g.findAny("cup2Sprite")->get<Sprite>()->tint.r, 229.f / 255.f);
        ASSERT_TRUE(tap(g, "closeTournamentModeScreen"));
        g.seconds(0.3);
        EXPECT_FALSE(g.active("tournamentPanel"));
        EXPECT_FALSE(g.m->tournamentOpenFlag);
    }
}

TEST(MainMenu, TheOnlineAndWorldCupButtonsOpenTheirScreens) {
    GameScene g(launchedBefore);
    // No game server in this engine: the online entry says so instead of opening.
    ASSERT_TRUE(tap(g, "onlineButton"));
    g.seconds(0.4);
    EXPECT_TRUE(g.m->firstconnectionErrorOpenFlag);
    back(g);
    g.seconds(0.4);
    ASSERT_TRUE(tap(g, "worldCupButton"));
    g.seconds(0.3);
    EXPECT_FLOAT_EQ(g.alphaOf("worldCupMainPanel"), 1.f);
}

TEST(MainMenu, HintArrowsRestartFromTheLatestCall) {
    GameScene g(launchedBefore);
    MainMenuScript* mm = menu(g);
    mm->arrowActivatorTrig(2);
    g.seconds(4.0);
    // The first call's hints would end at 5.25 s, only 1.25 s from now. If that wait were still
    // running it would put out the new arrows too early.
    mm->arrowActivatorTrig(0);
    g.frames(1);
    EXPECT_TRUE(g.active("arrowIcon0") && g.active("arrowIcon1"));
    EXPECT_FALSE(g.active("arrowIcon2") || g.active("arrowIcon3"));
    g.seconds(4.0);  // 8 s after the first call, 4 after the second
    EXPECT_TRUE(g.active("arrowIcon0"));
    // 5.5 s after the second call, just past the 5.25 s a hint lasts.
    g.seconds(1.5);
    EXPECT_FALSE(g.active("arrowIcon0"));
}

TEST(MainMenu, CoinsStandStillInAOneOrTwoPlayerMatchAndTurnOtherwise) {
    GameScene g(launchedBefore);
    // Returns a copy of the frame name, so a value kept from earlier does not change as the coin
    // turns.
    auto frameOf = [&] { return g.findAny("goldBarCoin")->get<Sprite>()->frame; };
    std::string a = frameOf();
    g.seconds(0.15);
    EXPECT_NE(frameOf(), a);
    startMatchMode(*g.m, "single");
    g.seconds(1.0);  // a turn under way finishes first
    a = frameOf();
    g.seconds(0.5);
    EXPECT_EQ(frameOf(), a);
    GameScene c(launchedBefore);
    startMatchMode(*c.m, "cpu");
    std::string b = c.findAny("goldBarCoin")->get<Sprite>()->frame;
    c.seconds(0.15);
    EXPECT_NE(c.findAny("goldBarCoin")->get<Sprite>()->frame, b);
}

}  // namespace
