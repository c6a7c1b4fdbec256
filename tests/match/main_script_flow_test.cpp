// The match controller in the real game scene: start-up and stored toggles, kick-offs, goal and
// out sequences with their timings, guards, endless and online variations, cameras.
#include "main_script_fixture.h"

#include "engine/audio/audio_source.h"
#include "extras/crowd_control.h"

using namespace bp;
using bp::testing::GameScene;

namespace {

// False for a null object or one without an AudioSource as well as for a disabled one, so only a
// true result proves that the source exists. The fresh install test gives that proof for
// musicSource and effectSource.
bool sourceOn(GameScene& g, Object* o) {
    auto* a = o ? o->get<AudioSource>() : nullptr;
    return a && a->enabled();
}

// No preset is given, so start-up meets an empty store and has to pick the defaults itself. The
// checks look at both the controller's fields and the stored keys, because the next launch reads
// the keys. The fixture has already run 12 frames by the time the test body starts.
TEST(MainScriptStartUp, AFreshInstallGetsTheFirstStartToggles) {
    GameScene g;
    MainScript& m = *g.m;
    EXPECT_TRUE(m.oneButtonMode);  // one kick button per side on a first launch
    EXPECT_FALSE(m.replayMode);
    EXPECT_FALSE(m.endlessMode);
    EXPECT_EQ(m.goalThreshold, 3);
    // The key reads the opposite way to its name: 1 goes with oneButtonMode on, and the stored
    // toggles test shows 0 turning it off.
    EXPECT_EQ(g.store().getInt(keys::twoButtonsToggleStatus), 1);
    EXPECT_EQ(g.store().getInt(keys::replaysToggleStatus), 0);
    EXPECT_EQ(g.store().getInt(keys::firstStartStatus), 1);
    EXPECT_TRUE(m.dailyRewardOpenFlag);  // the first launch opens the daily reward
    // The stored index counts from zero, so 1 stands for cam2_.
    EXPECT_EQ(g.store().getInt(keys::currentCam_), 1);
    EXPECT_TRUE(m.cam2_->activeSelf());
    EXPECT_FALSE(m.cam1_->activeSelf());
    EXPECT_FALSE(m.cam3_->activeSelf());
    EXPECT_FALSE(g.ball()->get<ballStart>()->goalEnable);  // nothing counts behind the menu
    EXPECT_TRUE(sourceOn(g, g.find("musicSource")));
    EXPECT_TRUE(sourceOn(g, g.scene().findWithTag("effectSource")));
    EXPECT_DOUBLE_EQ(g.timeScale(), m._timeScale);
    EXPECT_NE(m.u, nullptr);
    g.seconds(0.5);
    EXPECT_FALSE(m.settingsPanel->activeSelf());  // closed 0.3 s after start-up
    EXPECT_EQ(g.store().getInt(keys::firstOpenforDailyRew), 1);  // once the panel has faded in
}

TEST(MainScriptStartUp, StoredTogglesAreApplied) {
    GameScene g([](SettingsStore& s) {
        // The value start-up leaves behind after a first launch, so this one counts as a later
        // launch.
        s.setInt(keys::firstStartStatus, 1);
        // For the music and effect toggles 1 means silent: the sources are on in a fresh store and
        // off with this value.
        s.setInt(keys::musicToggleStatus, 1);
        s.setInt(keys::effectToggleStatus, 1);
        s.setInt(keys::replaysToggleStatus, 1);
        s.setInt(keys::twoButtonsToggleStatus, 0);
        s.setInt(keys::endlessToggleStatus, 1);
        s.setInt(keys::currentCam_, 2);  // never survives a launch
    });
    MainScript& m = *g.m;
    EXPECT_FALSE(sourceOn(g, g.find("musicSource")));
    EXPECT_FALSE(sourceOn(g, g.scene().findWithTag("effectSource")));
    EXPECT_FALSE(sourceOn(g, g.scene().findWithTag("effectSourceBall")));
    EXPECT_TRUE(m.replayMode);
    EXPECT_FALSE(m.oneButtonMode);
    EXPECT_TRUE(m.endlessMode);
    // Endless mode is not without a limit; it raises the winning score from 3 to 500.
    EXPECT_EQ(m.goalThreshold, 500);
    // The stored 2 would have selected cam3_, but start-up goes back to index 1.
    EXPECT_TRUE(m.cam2_->activeSelf());
    // Effects off: the operations still run, nothing is heard.
    g.rec.clearLog();
    // With effects on, this same call plays whistle_short once, so the zero below comes from the
    // toggle.
    m.newRound();
    g.seconds(0.2);
    EXPECT_EQ(g.rec.playCount("whistle_short"), 0);
}

TEST(MainScriptKickOff, NewRoundPlacesPlayersAndDropsTheBallInFrontOfBluesStriker) {
    GameScene g;
    MainScript& m = *g.m;
    // A score left over from an earlier match, which newRound must clear in the field and on the
    // labels.
    m.blueTeamScore = 2;
    g.rec.clearLog();
    m.newRound();
    EXPECT_TRUE(m.blueAttacking);
    EXPECT_FALSE(m.redttacking);
    EXPECT_FALSE(m.sira_Red);
    EXPECT_EQ(m.blueTeamScore, 0);
    EXPECT_TRUE(g.ball()->get<ballStart>()->goalEnable);
    for (Object* l : m.blueScoreStatusLabel) EXPECT_EQ(l->get<Label>()->text, "0");
    EXPECT_NE(g.find("konft"), nullptr);
    EXPECT_EQ(g.rec.playCount("whistle_short"), 1);
    g.frames(1);
    EXPECT_NEAR(g.find("BluePlayer2")->position().z, -3.f, 0.05f);
    EXPECT_NEAR(g.find("RedPlayer1")->position().z, 7.36f, 0.05f);
    g.seconds(0.12);
    glm::vec3 b = g.ball()->position();
    EXPECT_NEAR(b.x, 0.23f, 1e-3f);
    EXPECT_NEAR(b.y, 5.85f, 0.05f);  // hanging
    // One unit in front of the striker: with him near z = -3, the ball hangs near z = -2.
    EXPECT_NEAR(b.z, g.find("BluePlayer2")->position().z + 1.f, 0.05f);
}

TEST(MainScriptGoal, ACelebrationRunsSlowThenRedKicksOff) {
    GameScene g;
    MainScript& m = *g.m;
    m.newRound();
    // Has to follow newRound, which sets goalEnable to true; the other way round the physical ball
    // could score during the test.
    g.noRealGoals();
    g.seconds(2.0);
    g.rec.clearLog();
    g.blueGoal();
    auto* crowd = g.find("PluginDeposu")->get<crowdControl>();
    // No frame has run since the goal, so this and the checks down to the sprite cover what the
    // routine does before its first wait.
    EXPECT_EQ(m.blueTeamScore, 1);
    EXPECT_TRUE(m.goalWidgetEnable);
    EXPECT_FALSE(m.canClickBack);
    EXPECT_FALSE(m.macBittimi);
    EXPECT_FLOAT_EQ(crowd->blueCrowdSpeed, 0.085f);
    EXPECT_DOUBLE_EQ(g.timeScale(), m._timeScale * 0.75);
    EXPECT_EQ(g.rec.playCount("net"), 5);
    for (Object* l : m.blueScoreStatusLabel) EXPECT_EQ(l->get<Label>()->text, "1");
    EXPECT_TRUE(g.active("GoalPanel"));
    EXPECT_EQ(g.findAny("goalSprite")->get<Sprite>()->frame, "blueGoal");

    // Game time rather than real time: this clock slows with the celebration and stands still in a
    // pause, so the durations below do not depend on the 0.75 scale.
    double t0 = g.time();
    // Stops just short of the end, then the loop goes on frame by frame, so the 3.7 s are measured
    // to within about one frame (1/60 s, roughly 0.017).
    g.seconds(3.6);
    EXPECT_TRUE(m.goalWidgetEnable);  // 3.7 s of scaled time in all
    EXPECT_FALSE(m.sira_Red);
    while (m.goalWidgetEnable) g.frames(1);
    EXPECT_NEAR(g.time() - t0, 3.7, 0.02);
    EXPECT_DOUBLE_EQ(g.timeScale(), m._timeScale);
    EXPECT_TRUE(m.canClickBack);
    EXPECT_TRUE(g.logged("blue goal"));
    // The crowd speed changed at the goal is back at its calm value once play resumes.
    EXPECT_FLOAT_EQ(crowd->blueCrowdSpeed, 0.6f);
    EXPECT_TRUE(m.redttacking);
    EXPECT_TRUE(m.sira_Red);  // the side that conceded kicks off
    EXPECT_FALSE(m.gameEndFlag);
    EXPECT_FALSE(m.canGoal);  // the 5 s guard is still closed
    // The guard started together with the goal, so 3.7 + 1.4 = 5.1 s puts it just past its 5 s.
    g.seconds(1.4);
    EXPECT_TRUE(m.canGoal);
    EXPECT_FALSE(g.active("GoalPanel"));
}

// Covers a blue win, a red win and a blue win in a tournament, each in its own scene. macBittimi
// goes up at the goal itself, while gameEndFlag waits for the celebration to finish; code that
// reads them must not treat the two as the same moment.
TEST(MainScriptGoal, TheFinalGoalShowsTheWinnerPanelOnlyAfterTheCelebration) {
    struct Case {
        bool blue;
        int tournament;
    };
    for (Case c : {Case{true, 0}, Case{false, 0}, Case{true, 1}}) {
        GameScene g;
        MainScript& m = *g.m;
        startMatchMode(m, "single");
        g.noRealGoals();
        g.store().setInt(keys::isThisTournamentMatch, c.tournament);
        g.seconds(1.0);
        (c.blue ? m.blueTeamScore : m.redTeamScore) = 2;
        // The scoring side now stands at 2, so the next goal makes 3 and meets the default
        // threshold.
        g.rec.clearLog();
        int shows = g.ads()->showCount;
        c.blue ? g.blueGoal() : g.redGoal();
        EXPECT_TRUE(m.macBittimi);
        EXPECT_EQ(g.rec.playCount("net"), 5);
        EXPECT_EQ(g.rec.playCount("whistle_final"), 2);
        EXPECT_FALSE(m.gameEndFlag);
        g.seconds(3.6);
        EXPECT_FALSE(g.active("EndGamePanel"));
        // Together with the 3.6 s before it this makes 3.9 s, so the two checks sit on either side
        // of the celebration's end at 3.7 s.
        g.seconds(0.3);
        EXPECT_TRUE(m.gameEndFlag);
        // A tournament match ends as well, with gameEndFlag set and a video shown, but without the
        // winner panel.
        EXPECT_EQ(g.active("EndGamePanel"), c.tournament == 0) << c.blue;
        g.seconds(1.2);
        if (c.tournament == 0) {
            Object* banner = g.findAny(c.blue ? "BlueWins" : "RedWins");
            EXPECT_NEAR(banner->localPosition().y, 178.f, 0.5f);
            EXPECT_NEAR(g.alphaOf("EndGamePanel"), 1.f, 1e-3);
        }
        EXPECT_EQ(g.ads()->showCount, shows + 1);  // between-match video
        EXPECT_EQ(m.canClickBack, c.tournament != 0);  // the winner panel hides the back buttons
    }
}

// The score that counts is the one after the goal: 6, 13 and 20 become 7, 14 and 21 and bring a
// video, while 5 and 7 become 6 and 8 and bring none.
TEST(MainScriptGoal, EndlessMatchesAskForAVideoAtEveryMultipleOfSeven) {
    GameScene g([](SettingsStore& s) { s.setInt(keys::endlessToggleStatus, 1); });
    MainScript& m = *g.m;
    startMatchMode(m, "two");
    g.noRealGoals();
    g.seconds(1.0);
    EXPECT_EQ(m.goalThreshold, 500);
    struct Case {
        bool blue;
        int before;
        int videos;
    };
    for (Case c : {Case{true, 5, 0}, Case{true, 6, 1}, Case{false, 13, 1}, Case{false, 20, 1}, Case{true, 7, 0}}) {
        // The other side is held at 3, which is no multiple of seven, so a video can only come
        // from the side that scored.
        m.blueTeamScore = c.blue ? c.before : 3;
        m.redTeamScore = c.blue ? 3 : c.before;
        int shows = g.ads()->showCount;
        g.rec.clearLog();
        c.blue ? g.blueGoal() : g.redGoal();
        EXPECT_FALSE(m.macBittimi);
        EXPECT_EQ(g.rec.playCount("net"), 5);
        // Outlasts both the celebration and the 5 s guard, because the next case scores in the
        // same scene.
        g.seconds(5.2);
        EXPECT_EQ(g.ads()->showCount - shows, c.videos) << c.before;
        EXPECT_FALSE(m.gameEndFlag);
    }
    // Reaching 500 ends an endless match in silence.
    m.blueTeamScore = 499;
    g.rec.clearLog();
    g.blueGoal();
    EXPECT_EQ(g.rec.playCount("net"), 0);
    // Unlike a normal final goal, this one leaves macBittimi false although the match is over;
    // gameEndFlag still follows after the celebration.
    EXPECT_FALSE(m.macBittimi);
    g.seconds(3.8);
    EXPECT_TRUE(m.gameEndFlag);
    EXPECT_TRUE(g.active("EndGamePanel"));
}

// A local goal drops the scale to 0.75 at once, so checking right after the goal is enough to show
// that an online one leaves it alone.
TEST(MainScriptGoal, AnOnlineCelebrationRunsAtNormalSpeed) {
    GameScene g;
    MainScript& m = *g.m;
    startMatchMode(m, "single");
    g.store().setInt(keys::isMultiplayer_, 1);
    g.seconds(1.0);
    g.redGoal();
    EXPECT_DOUBLE_EQ(g.timeScale(), m._timeScale);
    EXPECT_TRUE(m.goalWidgetEnable);
}

TEST(MainScriptGoal, TheReplayButtonLeavesRightThenLeftAcrossGoals) {
    GameScene g([](SettingsStore& s) {
        s.setInt(keys::firstStartStatus, 1);
        s.setInt(keys::replaysToggleStatus, 1);
    });
    MainScript& m = *g.m;
    ASSERT_TRUE(m.replayMode);
    startMatchMode(m, "two");
    g.noRealGoals();
    g.seconds(1.0);
    std::vector<float> exits;
    for (int i = 0; i < 3; ++i) {
        // Goals go blue, red, blue, and the button is expected to leave at 1200, -1200 and 1200.
        i % 2 ? g.redGoal() : g.blueGoal();
        g.seconds(1.0);
        EXPECT_NEAR(g.findAny("replayButton")->localPosition().x, 0.f, 0.5f);
        // Each round lasts 5.8 s in all, so the button has left and the 5 s guard has reopened
        // before the next goal.
        g.seconds(4.8);
        exits.push_back(g.findAny("replayButton")->localPosition().x);
    }
    // An exact comparison: the slide must land on its end value, not merely come close to it.
    EXPECT_EQ(exits, (std::vector<float>{1200.f, -1200.f, 1200.f}));
}

// The side in the routine's name is the one that gets the ball, so redAut hands the kick-off to
// red. Unlike a goal, an out runs without slow motion.
TEST(MainScriptOut, AnOutKeepsTheScoreAndGivesTheNamedSideTheKickOff) {
    GameScene g;
    MainScript& m = *g.m;
    startMatchMode(m, "cpu");
    g.noRealGoals();
    g.seconds(1.0);
    m.blueTeamScore = 1;
    g.rec.clearLog();
    g.redAut();
    EXPECT_EQ(g.rec.playCount("whistle_short"), 1);
    EXPECT_FALSE(m.canClickBack);
    EXPECT_DOUBLE_EQ(g.timeScale(), m._timeScale);
    EXPECT_TRUE(g.active("AutPanel"));
    EXPECT_EQ(g.findAny("autSprite")->get<Sprite>()->frame, "redAut");
    // The wait for the hand-over is capped at 4 s, so a kick-off that never comes fails the checks
    // below instead of hanging the test.
    double t0 = g.time();
    while (!m.sira_Red && g.time() - t0 < 4) g.frames(1);
    EXPECT_NEAR(g.time() - t0, 2.9, 0.02);
    EXPECT_TRUE(m.canClickBack);
    EXPECT_EQ(m.blueTeamScore, 1);
    EXPECT_EQ(m.redTeamScore, 0);
    EXPECT_FALSE(m.canAutTrig);
    g.seconds(0.7);
    EXPECT_TRUE(m.canAutTrig);  // 3.6 s after the out
}

// One loop serves all four guards: close it, wait for the flag to come back and compare the time
// with the expected length. The cases keep pointers to the controller's own flags, so they read
// live values.
TEST(MainScriptGuards, GuardsCloseForTheirTimeAndRateLimitsDropRepeats) {
    GameScene g;
    MainScript& m = *g.m;
    struct Case {
        std::function<void()> trigger;
        bool* flag;
        double closed;
    };
    std::vector<Case> cases = {{[&] { m.goalFlagChangerTrigger(); }, &m.canGoal, 5.0},
                               {[&] { m.autFlagChangerTrigger(); }, &m.canAutTrig, 3.6},
                               {[&] { m.kickFlagFuncChanger(); }, &m.kickFlagEnable, 0.75},
                               {[&] { m.kickFriendFlagFuncChanger(); }, &m.kickFriendFlagEnable, 0.75}};
    for (auto& c : cases) {
        double t0 = g.time();
        c.trigger();
        EXPECT_FALSE(*c.flag);
        g.seconds(c.closed * 0.5);
        // Repeated for the two kick guards, halfway through. If the repeat restarted the 0.75 s,
        // the flag would come back at 0.375 + 0.75 = 1.125 s and miss the tolerance.
        if (c.closed < 1) c.trigger();  // dropped: it does not stretch the pause
        while (!*c.flag) g.frames(1);
        // The flag is looked at between frames, so the measured time may be off by one frame.
        EXPECT_NEAR(g.time() - t0, c.closed, 1.0 / 60 + 1e-6);
    }
}

TEST(MainScriptCameras, ChangeCamCyclesAndAStrangeStoredValueIsLeftAlone) {
    GameScene g;
    MainScript& m = *g.m;
    Object* cams[3] = {m.cam1_, m.cam2_, m.cam3_};
    // Start-up leaves index 1, so the first change gives 2, the next wraps round to 0, and the
    // last one ends on 2 again.
    for (int expect : {2, 0, 1, 2}) {
        m.ChangeCam();
        EXPECT_EQ(g.store().getInt(keys::currentCam_), expect);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(cams[i]->activeSelf(), i == expect);
        // The sound sources move with the camera, so the listener's view and the origin of the
        // sounds stay together.
        EXPECT_NEAR(glm::distance(m.soundSources_->position(), cams[expect]->position()), 0.f, 1e-4f);
    }
    g.store().setInt(keys::currentCam_, 7);
    m.ChangeCam();
    EXPECT_EQ(g.store().getInt(keys::currentCam_), 7);
    // Still the camera from the last step of the cycle: an index outside 0 to 2 changes neither
    // the store nor the active camera.
    EXPECT_TRUE(m.cam3_->activeSelf());
}

}  // namespace
