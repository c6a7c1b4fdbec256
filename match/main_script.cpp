// The match spine: start-up, settings at launch, match start, kick-offs, goals, outs and their
// guards, confetti and cameras.
#include "match/main_script.h"

#include "engine/audio/audio_source.h"
#include "engine/physics_scene/components.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/platform/daily_rewards.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "extras/crowd_control.h"
#include "extras/effect_controller.h"
#include "extras/effect_controller_ball.h"
#include "extras/player_ai.h"
#include "extras/power_ups.h"
#include "foundation/settings_keys.h"
#include "match/ball_start.h"
#include "match/main_script_ui.h"
#include "match/player_controller2.h"
#include "monetisation/ads_manager.h"

#include <glm/gtc/quaternion.hpp>

namespace bp {

namespace {

// Multiplies _timeScale rather than replacing it, so a scene scale of 1 gives 0.75 during a local
// goal celebration.
constexpr float kCelebrationScale = 0.75f;
constexpr float kGoalCrowdSpeed = 0.085f;
constexpr float kNormalCrowdSpeed = 0.6f;

// Kick-off places.
constexpr glm::vec3 kBlueKeeper{0.f, 0.36f, -7.36f};
constexpr glm::vec3 kBlueStriker{0.f, 0.36f, -3.f};
constexpr glm::vec3 kRedKeeper{0.f, 0.36f, 7.36f};
constexpr glm::vec3 kRedStriker{0.f, 0.36f, 3.f};
constexpr float kBallDropX = 0.23f;
constexpr float kBallDropY = 5.85f;

SettingsStore& store() { return *engine().store; }

// Null when there is no ball or it carries no ballStart, so callers test the result before use.
ballStart* ballOf(Object* top) { return top ? top->get<ballStart>() : nullptr; }

// A settings toggle shown as off: invisible and one size up on each axis.
void showToggleOff(Scene& s, std::string_view sprite) {
    if (Object* o = ms::named(s, sprite)) {
        setAlpha(*o, 0.f);
        o->setLocalScale(o->localScale() + glm::vec3(1.f));
    }
}

void enableSourceOf(Object* o, bool on) {
    if (!o) return;
    if (auto* a = o->get<AudioSource>()) a->setEnabled(on);
}

// The CPU forgets its rhythm and waits again before its first touch of a kick-off.
void restartCpu(Scene& s) {
    if (auto* p = ms::cpu(s)) {
        p->resetVariables();
        p->startRoutine("startDelay", p->startDelay(10.f));
        p->startRoutine("startDelay_", p->startDelay_(10.f));
    }
}

// Between goals: power-ups gone, the CPU restarted if it plays, players back in their places.
void clearForNextRound(MainScript& m) {
    // The power-up controller can still be missing here, in which case only the CPU and player
    // resets run.
    if (m.u) {
        m.u->fullReset();
        m.u->deleteCurrentPowerUps();
    }
    if (m.cpuMode) restartCpu(m.scene());
    m.playersReset();
}

}  // namespace

// ---- Start-up -----------------------------------------------------------------------------------

void MainScript::created() {
    engine().targetFrameRate = 60;
    store().setInt(keys::currentCam_, 1);  // every launch starts on the second camera
    // Read before the line-up's first start writes it: a store whose kit locks were never
    // written is a first launch, even if an older build already marked the daily panel seen.
    firstLaunch_ = store().getInt(keys::firstOpenforDailyRew) == 0 || store().getInt(keys::FirstLogin) == 0;
}

void MainScript::start() {
    // The ads' platform game id is chosen by the ad player itself when it is built.
    engine().keepScreenAwake = true;

    // Mode and match flags are put back to their menu state before startInit reads the stored
    // settings, which then set replayMode, oneButtonMode and endlessMode again.
    _1player = _2players = _penaltymode = _cpuvscpumode = false;
    replayMode = oneButtonMode = powerUps = gameEndFlag = cpuMode = false;
    stoppedFlag = goalWidgetEnable = macBittimi = endlessMode = sira_Red = false;
    weatherStatus_.clear();
    canGoal = canAutTrig = canClickBack = clipCastButtonOnRight = true;

    // The online and tournament markers live in the settings store and outlast a run of the game,
    // so they are cleared here; otherwise goalRoutine could take a local match for an online or
    // tournament one.
    store().setInt(keys::isMultiplayer_, 0);
    store().setInt(keys::isThisTournamentMatch, 0);
    store().setInt(keys::turnuvaReadymatch1Start, 0);
    store().setInt(keys::turnuvaReadymatch2Start, 0);

    if (auto* b = ballOf(_Top)) b->goalEnable = false;  // nothing counts behind the menu

    startRoutine("startInit", startInit());
    engine().clock().setTimeScale(_timeScale);
    backButtonOutFunction();  // the game opens on the menu: no pause button until a match starts
    canClickBack = true;

    dailyRewards = std::make_shared<DailyRewards>(
        store(),
        DailyRewards::Keys{std::string(keys::dailyRewardLastDay), std::string(keys::dailyRewardOwed),
                           std::string(keys::dailyRewardAmount)},
        dailyRewardDefaultGold);
    payOwedDailyReward();
    // The key is written once the panel has faded in (dailyRewShown), not here.
    if (firstLaunch_) dailyRewPanelOpen();
}

Routine MainScript::startInit() {
    CheckCam();
    co_await WaitForSeconds(0.1);
    tournamentCheck();

    SettingsStore& st = store();
    // Defaults for a store that has never been through this step. They must be written before the
    // reads below, so that the first launch already starts with one-button kicks and replays off.
    if (st.getInt(keys::firstStartStatus) == 0) {
        st.setInt(keys::twoButtonsToggleStatus, 1);
        st.setInt(keys::replaysToggleStatus, 0);
        st.setInt(keys::firstStartStatus, 1);
    }

    Scene& s = scene();
    // The music and effects keys are stored the other way round from their names: 0 means the
    // sound is on, and a non-zero value means it is off.
    if (st.getInt(keys::musicToggleStatus) != 0) {
        enableSourceOf(s.find("musicSource"), false);
        showToggleOff(s, "musicToggleSprite");
    } else {
        enableSourceOf(s.find("musicSource"), true);
    }
    if (st.getInt(keys::effectToggleStatus) != 0) {
        enableSourceOf(s.findWithTag("effectSource"), false);
        enableSourceOf(s.findWithTag("effectSourceBall"), false);
        showToggleOff(s, "effectsToggleSprite");
    } else {
        enableSourceOf(s.findWithTag("effectSource"), true);
        enableSourceOf(s.findWithTag("effectSourceBall"), true);
    }
    // Unlike the sound keys, this one is on only when it holds exactly 1, so 0 and other values
    // leave replays off.
    replayMode = st.getInt(keys::replaysToggleStatus) == 1;
    if (!replayMode) showToggleOff(s, "replaysToggleSprite");
    // Non-zero means one button, although the key names two; that is why the two-button toggle is
    // drawn as off when oneButtonMode is true.
    oneButtonMode = st.getInt(keys::twoButtonsToggleStatus) != 0;
    if (oneButtonMode) showToggleOff(s, "twoButtonsToggleSprite");
    if (Object* sprite = ms::named(s, "endlessToggleSprite")) {
        // The mode is read in both branches because goalThreshold below depends on it even when
        // the toggle's sprite cannot be found.
        endlessMode = st.getInt(keys::endlessToggleStatus) != 0;
        engine().tweens().scaleLocal(*sprite, glm::vec3(endlessMode ? 1.f : 2.f), 0.1);
        tweenAlpha(*sprite, endlessMode ? 1.f : 0.f, 0.1);
    } else {
        endlessMode = st.getInt(keys::endlessToggleStatus) != 0;
    }

    if (Object* ball = s.find("SoccerBall")) u = ball->get<powerUps_>();
    // Set after endlessMode has been read, since goalRoutine ends the match when a side's score
    // reaches this number.
    goalThreshold = endlessMode ? 500 : 3;
    // The panel was only up for the toggles to be set; unless the player has opened it since.
    if (!settingsOpenFlag) startRoutine("panelDeaktif", panelDeaktifUnlessOpen(settingsPanel));
}

Routine MainScript::panelDeaktifUnlessOpen(ObjectRef g) {
    // settingsOpenFlag is tested after the wait, not only before it, so a player who opens the
    // settings during these 0.3 seconds keeps the panel.
    co_await WaitForSeconds(0.3);
    if (Object* o = g.get(); o && !settingsOpenFlag) o->setActive(false);
}

void MainScript::matchSettingsInitialize() {
    SettingsStore& st = store();
    // The stored choice is inverted: 0 turns power-ups on and 1 turns them off. Another value
    // leaves powerUps as it was.
    int p = st.getInt(keys::powerUpStatus_);
    if (p == 0) powerUps = true;
    else if (p == 1) powerUps = false;

    // 0 is clear, 1 is rain and 2 is snow. Each choice sets both objects, so changing from rain to
    // snow also turns the rain off; other values change nothing.
    int w = st.getInt(keys::weatherStatus_);
    auto weather = [&](const char* status, bool rain, bool snow) {
        weatherStatus_ = status;
        if (rainObj) rainObj->setActive(rain);
        if (snowObj) snowObj->setActive(snow);
    };
    if (w == 1) weather("rain", true, false);
    else if (w == 2) weather("snow", false, true);
    else if (w == 0) weather("", false, false);
}

// ---- Match start and kick-offs ------------------------------------------------------------------

void MainScript::newRound() {
    KonfetiPatlat();

    // Normally startInit has already found the controller by way of the scene; this fallback looks
    // on the ball itself when u is still null.
    if (!u && _Top) u = _Top->get<powerUps_>();
    if (u) {
        // Spawning is stopped before it may be started again, so a rematch with power-ups turned
        // off does not inherit the last match's spawning.
        u->fullReset();
        u->stoppowerUpSpawn();
        if (powerUps) u->startpowerUpSpawn();
    }

    // Both guards are opened here in case the previous match ended while one of them was still
    // closed.
    canGoal = canAutTrig = true;
    backButtonInFunction();  // a match brings its pause button back, whichever way it started
    if (auto* b = ballOf(_Top)) b->goalEnable = true;
    gameEndFlag = stoppedFlag = goalWidgetEnable = macBittimi = false;
    redCostimizeEnable = blueCostimizeEnable = settingsOpenFlag = false;
    multiRematchSpamFlag = true;
    if (u) u->lastHit.clear();
    // The scores must be zero before play begins, because goalRoutine works out the final goal
    // from them; the labels are then written from the same value.
    blueTeamScore = redTeamScore = 0;
    showScore(blueScoreStatusLabel, 0);
    showScore(redScoreStatusLabel, 0);
    ms::fade(scene().find("playerinfo_Blue"), 1.f, 0.05);
    ms::fade(scene().find("playerinfo_Red"), 1.f, 0.05);
    blueAttacking = true;
    redttacking = false;

    playersReset();
    startRoutine("topResetforBlue", topResetforBlue());  // blue always kicks off a match
    // Not tied to cpuMode, unlike the restart between goals; restartCpu does nothing when no CPU
    // controller is found.
    restartCpu(scene());
}

// Gives blue the kick-off, which happens after a goal by red or an out awarded to blue. Scores and
// spawning stay as they are, in contrast to newRound.
void MainScript::nextRoundforBlue() {
    clearForNextRound(*this);
    startRoutine("topResetforBlue", topResetforBlue());
}

void MainScript::nextRoundforRed() {
    clearForNextRound(*this);
    startRoutine("topResetforRed", topResetforRed());
}

void MainScript::playersReset() {
    // Forgets the last hitter along with the old positions, so the power-up controller does not
    // carry a touch from the previous round into the new one.
    if (u) u->lastHit.clear();
    startRoutine("playersResetNum", playersResetNum());
}

Routine MainScript::playersResetNum() {
    struct Place {
        const char* name;
        glm::vec3 at;
    };
    static constexpr Place order[] = {{"RedPlayer2", kRedStriker},
                                      {"RedPlayer1", kRedKeeper},
                                      {"BluePlayer2", kBlueStriker},
                                      {"BluePlayer1", kBlueKeeper}};
    // Physics values are reset for all the players found before any of them is moved, so the
    // second loop places players whose old motion has already been dealt with. A missing player is
    // skipped in either loop.
    for (const Place& p : order)
        if (Object* o = ms::named(scene(), p.name))
            if (auto* pc = o->get<PlayerController2>()) pc->resetPlayerPhysicsValues();
    for (const Place& p : order)
        if (Object* o = scene().find(p.name)) o->setPosition(p.at);
    co_await EndOfFrame{};
}

Routine MainScript::topResetforBlue() { return topReset(false); }
Routine MainScript::topResetforRed() { return topReset(true); }

Routine MainScript::topReset(bool red) {
    // The two attacking flags are kept opposite during a match; both are false only before the
    // first kick-off or in the menu.
    blueAttacking = !red;
    redttacking = red;
    sira_Red = red;
    if (auto* fx = ms::effects(scene())) fx->PlayhakemDudukKisa();
    co_await WaitForSeconds(0.1);

    // The ball is read after the wait, and the routine ends quietly without one; the flags and the
    // whistle have already taken effect by then.
    Object* ball = _Top;
    if (!ball) co_return;
    if (auto* rb = ball->get<RigidBody>()) {
        rb->setKinematic(true);
        rb->setKinematic(false);
    }
    ball->setRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    if (auto* b = ball->get<ballStart>()) {
        b->stopFade();
        b->startFade();
        b->balllastHitTagName.clear();
    }
    Object* striker = scene().find(red ? "RedPlayer2" : "BluePlayer2");
    // The ball drops one unit from the striker towards the centre: blue's striker at -3 gives -2,
    // red's at 3 gives 2. The fallback values are those same results, so a missing striker does
    // not move the kick-off spot.
    float z = striker ? striker->position().z + (red ? -1.f : 1.f) : (red ? 2.f : -2.f);
    ball->setPosition(glm::vec3(kBallDropX, kBallDropY, z));
}

// ---- Goals and outs -----------------------------------------------------------------------------

Routine MainScript::blueGoal_InFunction() { return goalRoutine(true); }
Routine MainScript::redGoal_InFunction() { return goalRoutine(false); }

// Runs a whole goal for the side that scored: celebration, a wait of 3.2 seconds, the way out,
// another 0.5 seconds, then either the next kick-off or the end of the match. The caller has
// already passed goalScript's guards; this routine does not check them again.
Routine MainScript::goalRoutine(bool blue) {
    Scene& s = scene();
    crowdControl* crowd = ms::crowd(s);
    if (crowd) (blue ? crowd->blueCrowdSpeed : crowd->redCrowdSpeed) = kGoalCrowdSpeed;
    goalWidgetEnable = true;

    // Online matches get neither the replay button nor the slowed clock, as both would act on one
    // device only.
    const bool local = store().getInt(keys::isMultiplayer_) == 0;
    if (replayMode && local && clipcastPanel) {
        clipcastPanel->setActive(true);
        ms::slide(ms::named(s, "replayButton"), 0.f, -250.f, 0.6, easeCurveIn);
    }

    int& score = blue ? blueTeamScore : redTeamScore;
    // Worked out before the score goes up and kept across the waits. With a threshold of 3, a side
    // on 2 gives 2 + 1 == 3, so this goal is the last; testing after the increment would end the
    // match one goal early.
    const bool finalGoal = score + 1 == goalThreshold;
    // A copy, so that the choice made after the celebration uses the same mode as the one made
    // before it, even if endlessMode changes meanwhile.
    const bool endless = endlessMode;
    if (auto* bfx = ms::ballEffects(s)) {
        if (!(endless && finalGoal))
            for (int i = 0; i < 5; ++i) bfx->PlayBasket();
    }
    // The final whistle belongs to normal matches only; an endless match that reaches its
    // threshold ends without it and leaves macBittimi false.
    if (!endless && finalGoal) {
        if (auto* fx = ms::effects(s)) fx->PlaymacSonu();
        macBittimi = true;
    }

    score += 1;
    showScore(blue ? blueScoreStatusLabel : redScoreStatusLabel, score);

    backButtonOutFunction();
    canClickBack = false;
    // The slowed clock is undone after the second wait below. A new way out of this routine
    // between the two must restore _timeScale as well, or the match goes on slowed.
    if (store().getInt(keys::isMultiplayer_) == 0)
        engine().clock().setTimeScale(_timeScale * kCelebrationScale);

    if (GoalPanelObj) GoalPanelObj->setActive(true);
    Object* sprite = ms::named(s, "goalSprite");
    if (sprite)
        if (auto* sp = sprite->get<Sprite>()) sp->frame = blue ? "blueGoal" : "redGoal";
    ms::fade(ms::named(s, "GoalPanel"), 1.f, 0.1);
    if (sprite) engine().tweens().scaleLocal(*sprite, glm::vec3(0.8481383f, 1.914153f, 0.7117156f), 0.2);

    co_await WaitForSeconds(3.2);

    // Looked up again because the sprite may have been destroyed during the wait, which would
    // leave the old pointer dangling.
    if ((sprite = s.find("goalSprite"))) engine().tweens().scaleLocal(*sprite, glm::vec3(0.f), 0.2);
    ms::fade(s.find("GoalPanel"), 0.f, 0.1);
    // Deactivation comes 0.3 seconds later, which leaves room for the 0.1 second fade and the 0.2
    // second shrink to finish. The 0.5 second wait below is longer still, so the panel is off
    // before the next round starts.
    startRoutine("panelDeaktif", panelDeaktif(GoalPanelObj));

    if (replayMode && store().getInt(keys::isMultiplayer_) == 0 && clipcastPanel) {
        clipcastPanel->setActive(true);
        // The button leaves by alternate sides: the first goal sends it to x = 1200, the next to
        // -1200, and so on as the flag flips.
        ms::slide(ms::named(s, "replayButton"), clipCastButtonOnRight ? 1200.f : -1200.f, -250.f,
                  blue ? 0.85 : 0.6, easeCurveOut);
        clipCastButtonOnRight = !clipCastButtonOnRight;
    }

    co_await WaitForSeconds(0.5);

    backButtonInFunction();
    engine().clock().setTimeScale(_timeScale);

    const int isMulti = store().getInt(keys::isMultiplayer_);
    if (endless && !finalGoal) {
        // Counts the scoring side's own goals, not the total: an ad is due at 7, 14, 21 and so on
        // for either side.
        if (score % 7 == 0) startRoutine("gameAndAdsinComingEndless", gameAndAdsinComingEndless());
        // The side that conceded takes the kick-off, so a blue goal leads to red's round.
        if (blue) nextRoundforRed();
        else nextRoundforBlue();
    } else if (endless) {
        startRoutine("gameAndAdsinComing", gameAndAdsinComing());
        // From here goalScript refuses further goals, and newRound is what clears the flag for
        // another match.
        gameEndFlag = true;
        if (blue) blueWins_InFunction();
        else redWins_InFunction();
    } else if (!finalGoal) {
        if (blue) nextRoundforRed();
        else nextRoundforBlue();
    } else {
        KonfetiPatlat();
        startRoutine("gameAndAdsinComing", gameAndAdsinComing());
        gameEndFlag = true;
        if (isMulti == 0) {
            const bool tournament = store().getInt(keys::isThisTournamentMatch) != 0;
            if (tournament) {
                if (blue) redWinsTournament_InFunction();
                else blueWinsTournament_InFunction();
            } else if (blue) {
                blueWins_InFunction();
            } else {
                redWins_InFunction();
            }
            if (u) u->stoppowerUpSpawn();
            // The 50 gold is for the single player's win only: blue must have scored the last goal
            // in one-player mode, outside a tournament.
            if (blue && _1player && !_2players && !tournament) startRoutine("gainGoldAnim", gainGoldAnim(50));
        } else if (isMulti == 1) {
            // The winner is passed as a number, 1 for blue and 0 for red.
            MultiEnds_InFunction(blue ? 1 : 0);
        }
    }

    goalWidgetEnable = false;
    log::line(blue ? "blue goal" : "red goal");
    // The crowd is fetched afresh after the waits, and the speed goes back to normal for the same
    // side that was changed at the start.
    if ((crowd = ms::crowd(scene()))) (blue ? crowd->blueCrowdSpeed : crowd->redCrowdSpeed) = kNormalCrowdSpeed;
}

Routine MainScript::blueAut_InFunction() { return autRoutine(true); }
Routine MainScript::redAut_InFunction() { return autRoutine(false); }

// The flag names the side that gets the kick-off, not the one that put the ball out. No score
// changes, and the clock keeps its normal speed.
Routine MainScript::autRoutine(bool blue) {
    Scene& s = scene();
    if (auto* fx = ms::effects(s)) fx->PlayhakemDudukKisa();
    backButtonOutFunction();

    if (AutPanelObj) AutPanelObj->setActive(true);
    Object* sprite = ms::named(s, "autSprite");
    if (sprite)
        if (auto* sp = sprite->get<Sprite>()) sp->frame = blue ? "blueAut" : "redAut";
    ms::fade(ms::named(s, "AutPanel"), 1.f, 0.1);
    if (sprite) engine().tweens().scaleLocal(*sprite, glm::vec3(1.f), 0.2);

    co_await WaitForSeconds(1.8);

    if ((sprite = s.find("autSprite"))) engine().tweens().scaleLocal(*sprite, glm::vec3(0.f), 0.2);
    ms::fade(s.find("AutPanel"), 0.f, 0.1);
    startRoutine("panelDeaktif", panelDeaktif(AutPanelObj));

    // With the 1.8 seconds above this makes 2.9 before the next round is set up, shorter than the
    // 3.6 seconds of the out guard.
    co_await WaitForSeconds(1.1);

    backButtonInFunction();
    if (blue) nextRoundforBlue();
    else nextRoundforRed();
}

// ---- Guards -------------------------------------------------------------------------------------

void MainScript::goalFlagChangerTrigger() { startRoutine("goalFlagChanger", goalFlagChanger()); }
void MainScript::autFlagChangerTrigger() { startRoutine("autFlagChanger", autFlagChanger()); }

void MainScript::kickFlagFuncChanger() {
    // Calls made while the flag is down are dropped, not queued, so a burst of kicks starts one
    // timer and the next is accepted after 0.75 seconds.
    if (kickFlagEnable) startRoutine("kickFlagNumChanger", kickFlagNumChanger());
}

void MainScript::kickFriendFlagFuncChanger() {
    if (kickFriendFlagEnable) startRoutine("kickFriendNumChanger", kickFriendNumChanger());
}

Routine MainScript::goalFlagChanger() {
    canGoal = false;
    // Longer than goalRoutine's 3.2 + 0.5 seconds plus the 0.1 before the ball is placed, so the
    // guard is still closed when the ball returns for the kick-off. Outs are blocked too, since
    // goalScript also asks for canGoal there.
    co_await WaitForSeconds(5.0);
    canGoal = true;
}

Routine MainScript::autFlagChanger() {
    canAutTrig = false;
    // Outlasts autRoutine's 2.9 seconds and topReset's 0.1, so the ball is back in its place
    // before another goal or out can count. If those waits grow, this one has to grow with them.
    co_await WaitForSeconds(3.6);
    canAutTrig = true;
}

Routine MainScript::kickFlagNumChanger() {
    kickFlagEnable = false;
    co_await WaitForSeconds(0.75);
    kickFlagEnable = true;
}

Routine MainScript::kickFriendNumChanger() {
    kickFriendFlagEnable = false;
    co_await WaitForSeconds(0.75);
    kickFriendFlagEnable = true;
}

// ---- Confetti, ads between matches, cameras, panels ---------------------------------------------

void MainScript::KonfetiPatlat() {
    if (!bigkonfetiObj) return;
    // A quarter turn about x that points the template's local +z axis straight up.
    glm::quat rot = glm::angleAxis(glm::radians(-90.f), glm::vec3(1.f, 0.f, 0.f));
    Object& c = scene().instantiate(*bigkonfetiObj, glm::vec3(0.f, 8.05f, 0.f), rot, "konft");
    c.setActive(true);
}

Routine MainScript::gameAndAdsinComing() {
    co_await WaitForSeconds(0.05);
    if (auto* a = ms::ads(scene())) a->showIntAd();
}

Routine MainScript::gameAndAdsinComingEndless() { return gameAndAdsinComing(); }

void MainScript::CheckCam() {
    int c = store().getInt(keys::currentCam_);
    // An index outside 0 to 2 leaves the cameras as they are and keeps the array access below
    // within bounds.
    if (c < 0 || c > 2) return;
    Object* cams[3] = {cam1_, cam2_, cam3_};
    for (int i = 0; i < 3; ++i)
        if (cams[i]) cams[i]->setActive(i == c);
    // The sound objects move to the chosen camera so that the match is heard from where it is
    // seen; without that camera they stay put.
    if (soundSources_ && cams[c]) soundSources_->setPosition(cams[c]->position());
}

void MainScript::ChangeCam() {
    int c = store().getInt(keys::currentCam_);
    if (c < 0 || c > 2) return;
    // Wraps from 2 back to 0. The new index is stored first because CheckCam reads it from the
    // store.
    store().setInt(keys::currentCam_, (c + 1) % 3);
    CheckCam();
}

Routine MainScript::panelDeaktif(ObjectRef g) {
    co_await WaitForSeconds(0.3);
    // The reference is resolved after the wait, so a panel destroyed in the meantime gives null
    // and is skipped.
    if (Object* o = g.get()) o->setActive(false);
}

void MainScript::showScore(const std::vector<Object*>& labels, int score) {
    for (Object* l : labels) ms::setText(l, std::to_string(score));
}

}  // namespace bp
