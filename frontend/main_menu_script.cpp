// The road from a main-menu mode button to a running match: line-up, match settings, then the
// mode's kick panel, flags and kick-off. Also the cup screen's entrance, the daily reward's claim,
// the kick-off hint arrows and the coin spin.
#include "frontend/main_menu_script.h"

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/platform/kill_point.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "extras/fps_display.h"
#include "foundation/settings_keys.h"
#include "frontend/customization.h"
#include "match/fresh_match.h"
#include "match/main_script.h"
#include "match/main_script_ui.h"
#include "match/player_button_controls.h"
#include "monetisation/ads_manager.h"
#include "online/api_class.h"

#include <string>

namespace bp {

namespace {

SettingsStore& store() { return *engine().store; }

// Looks the component up on each call and gives null when the object or the component is missing,
// so callers must test the result.
Customization* customization(Scene& s) {
    Object* o = ms::named(s, "MainObj");
    return o ? o->get<Customization>() : nullptr;
}

void show(Object* o, bool on) {
    if (o) o->setActive(on);
}

// The line-up opens on what each role wears now: browsing starts from the committed kits.
void browseFromCommitted() {
    // Overwrites the browsed keys, so a choice left over from earlier browsing is forgotten. Both
    // callers do this before openCustomize.
    SettingsStore& st = store();
    st.setInt(keys::sira_bluepivot2, st.getInt(keys::sira_bluepivot));
    st.setInt(keys::sira_blueguard2, st.getInt(keys::sira_blueguard));
    st.setInt(keys::sira_redpivot2, st.getInt(keys::sira_redpivot));
    st.setInt(keys::sira_redguard2, st.getInt(keys::sira_redguard));
}

// Some launch steps run only while the main camera's display component is switched on.
bool cameraDisplayOn(Scene& s) {
    // A missing camera or component counts as off. onePlayergo then skips its whole launch, while
    // the two-player and CPU launches skip only the closing of the line-up.
    Object* cam = s.find("Main Camera");
    auto* f = cam ? cam->get<FPSDisplay>() : nullptr;
    return f && f->enabled();
}

void fadeLinear(Object* o, float to, double seconds) {
    if (!o) return;
    TweenOptions opt;
    opt.ease = Ease::Linear;
    // Starts from the alpha the object has now, so a fade begun halfway through another does not
    // jump: at 0.4, a fade to 1 runs from 0.4.
    engine().tweens().start(*o, "alpha", glm::vec4(getAlpha(*o)), glm::vec4(to), seconds,
                            [](Object& x, const glm::vec4& v) { setAlpha(x, v.x); }, std::move(opt));
}

// The canvas takes taps only while it is meant to be used; its claim button keeps its own state.
void canvasTouchable(Object* canvas, bool on) {
    if (!canvas) return;
    std::vector<Object*> all;
    Scene::forEachIn(canvas, all);
    for (Object* o : all)
        if (auto* b = o->get<Button>()) {
            if (o->name() == "dailyClaimButton") continue;
            // Set apart from the fade because fadeLinear changes only alpha and leaves the object
            // and its buttons active.
            b->touchable = on;
        }
}

// Lets go of both sides' kicks whatever the mode. The launch methods call it as their last step.
void releaseKicks(Scene& s) {
    if (auto* b = ms::buttons(s)) {
        b->twoplayersRed_onebuttonmodeKickRelease();
        b->twoplayersBlue_onebuttonmodeKickRelease();
    }
}

void fadeMenuOut(Scene& s) {
    if (auto* a = ms::ads(s)) a->requestIntAd();
    ms::fade(ms::named(s, "MainMenuButtonsPanel"), 0.f, 0.1);
}

// A tournament match, and every online match, is played to three goals.
void endlessOff(MainScript& m) {
    // The call below is a toggle, so without this test it would switch endless mode on when it was
    // already off.
    if (!m.endlessMode) return;
    // The settings panel is active while the toggle runs and is hidden again straight after.
    show(m.settingsPanel, true);
    m.endlessToggleFunction();
    show(m.settingsPanel, false);
}

}  // namespace

void MainMenuScript::created() {
    // m stays null when the scene has no such object or component, which is why the methods here
    // test it before use.
    if (Object* o = scene().findAny("MainObj")) m = o->get<MainScript>();
    startRoutine("goldSpriteTurner", goldSpriteTurner());
}

void MainMenuScript::start() {
    // A settings file that was set aside is told once, in the game as on the terminal.
    if (!engine().playerNotice.empty()) {
        notice(engine().playerNotice, 8.0);
        // Cleared only after the call, because notice takes the text by reference. Emptying it
        // keeps a later start from telling it again.
        engine().playerNotice.clear();
    }
}

// The gold bar stays on screen in the menus and over the winner panel, not over a match.
void MainMenuScript::update() {
    if (!m) return;
    Object* hud = scene().findAny("GoldHud");
    if (!hud) return;  // a scene without the menus
    const bool playing = m->_1player || m->_2players || m->_cpuvscpumode || m->_penaltymode;
    // The line-up shows the balance on its own card.
    const bool lineup = m->redCostimizeEnable || m->blueCostimizeEnable;
    // The bar is hidden by alpha and stays active. During play it shows 0, after the end of the
    // game 1, and with a line-up or outfit panel open 0 in either case.
    setAlpha(*hud, (!playing || m->gameEndFlag) && !lineup ? 1.f : 0.f);
    // The scores and the camera button belong to a match, not to the menus.
    if (Object* match = scene().findAny("InGameHUD")) setAlpha(*match, playing ? 1.f : 0.f);
}

// ---- Screens still to come ----------------------------------------------------------------------

void MainMenuScript::onlineNotOpenYet() { notice("ONLINE PLAY IS NOT OPEN YET"); }
void MainMenuScript::worldCupNotOpenYet() { notice("THE WORLD CUP LEAGUE IS NOT OPEN YET"); }
void MainMenuScript::videosNotAvailableYet() { notice("NO VIDEOS TO WATCH YET"); }
void MainMenuScript::replaysNotAvailableYet() { notice("GOAL REPLAYS ARE NOT AVAILABLE YET"); }

// Shows one message at a time: a new one replaces the text and starts its own waiting time.
// Without the label nothing is shown or logged.
void MainMenuScript::notice(const std::string& text, double seconds) {
    Object* l = scene().findAny("menuNoticeLabel");
    if (!l) return;
    log::line("notice: " + text);
    ms::setText(l, text);
    // A fade still running from an earlier notice would otherwise go on pulling the new text's
    // alpha down.
    engine().tweens().cancel(*l, "alpha");
    setAlpha(*l, 1.f);
    // The earlier wait must go too. If it had one second left, it would fade the new notice after
    // one second instead of after its own time.
    stopRoutine("noticeFade");
    startRoutine("noticeFade", noticeFade(seconds));
}

// Real time: a notice may come up over a paused match.
Routine MainMenuScript::noticeFade(double seconds) {
    co_await WaitForSecondsRealtime(seconds);
    // The label is looked up again because it may have gone during the wait.
    if (Object* l = scene().findAny("menuNoticeLabel")) tweenAlpha(*l, 0.f, 0.3, true);
}

// ---- Opening the line-up ------------------------------------------------------------------------

void MainMenuScript::onePlayerStart() {
    if (m) m->requestVideoAdsFunc();
    Customization* c = customization(scene());
    // showReadyControl reads this later to choose the start button, so it is set before the
    // line-up opens.
    if (c) c->currentStartStatus = "1";
    // 0 marks a one-player line-up and 2 one for both sides. StartAfterMatchSettings and
    // launchFromMenu read it back to choose the launch.
    store().setInt(keys::sira_customizePanel, 0);
    browseFromCommitted();
    show(blueCustPanel, true);
    ms::fade(blueCustPanel, 1.f, 0.1);
    if (c) c->openCustomize();
    show(_1playerStartButton, true);
    show(_2playersStartButton, false);
}

void MainMenuScript::twoPlayerStart() {
    if (m) m->requestVideoAdsFunc();
    openBothSidesLineup();
}

void MainMenuScript::cpuvscpuPlayerStart() {
    openBothSidesLineup();
    if (m) {
        // The mode is marked as soon as the line-up opens. CPU against CPU stores the same panel
        // value, 2, as two players, so this flag is what tells them apart at launch.
        m->_2players = m->_1player = m->_penaltymode = false;
        m->_cpuvscpumode = true;
    }
}

// Two players and CPU against CPU dress all four roles, starting from what each wears now.
void MainMenuScript::openBothSidesLineup() {
    Customization* c = customization(scene());
    if (c) {
        SettingsStore& st = store();
        // The fields are filled from the store before the four Start calls, because those dress
        // the figures from the fields.
        c->sira_bluepivot = st.getInt(keys::sira_bluepivot);
        c->sira_blueguard = st.getInt(keys::sira_blueguard);
        c->sira_redpivot = st.getInt(keys::sira_redpivot);
        c->sira_redguard = st.getInt(keys::sira_redguard);
        c->bluepivotStart();
        c->blueguardStart();
        c->redpivotStart();
        c->redguardStart();
        c->currentStartStatus = "2";
    }
    store().setInt(keys::sira_customizePanel, 2);
    browseFromCommitted();
    show(blueCustPanel, true);
    ms::fade(blueCustPanel, 1.f, 0.1);
    if (c) c->openCustomize();
    // Set after openCustomize, so these two lines have the last word on which start button shows.
    show(_1playerStartButton, false);
    show(_2playersStartButton, true);
}

// ---- Ready and start ----------------------------------------------------------------------------

void MainMenuScript::readyToGoMatchSettingsScreen() {
    if (!readyToGoButtonSpamFlag) return;
    // The screens change only for a local match. The pause between taps starts either way.
    if (store().getInt(keys::isMultiplayer_) == 0)
        if (Customization* c = customization(scene())) {
            c->successcloseCustomize();
            c->MatchSettingsPanelPanelIn();
        }
    startRoutine("readyToGoMatchSettingsScreenSpamFlagNum", readyToGoMatchSettingsScreenSpamFlagNum());
}

Routine MainMenuScript::readyToGoMatchSettingsScreenSpamFlagNum() {
    readyToGoButtonSpamFlag = false;
    co_await WaitForSeconds(1.5);
    readyToGoButtonSpamFlag = true;
}

void MainMenuScript::StartAfterMatchSettings() {
    // Taps are ignored during the pause after an earlier start, and whenever the match settings
    // are not open.
    if (!startMatchButtonSpamFlag || !m || !m->matchSettingsEnable) return;
    const int family = store().getInt(keys::sira_customizePanel);
    // 0 and 1 mean one player, 2 and 3 both sides. Any other value is neither, and then
    // launchFromMenu starts no match.
    const bool single = family == 0 || family == 1;
    const bool two = family == 2 || family == 3;
    // The match is played in the scene built afresh for it, which launches it as below: a replay
    // of it then needs nothing of what the menus did before.
    const bool local = store().getInt(keys::isMultiplayer_) == 0;
    // The tests run left to right, so a fresh match is asked for only when the match is local and
    // the panel value is known. Example: a local match with value 2 asks for "cpu" if that flag is
    // set, else for "two". If the request is turned down, the match is launched from the menu
    // scene instead.
    if (!local || (!single && !two) ||
        !requestFreshMatch(engine(), single ? "single" : m->_cpuvscpumode ? "cpu" : "two"))
        launchFromMenu();
    startRoutine("StartAfterMatchSettingsSpamFlagNum", StartAfterMatchSettingsSpamFlagNum());
}

void MainMenuScript::launchFromMenu() {
    if (!m) return;
    // The match settings are put in place before either launch method starts a round.
    m->matchSettingsInitialize();
    Scene& s = scene();
    const int family = store().getInt(keys::sira_customizePanel);
    const bool single = family == 0 || family == 1;
    const bool two = family == 2 || family == 3;
    if (single) onePlayergo();
    else if (two) twoPlayersgo();

    // Names and hint arrows are set here for local matches only, after the launch above.
    if (store().getInt(keys::isMultiplayer_) == 0 && (single || two)) {
        Object* red = ms::named(s, "playerinfo_Red");
        Object* blue = ms::named(s, "playerinfo_Blue");
        // Tested first because CPU against CPU also has a both-sides panel value and would
        // otherwise get the blank names of two players.
        if (m->_cpuvscpumode) {
            ms::setText(red, "CPU");
            ms::setText(blue, "CPU");
        } else if (single) {
            ms::setText(red, "CPU");
            std::string nick = store().getString(keys::myUserNickName);
            // The player is on the blue side: an empty nickname shows as "YOU", and team 1 below
            // lights arrows 2 and 3.
            ms::setText(blue, nick.empty() ? "YOU" : nick);
            arrowActivatorTrig(1);
        } else {
            ms::setText(red, "");
            ms::setText(blue, "");
            arrowActivatorTrig(2);
        }
    }
}

Routine MainMenuScript::StartAfterMatchSettingsSpamFlagNum() {
    startMatchButtonSpamFlag = false;
    co_await WaitForSeconds(1.5);
    startMatchButtonSpamFlag = true;
}

// ---- Match start --------------------------------------------------------------------------------

void MainMenuScript::onePlayergo() {
    Scene& s = scene();
    Customization* c = customization(s);
    // The settings panel closes even when the camera test below stops the launch.
    if (c) c->MatchSettingsPanelPanelOut();
    if (m && cameraDisplayOn(s)) {
        SettingsStore& st = store();
        if (st.getInt(keys::isMultiplayer_) == 0) {
            if (st.getInt(keys::isThisTournamentMatch) == 1) endlessOff(*m);
            if (c) c->successcloseCustomize();
            fadeMenuOut(s);
            if (m->oneButtonMode) m->oneplayer_onebuttonIn();
            else m->oneplayer_twobuttonsIn();
            // The mode flags are in place before newRound is called, so the round begins with the
            // chosen mode already set.
            m->_1player = true;
            m->_2players = m->_penaltymode = false;
            m->newRound();
            m->cpuMode = true;
            // The status is written only when exactly one of the two matches is ready: 1 and 0
            // give 1, 0 and 1 give 2. With both or neither ready, the stored status stays as it
            // was.
            const int r1 = st.getInt(keys::turnuvaReadymatch1Start), r2 = st.getInt(keys::turnuvaReadymatch2Start);
            if (r1 == 1 && r2 == 0) st.setInt(keys::tournamentMatchStatus, 1);
            else if (r2 == 1 && r1 == 0) st.setInt(keys::tournamentMatchStatus, 2);
            if (st.getInt(keys::isThisTournamentMatch) != 0) {
                log::line("blueRandomCust Tournament");
                if (c) c->randomCustFormsTournament();
            } else {
                log::line("blueRandomCust");
                if (c) c->randomCustFormsNormal();
            }
        } else if (st.getInt(keys::isMultiplayer_) == 1) {
            if (Object* root = ms::named(s, "Online Root"))
                if (auto* api = root->get<ApiClass_>()) api->startnetworkControl();
            endlessOff(*m);
            // Side 0 opens the red controls and side 1 the blue ones. Any other value clears
            // started, so no mode flag is set and no round begins.
            const int side = st.getInt(keys::currentSide);
            bool started = true;
            if (side == 0) {
                if (c) c->successcloseCustomize();
                fadeMenuOut(s);
                if (m->oneButtonMode) m->multiplayer_red_onebuttonIn();
                else m->multiplayer_red_twobuttonsIn();
            } else if (side == 1) {
                fadeMenuOut(s);
                if (m->oneButtonMode) m->multiplayer_blue_onebuttonIn();
                else m->multiplayer_blue_twobuttonsIn();
            } else {
                started = false;
            }
            if (started) {
                m->_1player = true;
                m->_2players = m->_penaltymode = false;
                m->newRound();
                m->cpuMode = true;
            }
        }
    }
    // Reached on every path through the method, even when no match was launched.
    releaseKicks(s);
}

void MainMenuScript::twoPlayersgo() {
    Scene& s = scene();
    Customization* c = customization(s);
    if (c) c->MatchSettingsPanelPanelOut();
    if (m && m->_cpuvscpumode) {
        // cpuvscpuPlayersgo does its own menu fade, flags, round and kick release. The return
        // keeps the two-player flags from being set on top of it.
        cpuvscpuPlayersgo();
        return;
    }
    // The camera test covers only the closing of the line-up here; the match itself starts
    // regardless, unlike in onePlayergo.
    if (c && cameraDisplayOn(s)) c->successcloseCustomize();
    fadeMenuOut(s);
    if (m) {
        if (m->oneButtonMode) m->twoplayers_onebuttonIn();
        else m->twoplayers_twobuttonsIn();
        m->_2players = true;
        m->_1player = m->_penaltymode = false;
        m->newRound();
    }
    releaseKicks(s);
}

void MainMenuScript::cpuvscpuPlayersgo() {
    Scene& s = scene();
    if (m) m->requestVideoAdsFunc();
    Customization* c = customization(s);
    if (c && cameraDisplayOn(s)) c->successcloseCustomize();
    fadeMenuOut(s);
    if (m) {
        m->cpuvscpuIn();
        m->_2players = m->_1player = m->_penaltymode = false;
        // Leaves the CPU mode as the only one of the four mode flags that is set, and turns
        // cpuMode on before the round begins.
        m->_cpuvscpumode = m->cpuMode = true;
        m->newRound();
    }
    releaseKicks(s);
}

void MainMenuScript::penaltyMode() {
    // Fades the panel directly rather than through fadeMenuOut, so no ad is requested on this
    // path.
    ms::fade(ms::named(scene(), "MainMenuButtonsPanel"), 0.f, 0.1);
    if (!m) return;
    m->penaltyMode_oneButtonIn();
    m->_penaltymode = true;
    m->_1player = m->_2players = false;
}

void MainMenuScript::turnToMainMenu() {
    ms::fade(ms::named(scene(), "MainMenuButtonsPanel"), 1.f, 0.1);
    if (!m) return;
    // With _1player and _2players cleared, goldSpriteTurner also goes back to spinning the coins.
    m->_1player = m->_2players = m->_penaltymode = false;
}

// ---- Cup screen ---------------------------------------------------------------------------------

void MainMenuScript::playerTournamentMode() {
    show(tournamentPanel, true);
    ms::fade(ms::named(scene(), "chooseTournamentPanel"), 1.f, 0.1);
    if (!m) return;
    m->tournamentOpenFlag = true;
    Object* cups[3] = {m->cup1, m->cup2, m->cup3};
    // Written on a 0 to 255 scale and divided by 255 when used, so 206 becomes about 0.81.
    const glm::vec4 tints[3] = {{206.f, 206.f, 206.f, 255.f}, {229.f, 44.f, 44.f, 255.f}, {255.f, 206.f, 0.f, 255.f}};
    auto setCup = [&](int i, bool touchable, float alpha) {
        Object* cup = cups[i];
        if (!cup) return;
        if (auto* b = cup->get<Button>()) b->touchable = touchable;
        std::vector<Object*> all;
        Scene::forEachIn(cup, all);
        for (Object* o : all)
            if (auto* sp = o->get<Sprite>()) {
                sp->tint = tints[i] / 255.f;
                sp->alpha = alpha;
            }
    };
    // With no tournament running, all three cups can be chosen. With one running, only its cup
    // stays open: for a stored 2, the second cup is bright and takes taps while the first and
    // third drop to 0.3. A stored cup outside 1 to 3 leaves them unchanged.
    const int running = store().getInt(keys::is_in_tournament);
    const int which = store().getInt(keys::whichTournament);
    for (int i = 0; i < 3; ++i) {
        if (running == 0) setCup(i, true, 1.f);
        else if (which >= 1 && which <= 3) setCup(i, which == i + 1, which == i + 1 ? 1.f : 0.3f);
    }
}

void MainMenuScript::closeTournamentModeScreen() {
    // The panel is switched off after 0.1 seconds, the length of the fade below, so it does not
    // vanish before the fade has had its time.
    startRoutine("panelDeaktif", panelDeaktif(tournamentPanel));
    ms::fade(ms::named(scene(), "chooseTournamentPanel"), 0.f, 0.1);
    if (m) m->tournamentOpenFlag = false;
}

Routine MainMenuScript::panelDeaktif(ObjectRef g) {
    co_await WaitForSeconds(0.1);
    // The reference is resolved only after the wait, because the panel may have been destroyed in
    // the meantime.
    if (Object* o = g.get()) o->setActive(false);
}

// ---- Kick-off hint arrows -----------------------------------------------------------------------

void MainMenuScript::arrowActivatorTrig(int team) {
    // An earlier run would otherwise reach its delayed hide and take the new arrows away too soon.
    stopRoutine("arrowActivator");
    if (m)
        for (int i : {2, 3, 0, 1})
            if (i < int(m->arrowIcons.size())) show(m->arrowIcons[i], false);
    startRoutine("arrowActivator", arrowActivator(team));
}

// Team 2 shows all four arrows, team 1 shows 2 and 3, and team 0 shows 0 and 1. The helper tests m
// and the list length on each call, since the last call comes after a wait.
Routine MainMenuScript::arrowActivator(int team) {
    auto arrows = [this](std::initializer_list<int> which, bool on) {
        if (!m) return;
        for (int i : which)
            if (i < int(m->arrowIcons.size())) show(m->arrowIcons[i], on);
    };
    if (team == 2) arrows({2, 3, 0, 1}, true);
    else if (team == 1) {
        arrows({2, 3}, true);
        arrows({0, 1}, false);
    } else if (team == 0) {
        arrows({0, 1}, true);
        arrows({2, 3}, false);
    }
    co_await WaitForSeconds(5.25);
    arrows({0, 1, 2, 3}, false);
}

void MainMenuScript::arrowActivatorStop() {
    // Stopping the routine also cancels its delayed hide, so the arrows must be hidden here.
    stopRoutine("arrowActivator");
    if (m)
        for (Object* a : m->arrowIcons) show(a, false);
}

// ---- Daily reward -------------------------------------------------------------------------------

void MainMenuScript::dailyAc() {
    fadeLinear(Canvas, 1.f, 0.25);
    // Taps are accepted at once, without waiting for the fade in. closeDailyFull likewise refuses
    // them from the start of its fade out.
    canvasTouchable(Canvas, true);
}

void MainMenuScript::closeDailyFull() {
    fadeLinear(Canvas, 0.f, 0.35);
    canvasTouchable(Canvas, false);
    if (m) m->dailyRewPanelClose();
}

Routine MainMenuScript::claimclaim(int GoldAmounth) {
    // Closing is blocked for the whole sequence, about 1.75 seconds of waits (0.25 + 1.25 + 0.25),
    // and allowed again on the last line.
    if (m) m->dailyRewardcanClosable = false;
    fadeLinear(Canvas, 0.f, 0.25);
    // The bracketed codes are label markup around the amount: 50 gives "YOU GOT [FFff00]50
    // [-]COINS!!!".
    const std::string text = "YOU GOT [FFff00]" + std::to_string(GoldAmounth) + " [-]COINS!!!";
    ms::setText(dailyrewLabelAmounthtext1, text);
    ms::setText(dailyrewLabelAmounthtext2, text);
    // As long as the fade out above, so the canvas has cleared before the gold animation starts.
    co_await WaitForSeconds(0.25);
    killPoint("daily-claimed");  // claimed, not yet in the wallet
    // Runs as a routine of m and is not awaited. The canvas comes back after the fixed wait below,
    // whether or not the animation has ended.
    if (m) m->startRoutine("gainGoldAnimDailyRew", m->gainGoldAnimDailyRew(GoldAmounth));
    co_await WaitForSeconds(1.25);
    fadeLinear(Canvas, 1.f, 0.25);
    co_await WaitForSeconds(0.25);
    if (m) m->dailyRewardcanClosable = true;
}

// ---- Coin spin ----------------------------------------------------------------------------------

std::vector<Object*> MainMenuScript::coins() const {
    // Entries may be null when a coin is not set, so the caller tests each one.
    return {goldSpriteObj, goldSpriteObj2, goldSpriteObj3, goldSpriteObj4, goldSpriteObj5, goldSpriteObj6,
            goldSpriteObj7};
}

Routine MainMenuScript::goldSpriteTurner() {
    // Puts a wait in front of the restart below. Without it, the routine would start itself again
    // and again within one frame during a one- or two-player match.
    co_await EndOfFrame{};
    if (m && (m->_1player || m->_2players)) {
        startRoutine("goldSpriteTurner", goldSpriteTurner());
        co_return;
    }
    // One turn is eight frames, gold1 to gold8, at 0.1 seconds each, about 0.8 seconds. The match
    // flags are read only between turns, so a turn under way when a match starts is finished
    // first.
    for (int f = 1; f <= 8; ++f) {
        const std::string frame = "gold" + std::to_string(f);
        for (Object* c : coins())
            if (c)
                if (auto* sp = c->get<Sprite>()) sp->frame = frame;
        co_await WaitForSeconds(0.1);
    }
    startRoutine("goldSpriteTurner", goldSpriteTurner());
}

}  // namespace bp
