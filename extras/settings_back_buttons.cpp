// The settings panel and its five toggles, the back key over every screen, the quit countdown,
// the in-match back and pause buttons fading out and in, the leave-match question, and the match
// controller's per-frame step (replay button in the menu, goal threshold, back key).
#include "match/main_script.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "foundation/settings_keys.h"
#include "frontend/customization.h"
#include "frontend/main_menu_script.h"
#include "match/main_script_ui.h"

#include <SDL2/SDL_keycode.h>

namespace bp {

namespace {
// These buttons also fade while the match is paused (time scale 0), so they keep real time.
void backButtonsTo(MainScript& m, bool in) {
    // Touch is switched at once and not when the fade ends, so a button that is still fading out
    // no longer reacts.
    for (Object* b : m.backButtons) {
        if (!b) continue;
        ms::fade(b, in ? 1.f : 0.f, 0.2, true);
        if (auto* button = b->get<Button>()) button->touchable = in;
    }
    m.canClickBack = in;
}
}  // namespace

void MainScript::backButtonOutFunction() { backButtonsTo(*this, false); }
void MainScript::backButtonInFunction() { backButtonsTo(*this, true); }

void MainScript::areyousureexitButtonIn() {
    if (areyousureexitPanelObj) areyousureexitPanelObj->setActive(true);
    areyousureexitPanel = true;
    ms::fade(ms::named(scene(), "areyousureexit"), 1.f, 0.3, true);
}

void MainScript::areyousureexitButtonOut() {
    // The flag drops immediately, so the next back key press goes to another row of the table
    // while the panel is still fading.
    areyousureexitPanel = false;
    ms::fade(scene().find("areyousureexit"), 0.f, 0.3, true);
    // The panel is handed to a routine instead of being deactivated here, which would cut off the
    // fade just started.
    startRoutine("panelDeaktif", panelDeaktif(areyousureexitPanelObj));
}


// ---- Settings panel -----------------------------------------------------------------------------

void MainScript::settingsMenuIn() {
    if (settingsPanel) settingsPanel->setActive(true);
    // This flag is what lets the back key close the panel, through its row in backKeyRows.
    settingsOpenFlag = true;
    ms::fade(ms::named(scene(), "SettingsPanel"), 1.f, 0.1);
}

void MainScript::settingsMenuOut() {
    settingsOpenFlag = false;
    ms::fade(scene().find("SettingsPanel"), 0.f, 0.1);
    startRoutine("panelDeaktif", panelDeaktif(settingsPanel));
}

namespace {
// Dereferences the engine's store unchecked, so it must exist before any toggle or back key
// handler runs.
SettingsStore& store() { return *engine().store; }

// A toggle's check: shown at its size, hidden by fading while it grows to twice the size.
void showToggle(Scene& s, std::string_view sprite, bool on) {
    Object* o = ms::named(s, sprite);
    if (!o) return;
    engine().tweens().scaleLocal(*o, glm::vec3(on ? 1.f : 2.f), 0.1);
    tweenAlpha(*o, on ? 1.f : 0.f, 0.1);
}

void enableSource(Object* o, bool on) {
    if (o)
        if (auto* a = o->get<AudioSource>()) a->setEnabled(on);
}

// Flips an int setting between 0 and `other`; returns the new value.
int flip(std::string_view key, bool isOn(int), int whenOn, int whenOff) {
    // The result is one of the two given values whatever was stored: with a test of x != 0 and the
    // values 0 and 1, a stored 7 becomes 0.
    int v = isOn(store().getInt(key)) ? whenOn : whenOff;
    store().setInt(key, v);
    return v;
}
}  // namespace

void MainScript::musicToggleFunction() {
    // Stored 0 means the music is on, the reverse of the replay and endless settings. Going from 0
    // to 1 therefore hides the check and disables the source.
    int v = flip(keys::musicToggleStatus, [](int x) { return x == 0; }, 1, 0);
    showToggle(scene(), "musicToggleSprite", v == 0);
    enableSource(scene().find("musicSource"), v == 0);
}

void MainScript::effectToggleFunction() {
    int v = flip(keys::effectToggleStatus, [](int x) { return x == 0; }, 1, 0);
    showToggle(scene(), "effectsToggleSprite", v == 0);
    for (const char* tag : {"effectSource", "effectSourceBall"})
        for (Object* o : scene().findAllWithTag(tag)) enableSource(o, v == 0);
}

void MainScript::replaysToggleFunction() {
    // Only a stored 1 counts as on. The new replayMode also reaches the menu's replay button,
    // through update.
    int v = flip(keys::replaysToggleStatus, [](int x) { return x == 1; }, 0, 1);
    replayMode = v == 1;
    showToggle(scene(), "replaysToggleSprite", replayMode);
}

void MainScript::twoButtonsToggleFunction() {
    int v = flip(keys::twoButtonsToggleStatus, [](int x) { return x != 0; }, 0, 1);
    // The key is named for two buttons, but a stored 1 means one-button mode, so the check shows
    // the opposite: going from 1 to 0 clears oneButtonMode and shows it.
    oneButtonMode = v == 1;
    showToggle(scene(), "twoButtonsToggleSprite", !oneButtonMode);
}

void MainScript::endlessToggleFunction() {
    int v = flip(keys::endlessToggleStatus, [](int x) { return x != 0; }, 0, 1);
    // Takes effect on the goal threshold at the next update, which derives it from this flag.
    endlessMode = v == 1;
    showToggle(scene(), "endlessToggleSprite", endlessMode);
}

void MainScript::escapeButtonStatusEnable() { escapeButtonStatusEnabled = true; }
void MainScript::escapeButtonStatusDisable() { escapeButtonStatusEnabled = false; }

// Sharing a result goes nowhere in this game.
void MainScript::faceShare() {}

// ---- Match settings back control ----------------------------------------------------------------

void MainScript::backButtonforMatchStartPanel() {
    Customization* c = object()->get<Customization>();
    if (c) c->MatchSettingsPanelPanelOut();
    auto* mm = ms::mainMenu(scene());
    // The stored family decides which screen to return to: 0 and 1 lead to the one-player start, 2
    // and 3 to the two-player start, and other values open neither.
    const int family = store().getInt(keys::sira_customizePanel);
    if (mm) {
        if (family == 0 || family == 1) mm->onePlayerStart();
        else if (family == 2 || family == 3) mm->twoPlayerStart();
    }
    matchSettingsEnable = false;
}

// ---- Quitting -----------------------------------------------------------------------------------

Routine MainScript::quitFunction() {
    Scene& s = scene();
    ms::fade(ms::named(s, "quitPanel"), 1.f, 0.3);
    quitFlag = true;
    co_await WaitForSeconds(1.4);
    ms::setText(s.findAny("quittimercounter"), "2");
    co_await WaitForSeconds(2.0);
    ms::setText(s.findAny("quittimercounter"), "1");
    co_await WaitForSeconds(2.0);
    ms::setText(s.findAny("quittimercounter"), "0");
    co_await WaitForSeconds(1.0);
    quitFlag = false;
    ms::fade(s.find("quitPanel"), 0.f, 0.35);
    startRoutine("panelDeaktif", panelDeaktif(quitPanelObj));
}

void MainScript::quitBackFunction() {
    // Stopped first, so that the remaining steps of the countdown cannot change the counter or
    // clear quitFlag later on.
    stopRoutine("quitFunction");
    ms::fade(scene().find("quitPanel"), 0.f, 0.3);
    startRoutine("panelDeaktif", panelDeaktif(quitPanelObj));
    quitFlag = false;
    log::line("quit iptal edildi");
}

// ---- Back key -----------------------------------------------------------------------------------

void MainScript::update() {
    if (escapeButtonStatusEnabled && !netProblemDetectFlag) backKeyDispatch();
    // While either side is attacking the button keeps its present state; otherwise it follows
    // replayMode.
    if (!blueAttacking && !redttacking && clipcastOpenButtonMainMenu)
        clipcastOpenButtonMainMenu->setActive(replayMode);
    // Rewritten every frame, so a value set elsewhere does not last; change the threshold here.
    goalThreshold = endlessMode ? 500 : 3;
}

void MainScript::backKeyDispatch() { backKeyAction(Input::backPressed(), Input::keyDown(SDLK_y)); }

// The back key's priority list: the first row whose condition holds takes the press, so the order
// of the rows is behaviour. kLineupRow is a position in this list and must be adjusted when a row
// is added or removed ahead of it. The last row always holds, so a row placed after it would never
// be reached.
const std::vector<MainScript::BackRow>& MainScript::backKeyRows() {
    using M = MainScript;
    // Wraps a menu method as a row action that does nothing when the scene has no menu script.
    auto onMenu = [](void (MainMenuScript::*op)()) {
        return [op](M& m) {
            if (auto* mm = ms::mainMenu(m.scene())) (mm->*op)();
        };
    };
    // Leaves these rows out during a one-player match: if inFixtureOpenFlag is still set then, the
    // press passes on to the pause row instead of closing a menu screen.
    auto notOnePlayer = [](bool M::*flag) { return [flag](const M& m) { return m.*flag && !m._1player; }; };
    auto is = [](bool M::*flag) { return [flag](const M& m) { return m.*flag; }; };
    auto run = [](void (M::*op)()) { return [op](M& m) { (m.*op)(); }; };
    // Built once and shared by every instance, which is why the lambdas receive the MainScript as
    // an argument and do not capture this.
    static const std::vector<BackRow> rows = {
        {is(&M::firstRegistertoMultiplayer), run(&M::firstRegisterClose), "firstRegisterClose"},
        {is(&M::areYouSureWatchAds), run(&M::areYouSureWatchVideoClose), "inGoldPanelClose"},
        {is(&M::inClickGoldOpenFlag), run(&M::inGoldPanelClose), "inGoldPanelClose"},
        {is(&M::insufficientGoldFormOpenFlag), run(&M::insuffGold_formClose), "insuffGold_formClose"},
        {is(&M::insufficientGoldOpenFlag), run(&M::insuffGoldClose), "insuffGoldClose"},
        {[](const M& m) { return m.dailyRewardOpenFlag && m.dailyRewardcanClosable; },
         onMenu(&MainMenuScript::closeDailyFull), "dailyRewardOpenFlag"},
        {is(&M::youcantrestartFlag), run(&M::youCantRestartClose), "youCantRestartClose"},
        {is(&M::tournamentSureQuitFlag), run(&M::tournamentSureQuitClose), "tournamentSureQuitClose"},
        {notOnePlayer(&M::inNeedCompleteAmateur), run(&M::amateurNeedClose), "amateurNeedClose"},
        {notOnePlayer(&M::inNeedCompleteSenior), run(&M::seniorNeedClose), "seniorNeedClose"},
        {notOnePlayer(&M::inFixtureOpenFlag),
         [](M& m) {
             // Closing the fixture goes back one screen, to the tournament mode, and not to the
             // main menu.
             m.FixturClose();
             if (auto* mm = ms::mainMenu(m.scene())) mm->playerTournamentMode();
         },
         "FixturClose"},
        {notOnePlayer(&M::inSelectCountryOpenFlag), run(&M::chooseCountryClose), "chooseCountryClose"},
        {notOnePlayer(&M::tournamentOpenFlag), onMenu(&MainMenuScript::closeTournamentModeScreen),
         "tournamentOpenFlag"},
        {is(&M::redCostimizeEnable),
         [](M& m) {
             if (auto* c = m.object()->get<Customization>()) c->closeCustomize();
         },
         ""},
        {is(&M::matchSettingsEnable),
         [](M& m) {
             if (auto* c = m.object()->get<Customization>()) c->MatchSettingsPanelPanelOut();
             const int family = store().getInt(keys::sira_customizePanel);
             if (auto* mm = ms::mainMenu(m.scene())) {
                 if (family == 0 || family == 1) mm->onePlayerStart();
                 else if (family == 2 || family == 3) mm->twoPlayerStart();
             }
         },
         ""},
        {is(&M::settingsOpenFlag), run(&M::settingsMenuOut), ""},
        {is(&M::leaderBoardFullFlag), run(&M::leaderBoardFullMenuOut), ""},
        {is(&M::multiRematchRequestFlag), run(&M::RematchRequestMenuOut), ""},
        {is(&M::multiplayerOpenFlag), run(&M::MuliplayerMenuOut), ""},
        {is(&M::connectionErrorOpenFlag), run(&M::connectionErrorFirstOut), ""},
        {is(&M::firstconnectionErrorOpenFlag), run(&M::firstconnectionErrorFirstOut), ""},
        {is(&M::serverErrorOccurred), run(&M::serverErrorOccurredFirstOut), ""},
        {is(&M::joinRoomFlag), run(&M::openRoomsButtonOut), ""},
        {is(&M::areyousureexitPanel), run(&M::areyousureexitButtonOut), ""},
        {is(&M::inBigLeaderBoardFlag), run(&M::openBigLeaderBoardButtonOut), ""},
        {[](const M& m) { return m._1player || m._2players; }, [](M& m) { m.pauseOrResume(); }, ""},
        {[](const M& m) { return m._penaltymode || m._cpuvscpumode; }, [](M& m) { m.pauseOrResume(); }, ""},
        {[](const M&) { return true; }, [](M& m) { m.quitCountdownOrQuit(); }, ""},
    };
    return rows;
}

void MainScript::backKeyAction(bool back, bool yKey) {
    const auto& rows = backKeyRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        // The row is chosen before the keys are looked at, so Y works only when no earlier row
        // holds.
        if (!rows[i].holds(*this)) continue;
        // The line-up also takes Y as "ready": commit the browsed kits and close.
        if (i == kLineupRow && yKey && !back) {
            if (auto* c = object()->get<Customization>()) c->successcloseCustomize();
            return;
        }
        // Without a back press the search still ends here, so lower rows never act behind the
        // screen on top.
        if (!back) return;
        if (!rows[i].log.empty()) log::line(rows[i].log);
        rows[i].act(*this);
        return;
    }
}

void MainScript::pauseOrResume() {
    // The press is used up but ignored once the match has ended or while goalWidgetEnable is set.
    if (gameEndFlag || goalWidgetEnable) return;
    if (!stoppedFlag) stopFunction();
    else contiuneFunction();
}

void MainScript::quitCountdownOrQuit() {
    // The first press opens the question, and a second one during the countdown quits. With no
    // countdown running and escCanClickable off, the press does nothing.
    if (!quitFlag && escCanClickable) {
        if (quitPanelObj) quitPanelObj->setActive(true);
        // Set before the routine starts, because the first number the routine writes itself is
        // "2".
        ms::setText(scene().findAny("quittimercounter"), "3");
        startRoutine("quitFunction", quitFunction());
    } else if (quitFlag) {
        log::line("App quit");
        engine().quit();
    }
}

}  // namespace bp
