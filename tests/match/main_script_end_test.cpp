// The match controller when a match stops: pause freezing the world, resume, both rematches, the
// way back to the menu and the full reset, in the real game scene.
#include "main_script_fixture.h"

#include "engine/physics_scene/components.h"
#include "extras/crowd_control.h"
#include "extras/player_ai.h"
#include "extras/power_ups.h"
#include "online/api_class.h"

using namespace bp;
using bp::testing::GameScene;

namespace {

// Every body's pose, the ball's blink state and the guards, to compare across a pause.
struct Snapshot {
    // Filled in the order PhysicsScene::bodies() returns, so two snapshots can be compared only
    // while the set of bodies stays the same.
    std::vector<glm::vec3> positions;
    // Local positions of the crowd stands that exist; a null stand is skipped rather than stored
    // as a placeholder.
    std::vector<glm::vec3> stands;
    double time;
    bool canGoal;
    // Compares floats exactly, without a tolerance, so a body that creeps by the smallest step
    // during a pause already counts as movement.
    bool operator==(const Snapshot&) const = default;
};

// Reads the live scene and changes nothing, so it can be taken before and after a stretch of
// frames. Including the game clock means equality also demands that scaled time stood still.
Snapshot snap(GameScene& g) {
    Snapshot s{{}, {}, g.time(), g.m->canGoal};
    for (RigidBody* rb : PhysicsScene::of(g.e())->bodies()) s.positions.push_back(rb->object()->position());
    auto* crowd = g.find("PluginDeposu")->get<crowdControl>();
    for (Object* o : {crowd->crowd1, crowd->crowd2, crowd->crowd1_1, crowd->crowd2_1})
        if (o) s.stands.push_back(o->localPosition());
    return s;
}

TEST(MainScriptPause, PausingFreezesEverythingAndResumingCarriesOn) {
    GameScene g;
    MainScript& m = *g.m;
    startMatchMode(m, "cpu");
    g.noRealGoals();
    g.seconds(4.0);  // the CPU is kicking, the ball is in play
    // Starts the 5 s goal guard 0.5 s before the pause; the end of the test adds up its running
    // time from here.
    m.goalFlagChangerTrigger();  // a guard wait in flight must freeze too
    g.seconds(0.5);
    g.rec.clearLog();
    m.stopFunction();
    EXPECT_DOUBLE_EQ(g.timeScale(), 0.0);
    EXPECT_TRUE(m.stoppedFlag);
    EXPECT_EQ(g.rec.playCount("click"), 1);
    g.frames(1);
    // Taken one frame into the pause, so the baseline is already a frozen frame and not the last
    // moving one.
    Snapshot before = snap(g);
    g.frames(300);  // five real seconds
    EXPECT_TRUE(before == snap(g));
    EXPECT_NEAR(g.alphaOf("InGamePanel"), 1.f, 1e-3);  // its fade keeps real time
    EXPECT_NEAR(g.findAny("resumeButton")->localPosition().y, 97.f, 0.5f);
    EXPECT_NEAR(g.alphaOf("cpuvscpuModeButtons"), 0.f, 1e-3);
    EXPECT_TRUE(g.active("cpuvscpuModeButtons"));  // hidden, not switched off
    EXPECT_EQ(g.rec.playCount("kick"), 0);

    m.contiuneFunction();
    EXPECT_DOUBLE_EQ(g.timeScale(), m._timeScale);
    EXPECT_FALSE(m.stoppedFlag);
    g.seconds(0.5);
    EXPECT_FALSE(g.active("InGamePanel"));
    EXPECT_NEAR(g.alphaOf("cpuvscpuModeButtons"), 1.f, 1e-3);
    // Compares the positions alone: the whole snapshots would differ through the clock even if no
    // body had moved.
    EXPECT_NE(before.positions, snap(g).positions);
    g.seconds(3.9);
    EXPECT_FALSE(m.canGoal);  // 4.9 s of the guard's 5 s have run: the pause did not count
    // Brings the guard's running time to 0.5 + 0.5 + 3.9 + 0.15 = 5.05 s. Had the five paused
    // seconds counted, it would have opened long before.
    g.seconds(0.15);
    EXPECT_TRUE(m.canGoal);
}

// The two scenes live in separate blocks because the fixture's destructor clears the global log
// tap; the first must be gone before the second installs its own.
TEST(MainScriptPause, NoPauseDuringACelebrationNorOnline) {
    {
        GameScene g;
        MainScript& m = *g.m;
        startMatchMode(m, "single");
        g.noRealGoals();
        g.seconds(1.0);
        g.blueGoal();
        g.frames(2);
        m.stopFunction();
        EXPECT_FALSE(m.stoppedFlag);
        // Still the celebration's slow motion: the refused pause neither set the scale to 0 nor
        // put it back to normal.
        EXPECT_DOUBLE_EQ(g.timeScale(), m._timeScale * 0.75);
        EXPECT_TRUE(g.active("InGamePanel"));  // activated, still transparent
        EXPECT_NEAR(g.alphaOf("InGamePanel"), 0.f, 1e-3);
    }
    {
        GameScene g;
        MainScript& m = *g.m;
        startMatchMode(m, "single");
        // Set after startMatchMode, so the match begins as a local one and is online by the time
        // the pause is asked for.
        g.store().setInt(keys::isMultiplayer_, 1);
        g.seconds(1.0);
        m.stopFunction();
        EXPECT_FALSE(m.stoppedFlag);
        EXPECT_DOUBLE_EQ(g.timeScale(), m._timeScale);
        EXPECT_TRUE(m.areyousureexitPanel);  // asks whether to leave instead
    }
}

// Runs the same checks on a rematch from the pause panel and from the winner panel, with a new
// scene for each route so that no state carries over.
TEST(MainScriptRematch, BothPanelsStartANewMatchWithTheSameSettings) {
    for (bool fromPause : {false, true}) {
        // The preset runs before the scene is loaded, so start-up already finds the nickname in
        // the store.
        GameScene g([](SettingsStore& s) { s.setString(keys::myUserNickName, "Ayse"); });
        MainScript& m = *g.m;
        startMatchMode(m, "single");
        g.noRealGoals();
        g.seconds(1.0);
        // One short of the default threshold of 3, so on the winner panel route a single red goal
        // ends the match. On the pause route it is simply a score the rematch has to clear.
        m.redTeamScore = 2;
        // Starts a kick and never releases it, leaving isShootingNow for the rematch to clear.
        g.player("BluePlayer2")->KickHold();
        if (fromPause) {
            m.stopFunction();
            g.frames(30);
            m.rematchButtonFunction_InGame();
        } else {
            g.redGoal();
            // Long enough for the 3.7 s celebration to finish and the winner panel to open.
            g.seconds(5.0);
            ASSERT_TRUE(g.active("EndGamePanel"));
            m.rematchButtonFunction_EndGame();
        }
        EXPECT_FALSE(g.player("BluePlayer2")->isShootingNow);  // no kick stays wound up
        EXPECT_EQ(m.redTeamScore, 0);
        EXPECT_FALSE(m.gameEndFlag);
        EXPECT_FALSE(m.macBittimi);
        EXPECT_FALSE(m.stoppedFlag);
        EXPECT_TRUE(m._1player);
        EXPECT_TRUE(m.blueAttacking);
        EXPECT_DOUBLE_EQ(g.timeScale(), m._timeScale);
        // The pause route leaves the count at the launch's 1; the final goal and its rematch
        // together add one more.
        EXPECT_EQ(g.ads()->requestCount, fromPause ? 1 : 2);  // the launch asked once already
        g.seconds(0.5);
        EXPECT_FALSE(g.active("EndGamePanel"));
        EXPECT_FALSE(g.active("InGamePanel"));
        if (fromPause) {
            EXPECT_EQ(g.findAny("playerinfo_Blue")->get<Label>()->text, "Ayse");
            EXPECT_EQ(g.findAny("playerinfo_Red")->get<Label>()->text, "CPU");
            EXPECT_NEAR(g.alphaOf("onePlayer_oneButtonMode"), 1.f, 1e-3);
        }
        EXPECT_NEAR(g.ball()->position().x, 0.23f, 1e-3f);  // a fresh blue kick-off
    }
}

// Both buttons must refuse with a log line and leave the match as it was. The score of 1 is there
// so that a reset slipping through would show.
TEST(MainScriptRematch, ATournamentMatchRefusesRematchAndReturn) {
    GameScene g;
    MainScript& m = *g.m;
    startMatchMode(m, "single");
    g.noRealGoals();
    g.store().setInt(keys::isThisTournamentMatch, 1);
    g.seconds(1.0);
    m.blueTeamScore = 1;
    m.rematchButtonFunction_InGame();
    m.returnMenuinGame();
    EXPECT_TRUE(g.logged("turnuvada rematch calısmaz"));
    EXPECT_TRUE(g.logged("turnuvada cıkılamaz"));
    EXPECT_EQ(m.blueTeamScore, 1);
    EXPECT_TRUE(m._1player);
    EXPECT_TRUE(m.blueAttacking);
}

TEST(MainScriptMenu, ReturningMidMatchShowsAVideoAndResetsEverything) {
    GameScene g;
    MainScript& m = *g.m;
    startMatchMode(m, "cpu");
    g.seconds(1.0);
    auto* api = g.findAny("Online Root")->get<ApiClass_>();
    // Fills the names first, since they could otherwise be empty before the reset and the later
    // check would prove nothing.
    for (auto& n : api->opponentName) n = "someone";
    m.blueTeamScore = 2;
    m.stopFunction();
    // Read after the pause, so the difference counts the video of the return alone.
    int shows = g.ads()->showCount;
    m.returnMenuinGame();
    EXPECT_EQ(g.ads()->showCount, shows + 1);
    // The return has to lift the pause as well, or the menu would open with time still at 0.
    EXPECT_DOUBLE_EQ(g.timeScale(), m._timeScale);
    EXPECT_FALSE(m.cpuMode || m._cpuvscpumode || m.blueAttacking || m.redttacking);
    EXPECT_FALSE(g.ball()->get<ballStart>()->goalEnable);
    EXPECT_EQ(m.blueTeamScore, 0);
    EXPECT_EQ(g.store().getInt(keys::isMultiplayer_), 0);
    for (size_t i = 0; i < 50; ++i) EXPECT_EQ(api->opponentName[i], "");
    EXPECT_TRUE(g.active("MainMenuButtonsPanel"));
    // Flags, scores and names must be clear at once, while the panels get half a second to leave.
    g.seconds(0.5);
    for (Object* p : m.controlButtons) EXPECT_FALSE(p->activeSelf()) << p->name();
    EXPECT_FALSE(g.active("InGamePanel"));
    EXPECT_EQ(g.findAny("playerinfo_Blue")->get<Label>()->text, "");
}

TEST(MainScriptMenu, AfterTheFinalWhistleTheMenuButtonShowsNoVideo) {
    GameScene g;
    MainScript& m = *g.m;
    startMatchMode(m, "two");
    g.noRealGoals();
    g.seconds(1.0);
    m.blueTeamScore = 2;
    g.blueGoal();
    g.seconds(5.0);
    // Read after the match has ended, so the video that comes with the winner panel is already in
    // the baseline and only one from the menu button would raise it.
    int shows = g.ads()->showCount;
    m.whoWins_OutFunction();
    EXPECT_EQ(g.ads()->showCount, shows);
    EXPECT_FALSE(m.gameEndFlag);
    EXPECT_FALSE(m._2players);
    g.seconds(0.5);
    EXPECT_NEAR(g.alphaOf("EndGamePanel"), 0.f, 1e-3);
    EXPECT_NEAR(g.findAny("menuButtonEndGame")->localPosition().y, 803.f, 0.5f);
    // The winner panel had switched this off; leaving through its menu button must switch it on
    // again.
    EXPECT_TRUE(m.canClickBack);
}

TEST(KickPanels, HidingLeavesAPanelActiveAndTransparentAndOnlineBlocksTheOnePlayerPanel) {
    GameScene g;
    MainScript& m = *g.m;
    m.twoplayers_twobuttonsIn();
    g.seconds(0.2);
    EXPECT_NEAR(g.alphaOf("twoPlayers_TwoButtonsMode"), 1.f, 1e-3);
    m.twoplayers_twobuttonsOut();
    g.seconds(1.0);
    EXPECT_TRUE(g.active("twoPlayers_TwoButtonsMode"));
    EXPECT_NEAR(g.alphaOf("twoPlayers_TwoButtonsMode"), 0.f, 1e-3);
    g.store().setInt(keys::isMultiplayer_, 1);
    m.oneplayer_onebuttonIn();
    // The same wait was enough for the two-player panel to fade in fully, so an inactive panel
    // here means the call was refused, not that it is still on its way.
    g.seconds(0.2);
    EXPECT_FALSE(g.active("onePlayer_oneButtonMode"));
}

}  // namespace
