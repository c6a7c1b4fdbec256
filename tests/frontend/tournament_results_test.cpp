// Playing the tournament: fixture matches through the line-up and the match settings, the
// results the match hands over, the after-match and fixture rewards with their claim guard, and
// the refusals of a rematch and of leaving inside a fixture match.
#include "frontend_fixture.h"

#include "frontend/tournament_levels.h"

using namespace bp;
using namespace bp::testing;

namespace {

// The returned lambda copies the amount and runs launchedBefore first, so the gold written after
// it is the value that stands when the scene reads its store.
auto withGold(int gold) {
    return [=](SettingsStore& s) {
        launchedBefore(s);
        s.setInt(keys::currentGold_, gold);
    };
}

int gold(GameScene& g) { return g.store().getInt(keys::currentGold_); }
int key(GameScene& g, std::string_view k) { return g.store().getInt(k); }
std::string text(GameScene& g, const char* label) { return g.findAny(label)->get<Label>()->text; }

// Steps frame by frame, at 60 to the second, and stops as soon as the control can be tapped.
// Running out of time is not a failure here: the tap or canTap check that follows in the caller
// reports it.
void waitFor(GameScene& g, std::string_view op, double seconds) {
    for (int i = 0; i < int(seconds * 60) && !canTap(g, op); ++i) g.frames(1);
}

// Goes from the menu through the cup to the country, which is where the fee leaves the purse:
// level 1 turns 150 gold into 50. A failed ASSERT in a helper like this ends the helper, not the
// test that called it.
void enter(GameScene& g, int level, const char* country) {
    ASSERT_TRUE(tap(g, "tournamentButton"));
    g.seconds(0.2);
    ASSERT_TRUE(tap(g, "cup" + std::to_string(level)));
    g.seconds(0.4);
    ASSERT_TRUE(tap(g, country));
}

// The control that leads to a fixture match, then ready on the line-up and start on the match
// settings, as a player taps them.
void kickOff(GameScene& g, const char* control) {
    waitFor(g, control, 5.0);
    ASSERT_TRUE(tap(g, control)) << control;
    waitFor(g, "readyToGoMatchSettingsScreen", 2.0);
    ASSERT_TRUE(tap(g, "readyToGoMatchSettingsScreen"));
    waitFor(g, "StartAfterMatchSettings", 2.0);
    ASSERT_TRUE(tap(g, "StartAfterMatchSettings"));
    g.seconds(0.5);
    // The match has to be running before noRealGoals is called, and that call comes before the
    // further 1.5 s of play, so the score is left to the goals that the test itself hands out.
    ASSERT_TRUE(g.m->_1player);
    g.noRealGoals();
    g.seconds(1.5);
}

// Three goals by one side, each celebration played out; the match then hands over its result.
void playTo(GameScene& g, bool humanWins) {
    // The third goal ends the match, so gameEndFlag is checked only after the last celebration.
    // The human plays blue here and the CPU red, which is why a human win is made of blue goals.
    for (int i = 0; i < 3; ++i) {
        if (humanWins) g.blueGoal();
        else g.redGoal();
        g.seconds(6.0);
    }
    ASSERT_TRUE(g.m->gameEndFlag);
}

TEST(TournamentResults, ALevelWonFromTheSemiFinalToTheTitlePaysOnceAndOpensTheNextLevel) {
    GameScene g(withGold(150));
    MainScript& m = *g.m;
    enter(g, 1, "TUR");
    ASSERT_EQ(gold(g), 50);

    kickOff(g, "fiksturstartmatch1");
    EXPECT_EQ(key(g, keys::isThisTournamentMatch), 1);
    EXPECT_EQ(key(g, keys::tournamentMatchStatus), 1);
    EXPECT_EQ(text(g, "playerinfo_Red"), "CPU");
    playTo(g, true);
    EXPECT_TRUE(g.logged("ilk mac win"));
    EXPECT_EQ(key(g, keys::tournament_firstMatch_Status), 1);
    // After a won semi-final the fixture opens by itself with two ways on, the final or the menu,
    // and its ordinary back control is not offered.
    EXPECT_TRUE(m.inFixtureOpenFlag);
    EXPECT_TRUE(canTap(g, "startSecondMatchAfterFirstWin"));
    EXPECT_TRUE(canTap(g, "backMenuafterWinGameButtonFunc"));
    EXPECT_FALSE(canTap(g, "fixturBack"));
    EXPECT_EQ(g.scene().findWithTag("goldSprite")->get<Sprite>()->frame, "gold8");
    EXPECT_EQ(gold(g), 50);  // a won semi-final pays nothing yet
    g.seconds(3.0);
    // The final starts from the after-match control, which first clears the match.
    EXPECT_FALSE(canTap(g, "fiksturstartmatch2"));

    kickOff(g, "startSecondMatchAfterFirstWin");
    EXPECT_EQ(key(g, keys::tournamentMatchStatus), 2);
    playTo(g, true);
    EXPECT_TRUE(g.logged("ikinci mac win"));
    EXPECT_TRUE(g.logged("1 - 250"));
    EXPECT_EQ(key(g, keys::tournament_secondMatch_Status), 1);
    EXPECT_EQ(key(g, keys::tournament_1completed_1time), 1);
    EXPECT_EQ(key(g, keys::tournament_2completed_1time), 0);
    // The title has two claims for different amounts: 150 on the after-match control, offered at
    // once, and 250 on the fixture, offered later. They are alternatives, not a sum.
    EXPECT_TRUE(canTap(g, "getRewardAfterSecondWin"));
    EXPECT_EQ(text(g, "afterrewCount2"), "150");
    EXPECT_FALSE(canTap(g, "getRewardClaimTournament"));
    waitFor(g, "getRewardClaimTournament", 8.0);  // once the champion's flag is up
    ASSERT_TRUE(canTap(g, "getRewardClaimTournament"));
    EXPECT_EQ(text(g, "getRewardText"), "250");

    // Both endings are offered; the first tapped pays the whole reward at once and ends it.
    ASSERT_TRUE(tap(g, "getRewardClaimTournament"));
    // 50 left after the fee plus the fixture's 250. The gold and the cleared tournament keys are
    // checked with no frame in between, so payment and closing must happen within the tap itself.
    EXPECT_EQ(gold(g), 300);
    EXPECT_EQ(key(g, keys::is_in_tournament), 0);
    EXPECT_EQ(key(g, keys::tournamentMatchStatus), 0);
    EXPECT_EQ(g.store().getString(keys::currentCountry), "");
    g.seconds(0.5);
    // The other ending can still be tapped half a second later, but it must add nothing: a second
    // payment would show as 300 + 150 = 450.
    ASSERT_TRUE(tap(g, "getRewardAfterSecondWin"));
    EXPECT_EQ(gold(g), 300);
    g.seconds(2.5);
    EXPECT_FALSE(m.inFixtureOpenFlag);
    EXPECT_FALSE(m._1player);
    EXPECT_TRUE(canTap(g, "tournamentButton"));
    EXPECT_EQ(text(g, "goldBarLabel"), "300");
    EXPECT_EQ(key(g, keys::tournament_1completed_1time), 1);  // stays
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(g.findAny("inProgressTournament" + std::to_string(i))->activeSelf());
    g.seconds(1.0);
    // The claim guard must be open again once the menu is back, and its reopening must not pay
    // anything more.
    EXPECT_TRUE(m.canClaimGold);
    EXPECT_EQ(gold(g), 300);

    // Level 2 is open now.
    ASSERT_TRUE(tap(g, "tournamentButton"));
    g.seconds(0.2);
    // Level 2's fee takes exactly the 300 gold won above. The country chooser opening shows that
    // the entry was accepted, and the 0 that it was paid for.
    ASSERT_TRUE(tap(g, "cup2"));
    g.seconds(0.4);
    EXPECT_TRUE(m.inSelectCountryOpenFlag);
    EXPECT_EQ(gold(g), 0);
}

TEST(TournamentResults, ALostSemiFinalPaysItsConsolationAndOpensNothing) {
    GameScene g(withGold(150));
    MainScript& m = *g.m;
    enter(g, 1, "GER");
    kickOff(g, "fiksturstartmatch1");
    playTo(g, false);
    EXPECT_TRUE(g.logged("ilk macdan gg"));
    EXPECT_EQ(key(g, keys::tournament_firstMatch_Status), 0);
    EXPECT_TRUE(canTap(g, "getRewardAfterFirstLose"));
    EXPECT_FALSE(canTap(g, "startSecondMatchAfterFirstWin"));
    // The lost semi-final also has two amounts, 20 after the match and 25 on the fixture. The test
    // taps the first, so 50 becomes 70 and not 75.
    EXPECT_EQ(text(g, "afterrewCount1"), "20");
    EXPECT_EQ(text(g, "getRewardText"), "25");
    ASSERT_TRUE(tap(g, "getRewardAfterFirstLose"));
    EXPECT_EQ(gold(g), 70);
    EXPECT_EQ(key(g, keys::is_in_tournament), 0);
    g.seconds(2.5);
    EXPECT_FALSE(m._1player);
    EXPECT_EQ(key(g, keys::isThisTournamentMatch), 0);
    EXPECT_FALSE(m.inFixtureOpenFlag);
    EXPECT_EQ(key(g, keys::tournament_1completed_1time), 0);
    ASSERT_TRUE(tap(g, "tournamentButton"));
    g.seconds(0.2);
    ASSERT_TRUE(tap(g, "cup2"));
    g.seconds(0.4);
    // A lost level 1 leaves level 2 closed: the cup answers with the demand to complete the
    // amateur level, and the 70 gold is untouched.
    EXPECT_TRUE(m.inNeedCompleteAmateur);
    EXPECT_TRUE(g.logged("amateur tamamla"));
    EXPECT_EQ(gold(g), 70);
}

// The result handlers for every level and ending, from the keys a kick-off leaves.
TEST(TournamentResults, EachLevelsEndingsOfferTheirRewardsAndUnlockTheRightLevel) {
    struct Case {
        int level;
        int status;  // the match that ended: 1 semi-final, 2 final
        bool won;
        const char* control;
        const char* afterAmount;
        const char* fixtureAmount;  // on the fixture's claim, "" when it offers none
        int completed1, completed2;
    };
    // Each case starts with neither completion key set, so the last two columns show what the
    // ending itself writes. Titles at level 2 and level 3 both set tournament_2completed_1time,
    // and lost endings set neither key.
    const Case cases[] = {
        {1, 1, false, "getRewardAfterFirstLose", "20", "25", 0, 0},
        {2, 1, false, "getRewardAfterFirstLose", "50", "60", 0, 0},
        {3, 1, false, "getRewardAfterFirstLose", "100", "200", 0, 0},
        {1, 2, true, "getRewardAfterSecondWin", "150", "250", 1, 0},
        {2, 2, true, "getRewardAfterSecondWin", "500", "600", 0, 1},
        {3, 2, true, "getRewardAfterSecondWin", "1400", "1500", 0, 1},
        {1, 2, false, "getRewardAfterSecondLose", "100", "100", 0, 0},
        {2, 2, false, "getRewardAfterSecondLose", "300", "300", 0, 0},
        {3, 2, false, "getRewardAfterSecondLose", "800", "800", 0, 0},
    };
    // Every case gets its own scene and store, so neither the gold nor the completion keys of one
    // ending reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + (c.status == 1 ? " semi-final " : " final ") +
                     (c.won ? "won" : "lost"));
        GameScene g([&](SettingsStore& s) {
            withGold(0)(s);
            s.setInt(keys::is_in_tournament, 1);
            s.setInt(keys::whichTournament, c.level);
            s.setInt(keys::CountrySelected, 1);
            s.setString(keys::currentCountry, "NED");
            s.setInt(keys::oppCountry_id1, 1);
            s.setInt(keys::oppCountry_id2, 2);
            s.setInt(keys::oppCountry_id3, 3);
            s.setInt(keys::tournamentMatchStatus, c.status);
            // A final can only follow a won semi-final, so the first match is recorded as won when
            // the case ends in the final.
            s.setInt(keys::tournament_firstMatch_Status, c.status == 2 ? 1 : 0);
        });
        g.store().setInt(keys::isThisTournamentMatch, 1);
        // The handler named after red is the one for the player's win and the one named after blue
        // for his defeat, the reverse of the colours used by playTo.
        if (c.won) g.m->redWinsTournament_InFunction();
        else g.m->blueWinsTournament_InFunction();
        g.seconds(0.4);
        EXPECT_TRUE(canTap(g, c.control));
        EXPECT_EQ(key(g, keys::tournament_1completed_1time), c.completed1);
        EXPECT_EQ(key(g, keys::tournament_2completed_1time), c.completed2);
        waitFor(g, "getRewardClaimTournament", 8.0);
        EXPECT_TRUE(canTap(g, "getRewardClaimTournament"));
        EXPECT_EQ(text(g, "getRewardText"), c.fixtureAmount);
        // The fixture names the level's own champion in lost endings as well as in won ones.
        EXPECT_EQ(text(g, "champLabel"), tournament::level(c.level)->champion);
        ASSERT_TRUE(tap(g, c.control));
        // The purse starts at 0, so the balance is the payment itself. The fixture's claim is
        // tapped straight afterwards with no frames run: level 3's title must stay at 1400 and not
        // grow by another 1500.
        EXPECT_EQ(gold(g), std::stoi(c.afterAmount));
        ASSERT_TRUE(tap(g, "getRewardClaimTournament"));
        EXPECT_EQ(gold(g), std::stoi(c.afterAmount));
    }
}

