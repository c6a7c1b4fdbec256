// When a match stops: the winner panel, pause and resume, both rematch buttons, the ways back to
// the menu and the full reset of the match state.
//
// The pause panel's own fades and slides keep real time: they start at time scale 0, where a
// scaled tween would never move and the panel would stay invisible.
#include "match/main_script.h"
#include "match/fresh_match.h"

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/store/settings_store.h"
#include "extras/effect_controller.h"
#include "extras/player_ai.h"
#include "extras/power_ups.h"
#include "foundation/settings_keys.h"
#include "frontend/main_menu_script.h"
#include "match/ball_start.h"
#include "match/main_script_ui.h"
#include "match/player_button_controls.h"
#include "monetisation/ads_manager.h"
#include "online/api_class.h"

#include <algorithm>

namespace bp {

namespace {
SettingsStore& store() { return *engine().store; }
int stored(std::string_view key) { return store().getInt(key); }

void releaseAllKicks(Scene& s) {
    if (auto* b = ms::buttons(s)) {
        b->twoplayersBlue_onebuttonmodeKickRelease();
        b->twoplayersRed_onebuttonmodeKickRelease();
    }
}

// Both rematch buttons first let go of the kicks; a tournament match is never replayed, so there
// they only say so.
bool rematchRefused(MainScript& m) {
    // Runs before the tournament check, so the kicks are let go even when the rematch is then
    // refused.
    releaseAllKicks(m.scene());
    if (stored(keys::isThisTournamentMatch) == 0) return false;
    log::line("turnuvada rematch calısmaz");
    m.youCantRestartOpen();
    return true;
}

// A rematch of a match the menus started is a match of its own: played in the scene built afresh
// for it and kept as a replay like the first.
bool freshRematch(MainScript& m) {
    if (stored(keys::isMultiplayer_) != 0) return false;
    // The first flag set decides the mode. A penalty match matches none of the three, so mode
    // stays null, the function returns false and the caller replays the match in the present
    // scene, as it also does for an online match.
    const char* mode = m._1player ? "single" : m._cpuvscpumode ? "cpu" : m._2players ? "two" : nullptr;
    return mode && requestFreshMatch(m.engine(), mode);
}
}  // namespace

// ---- Winner panel -------------------------------------------------------------------------------

void MainScript::winsIn(const char* spriteName) {
    Scene& s = scene();
    // Must come before the look-ups: ms::named finds only active objects, so a panel still
    // switched off would be reported as missing and never fade in.
    if (endgamePanel) endgamePanel->setActive(true);
    ms::fade(ms::named(s, "EndGamePanel"), 1.f, 0.7);
    ms::slide(ms::named(s, spriteName), 0.f, 178.f, 1.0, easeCurveIn);
    // The three buttons come to rest 100 units apart: rematch at -44, share at -144 and menu at
    // -244, below the winner banner at 178. These tweens follow the game clock, unlike those of
    // the pause panel.
    ms::slide(ms::named(s, "menuButtonEndGame"), 0.f, -244.f, 0.9, easeCurveIn);
    ms::slide(ms::named(s, "rematchButtonEndGame"), 0.f, -44.f, 0.9, easeCurveIn);
    ms::slide(ms::named(s, "fbShareButtonEndGame"), 0.f, -144.f, 0.9, easeCurveIn);
    backButtonOutFunction();
}

void MainScript::blueWins_InFunction() { winsIn("BlueWins"); }
void MainScript::redWins_InFunction() { winsIn("RedWins"); }

namespace {
// Shared by both ways out of the winner panel. It slides both banners away because it isn't told
// which side won; the one that never came in is simply sent to the place above the screen centre
// where it is kept.
void winnerPanelOut(MainScript& m) {
    Scene& s = m.scene();
    // Has to precede the tweens: they run on scaled time and would stand still if the scale were
    // 0.
    engine().clock().setTimeScale(m._timeScale);
    ms::fade(ms::named(s, "EndGamePanel"), 0.f, 0.3);
    ms::slide(ms::named(s, "BlueWins"), 0.f, 700.f, 0.4, m.easeCurveOut);
    ms::slide(ms::named(s, "RedWins"), 0.f, 700.f, 0.4, m.easeCurveOut);
    ms::slide(ms::named(s, "menuButtonEndGame"), 0.f, 803.f, 0.4, m.easeCurveOut);
    ms::slide(ms::named(s, "rematchButtonEndGame"), 0.f, 603.f, 0.4, m.easeCurveOut);
    ms::slide(ms::named(s, "fbShareButtonEndGame"), 0.f, 701.f, 0.4, m.easeCurveOut);
}
}  // namespace

void MainScript::whoWins_OutFunctionforRematch() {
    winnerPanelOut(*this);
    backButtonInFunction();
}

void MainScript::whoWins_OutFunction() {
    winnerPanelOut(*this);
    // Leaving runs the full reset, which clears all four mode flags. One still set after this call
    // therefore means that the player stayed in the match.
    returnMenuinGame();
    // Back in the menu there is no match to pause; a tournament match refuses to leave and keeps it.
    if (_1player || _2players || _penaltymode || _cpuvscpumode) backButtonInFunction();
}

// ---- Rematch ------------------------------------------------------------------------------------

void MainScript::rematchButtonFunction_EndGame() {
    if (rematchRefused(*this)) return;
    startRoutine("panelDeaktif", panelDeaktif(endgamePanel));
    // Placed ahead of the fresh-match attempt so that the ad is requested on both paths, whether
    // the match gets a new scene or is replayed here.
    if (auto* a = ms::ads(scene())) a->requestIntAd();
    // Once a fresh match has been accepted, nothing here may restart the old one, so the panel
    // slides and newRound are skipped.
    if (freshRematch(*this)) return;
    whoWins_OutFunctionforRematch();
    backButtonInFunction();
    newRound();
}

void MainScript::rematchButtonFunction_InGame() {
    if (rematchRefused(*this) || freshRematch(*this)) return;
    startRoutine("panelDeaktif", panelDeaktif(endgamePanel));
    startRoutine("panelDeaktif", panelDeaktif(ingamePanel));
    // Restores the time scale and clears stoppedFlag before newRound, so the new round doesn't
    // begin under a stopped clock.
    contiuneFunction();
    newRound();

    Scene& s = scene();
    int team;
    // Values 0 and 1 label red as CPU and blue with the stored nickname, or YOU when that is
    // empty, and pass team 1. Values 2 and 3 blank both labels and pass team 2. Any other value
    // returns with the labels and the menu panel untouched.
    switch (stored(keys::sira_customizePanel)) {
        case 0:
        case 1: {
            ms::setText(ms::named(s, "playerinfo_Red"), "CPU");
            std::string nick = store().getString(keys::myUserNickName);
            ms::setText(ms::named(s, "playerinfo_Blue"), nick.empty() ? "YOU" : nick);
            team = 1;
            break;
        }
        case 2:
        case 3:
            ms::setText(ms::named(s, "playerinfo_Red"), "");
            ms::setText(ms::named(s, "playerinfo_Blue"), "");
            team = 2;
            break;
        default:
            return;
    }
    // The panel is switched on first because ms::mainMenu looks it up by name among active objects
    // and would otherwise return null.
    if (MainMenuButtonsPanel_) MainMenuButtonsPanel_->setActive(true);
    if (auto* mm = ms::mainMenu(s)) mm->arrowActivatorTrig(team);
}

// ---- Pause and resume ---------------------------------------------------------------------------

void MainScript::stopFunction() {
    Scene& s = scene();
    // Done ahead of both branches; the offline one needs the panel active to find and fade it.
    if (ingamePanel) ingamePanel->setActive(true);
    const int multi = stored(keys::isMultiplayer_);
    // Only an offline match stops the clock, and only while canClickBack holds. An online match
    // keeps running and merely gets the exit question, provided canGoal is set; in all other cases
    // the press does nothing more.
    if (multi == 0 && canClickBack) {
        if (auto* fx = ms::effects(s)) fx->PlayClick();
        // From here on scaled tweens stand still, so every fade and slide below passes true for
        // real time.
        engine().clock().setTimeScale(0);
        stoppedFlag = true;
        ms::fade(ms::named(s, "InGamePanel"), 1.f, 0.4, true);
        backButtonOutFunction();
        allControlPanelsOut();
        Curve in = easeCurveIn;
        auto slideIn = [&](const char* name, float y) {
            ms::slide(ms::named(s, name), 0.f, y, 0.4, in, true);
        };
        slideIn("resumeButton", 97.f);
        slideIn("rematchButton", 0.f);
        slideIn("menuButton", -100.f);
        ms::fade(ms::named(s, "playerinfo_Blue"), 0.f, 0.2, true);
        ms::fade(ms::named(s, "playerinfo_Red"), 0.f, 0.2, true);
    } else if (multi == 1 && canGoal) {
        areyousureexitButtonIn();
        if (auto* fx = ms::effects(s)) fx->PlayClick();
    }
}

namespace {
void pauseButtonsOut(MainScript& m) {
    Scene& s = m.scene();
    ms::slide(ms::named(s, "resumeButton"), 0.f, 537.f, 0.4, m.easeCurveOut, true);
    ms::slide(ms::named(s, "rematchButton"), 0.f, 638.f, 0.4, m.easeCurveOut, true);
    ms::slide(ms::named(s, "menuButton"), 0.f, 740.f, 0.4, m.easeCurveOut, true);
}
}  // namespace

void MainScript::contiuneFunction() {
    Scene& s = scene();
    startRoutine("panelDeaktif", panelDeaktif(ingamePanel));
    // Undoes the 0 set by stopFunction, using the match's own _timeScale rather than a fixed 1, so
    // a match played at another speed resumes at that speed.
    engine().clock().setTimeScale(_timeScale);
    stoppedFlag = false;
    ms::fade(ms::named(s, "InGamePanel"), 0.f, 0.3, true);
    backButtonInFunction();
    pauseButtonsOut(*this);
    // stopFunction faded out all kick panels, so the ones for the current mode are brought back
    // here; oneButtonMode picks between the two layouts of the one-player and two-player modes.
    if (_1player) {
        if (oneButtonMode) oneplayer_onebuttonIn();
        else oneplayer_twobuttonsIn();
    }
    if (_2players) {
        if (oneButtonMode) twoplayers_onebuttonIn();
        else twoplayers_twobuttonsIn();
    }
    if (_penaltymode) penaltyMode_oneButtonIn();
    if (_cpuvscpumode) cpuvscpuIn();
    ms::fade(ms::named(s, "playerinfo_Blue"), 1.f, 0.2, true);
    ms::fade(ms::named(s, "playerinfo_Red"), 1.f, 0.2, true);
}

// Clears the pause panel on the way to the menu. Unlike contiuneFunction it shows no kick panels
// and leaves stoppedFlag to the reset. It also brings the back button in, so callers must run
// resetAllVariablesForQuit afterwards, which takes it out again.
void MainScript::returnMenu_inGameWidgetsOutFunction() {
    if (ingamePanel) ingamePanel->setActive(true);
    engine().clock().setTimeScale(_timeScale);
    ms::fade(ms::named(scene(), "InGamePanel"), 0.f, 0.35, true);
    backButtonInFunction();
    pauseButtonsOut(*this);
}

// ---- Back to the menu ---------------------------------------------------------------------------

void MainScript::returnMenuinGame() {
    // A tournament match is not left directly: the quit question opens and the match state, mode
    // flags included, stays as it was.
    if (stored(keys::isThisTournamentMatch) != 0) {
        log::line("turnuvada cıkılamaz");
        tournamentSureQuitOpen();
        return;
    }
    if (MainMenuButtonsPanel_) MainMenuButtonsPanel_->setActive(true);
    startRoutine("panelDeaktif", panelDeaktif(ingamePanel));
    // An ad is shown only when leaving an unfinished match. This has to be read before the reset,
    // which sets macBittimi back to false.
    if (!macBittimi)
        if (auto* a = ms::ads(scene())) a->showIntAd();
    ms::fade(ms::named(scene(), "MainMenuButtonsPanel"), 1.f, 0.55, true);
    returnMenu_inGameWidgetsOutFunction();
    allControlPanelsOut();
    resetAllVariablesForQuit();
}

// Skips the tournament question that returnMenuinGame asks; the reset then clears the stored
// tournament flag.
void MainScript::returnMenuinGameAfterTournamentEnds() {
    if (auto* a = ms::ads(scene())) a->showIntAd();
    ms::fade(ms::named(scene(), "MainMenuButtonsPanel"), 1.f, 0.55, true);
    allControlPanelsOut();
    resetAllVariablesForQuit();
}

void MainScript::backMenuafterWinGameButtonFunc() {
    startRoutine("panelDeaktif", panelDeaktif(ingamePanel));
    ms::fade(ms::named(scene(), "MainMenuButtonsPanel"), 1.f, 0.55, true);
    returnMenu_inGameWidgetsOutFunction();
    allControlPanelsOut();
    resetAllVariablesForQuit();
    backButtonOutFunction();
    FixturClose();
}

// Puts the match state back to its idle values. Call it after allControlPanelsOut and after
// anything that still reads the mode flags, macBittimi or the stored match keys, since all of
// these are wiped here.
void MainScript::resetAllVariablesForQuit() {
    Scene& s = scene();
    if (MainMenuButtonsPanel_) {
        MainMenuButtonsPanel_->setActive(true);
        if (auto* mm = MainMenuButtonsPanel_->get<MainMenuScript>()) mm->arrowActivatorStop();
    }

    _1player = _2players = _penaltymode = _cpuvscpumode = cpuMode = false;
    canGoal = canAutTrig = true;
    if (_Top)
        if (auto* b = _Top->get<ballStart>()) b->goalEnable = false;
    goalWidgetEnable = gameEndFlag = stoppedFlag = macBittimi = false;
    canClickBack = true;
    powerUps = false;
    weatherStatus_.clear();
    quitFlag = redCostimizeEnable = blueCostimizeEnable = matchSettingsEnable = settingsOpenFlag = false;
    leaderBoardFullFlag = multiRematchRequestFlag = multiplayerOpenFlag = false;
    connectionErrorOpenFlag = firstconnectionErrorOpenFlag = areyousureexitPanel = false;
    joinRoomFlag = inBigLeaderBoardFlag = serverErrorOccurred = false;
    escCanClickable = multiRematchSpamFlag = mpRoomEnterSpamFlag = true;

    // These live in the settings store, not in this object, so they would outlast the match: a
    // leftover tournament flag would make the next match refuse rematch and exit, and a leftover
    // online flag would keep it from pausing offline.
    store().setInt(keys::isMultiplayer_, 0);
    store().setInt(keys::isThisTournamentMatch, 0);
    store().setInt(keys::turnuvaReadymatch1Start, 0);
    store().setInt(keys::turnuvaReadymatch2Start, 0);

    blueTeamScore = redTeamScore = 0;
    if (u) u->lastHit.clear();
    showScore(blueScoreStatusLabel, 0);
    showScore(redScoreStatusLabel, 0);
    // Uses the scene's plain find, so a label that isn't active here is passed over without being
    // logged as a scene error.
    ms::setText(s.find("playerinfo_Blue"), "");
    ms::setText(s.find("playerinfo_Red"), "");

    if (OnlinePanel) OnlinePanel->setActive(true);
    // Empties the opponent texts in place and keeps the length of each list. The bound is the
    // smaller of 50 and the list's size, so a list of 8 is cleared through index 7 and never read
    // past its end.
    if (Object* root = ms::named(s, "Online Root"))
        if (auto* api = root->get<ApiClass_>())
            for (auto* list : {&api->opponentName, &api->opponentId, &api->opponentScores})
                for (size_t i = 0; i < std::min<size_t>(50, list->size()); ++i) (*list)[i].clear();

    if (u) {
        u->fullReset();
        u->stoppowerUpSpawn();
    }
    // Hiding a kick panel only fades it and even switches it on to do so, hence this separate step
    // for each panel.
    for (Object* panel : controlButtons) startRoutine("panelDeaktif", panelDeaktif(panel));
    blueAttacking = redttacking = false;
    if (auto* p = ms::cpu(s)) p->resetVariables();
    // The pause button belongs to a match: left live in the menu, it paused a match that was not
    // there and its rematch started one with no kick buttons and no kick-off.
    backButtonOutFunction();
    // Set again after backButtonOutFunction so that the flag ends up true whatever that call does
    // to it.
    canClickBack = true;
}

}  // namespace bp