TEST(TournamentResults, LeavingTheSemiFinalHalfWayCountsItLostWithTheConsolation) {
    // The 100 gold is just the fee, so the purse is empty during the match and the 25 at the end
    // is the consolation alone.
    GameScene g(withGold(100));
    MainScript& m = *g.m;
    enter(g, 1, "POR");
    kickOff(g, "fiksturstartmatch1");
    g.blueGoal();  // even a lead does not count once left
    g.seconds(6.0);
    ASSERT_TRUE(tap(g, "pauseButton"));
    ASSERT_TRUE(tap(g, "returnMenuinGame"));
    EXPECT_TRUE(g.logged("turnuvada cıkılamaz"));
    EXPECT_TRUE(m.tournamentSureQuitFlag);
    g.frames(30);  // paused: the question fades in real time
    ASSERT_TRUE(tap(g, "tournamentSureQuitClose"));  // stay
    EXPECT_FALSE(m.tournamentSureQuitFlag);
    EXPECT_TRUE(m._1player);
    g.frames(30);
    EXPECT_FALSE(g.active("tournamentSurePanel"));
    // Staying has closed the question but not the pause, so the menu control can be tapped again
    // without pausing anew.
    ASSERT_TRUE(tap(g, "returnMenuinGame"));
    g.frames(30);
    ASSERT_TRUE(tap(g, "tournamentSureQuitCloseLEAVEGAME"));
    g.seconds(1.0);
    EXPECT_FALSE(m._1player);
    // Leaving drops the match but keeps the tournament, with status 1 and no win recorded. That is
    // the state of a lost semi-final, and it is what makes the cup below open a claim instead of a
    // new match.
    EXPECT_EQ(key(g, keys::isThisTournamentMatch), 0);
    EXPECT_EQ(key(g, keys::tournamentMatchStatus), 1);
    EXPECT_EQ(key(g, keys::is_in_tournament), 1);
    EXPECT_TRUE(canTap(g, "tournamentButton"));

    ASSERT_TRUE(tap(g, "tournamentButton"));
    g.seconds(0.2);
    ASSERT_TRUE(tap(g, "cup1"));
    waitFor(g, "getRewardClaimTournament", 8.0);
    ASSERT_TRUE(canTap(g, "getRewardClaimTournament"));
    // Having left, the player gets the fixture's 25; the semi-final cannot be started a second
    // time.
    EXPECT_EQ(text(g, "getRewardText"), "25");
    EXPECT_FALSE(canTap(g, "fiksturstartmatch1"));
    ASSERT_TRUE(tap(g, "getRewardClaimTournament"));
    EXPECT_EQ(gold(g), 25);
    g.seconds(1.5);
    EXPECT_FALSE(m.inFixtureOpenFlag);
    EXPECT_EQ(key(g, keys::is_in_tournament), 0);
    EXPECT_TRUE(canTap(g, "tournamentButton"));
}

TEST(TournamentResults, ARematchInsideAFixtureMatchIsRefusedAndTheMatchGoesOn) {
    GameScene g(withGold(100));
    MainScript& m = *g.m;
    enter(g, 1, "ITA");
    kickOff(g, "fiksturstartmatch1");
    // With one goal on the board, a restart would show as the score falling back to 0.
    g.blueGoal();
    g.seconds(6.0);
    ASSERT_TRUE(tap(g, "pauseButton"));
    ASSERT_TRUE(tap(g, "rematchButtonFunction_InGame"));
    EXPECT_TRUE(g.logged("turnuvada rematch calısmaz"));
    EXPECT_TRUE(m.youcantrestartFlag);
    g.frames(30);  // over the paused match, in real time
    EXPECT_FLOAT_EQ(g.alphaOf("youcantrestartPanel"), 1.f);
    EXPECT_EQ(m.blueTeamScore, 1);
    // Back closes the refusal and nothing else. The pause beneath it stays until the player taps
    // to continue.
    back(g);
    EXPECT_FALSE(m.youcantrestartFlag);
    g.frames(30);
    EXPECT_FALSE(g.active("youcantrestartPanel"));
    EXPECT_TRUE(m.stoppedFlag);  // still paused, on the same match
    ASSERT_TRUE(tap(g, "contiuneFunction"));
    g.seconds(0.5);
    EXPECT_EQ(m.blueTeamScore, 1);
    // The match that goes on must still count as a fixture match, or its result would not be
    // handed to the tournament.
    EXPECT_EQ(key(g, keys::isThisTournamentMatch), 1);
}

}  // namespace
