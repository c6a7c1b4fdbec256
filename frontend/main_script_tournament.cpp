// The tournament on the match controller: paying to enter a level, the country chooser and the
// opponents drawn, the results the match hands over, the reward claims and the end of a
// tournament, its panels and the in-progress markers. The fixture screen with its bracket is in
// tournament_fixture.cpp.
//
// Gold and the tournament's own keys always change in one frame together, and the store commits
// a frame's writes all at once: a crash leaves a fee paid with its entry, or neither, and a reward
// paid with its tournament closed, or neither.
#include "match/main_script.h"

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/platform/kill_point.h"
#include "engine/random/random.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "extras/effect_controller.h"
#include "foundation/settings_keys.h"
#include "frontend/main_menu_script.h"
#include "frontend/tournament_levels.h"
#include "frontend/tournament_panels.h"
#include "match/main_script_ui.h"
#include "monetisation/ads_manager.h"

#include <algorithm>
#include <charconv>

namespace bp {

namespace {

SettingsStore& store() { return *engine().store; }

Routine panelOff(ObjectRef panel, bool realTime) {
    if (realTime) co_await WaitForSecondsRealtime(0.3);
    else co_await WaitForSeconds(0.3);
    if (Object* o = panel.get()) o->setActive(false);
}

std::string offRoutine(const Object* panel) { return "panelDeaktif:" + (panel ? panel->name() : std::string()); }

}  // namespace

// ---- Shared helpers -------------------------------------------------------------------------------

namespace tournament {

void openPanel(MainScript& m, Object* panel, bool& flag, bool realTime) {
    flag = true;
    if (!panel) return;
    m.stopRoutine(offRoutine(panel));
    panel->setActive(true);
    ms::fade(panel, 1.f, 0.3, realTime);
}

void closePanel(MainScript& m, Object* panel, bool& flag, bool realTime) {
    flag = false;
    if (!panel) return;
    ms::fade(panel, 0.f, 0.3, realTime);
    m.startRoutine(offRoutine(panel), panelOff(panel, realTime));
}

void show(Object* o, bool on) {
    if (o) o->setActive(on);
}

void setText(Object* o, const std::string& text) {
    if (!o) return;
    if (auto* l = o->get<Label>()) l->text = text;
}

std::string textOf(const Object* o) {
    const Label* l = o ? o->get<Label>() : nullptr;
    return l ? l->text : std::string();
}

int amountOn(const Object* label) {
    const std::string t = textOf(label);
    int v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return ec == std::errc() && v > 0 ? v : 0;
}

void clearTournamentKeys() {
    SettingsStore& st = store();
    for (auto key : {keys::is_in_tournament, keys::isThisTournamentMatch, keys::turnuvaReadymatch1Start,
                     keys::turnuvaReadymatch2Start, keys::tournamentMatchStatus, keys::whichTournament,
                     keys::sagAltKazanan, keys::CountrySelected, keys::currentCountry_id, keys::oppCountry_id1,
                     keys::oppCountry_id2, keys::oppCountry_id3, keys::tournament_firstMatch_Status,
                     keys::tournament_secondMatch_Status})
        st.setInt(key, 0);
    st.setString(keys::currentCountry, "");
}

}  // namespace tournament

using tournament::show;

// ---- Entering a level -----------------------------------------------------------------------------

namespace {

void enterLevel(MainScript& m, int n) {
    SettingsStore& st = store();
    MainMenuScript* mm = ms::mainMenu(m.scene());
    if (n == 2 && st.getInt(keys::tournament_1completed_1time) != 1) {
        log::line("amateur tamamla");
        m.amateurNeedOpen();
        return;
    }
    if (n == 3 && st.getInt(keys::tournament_2completed_1time) != 1) {
        log::line("senior tamamla");
        m.seniorNeedOpen();
        return;
    }
    if (st.getInt(keys::is_in_tournament) == 0) {
        const int fee = tournament::level(n)->fee;
        const int gold = st.getInt(keys::currentGold_);
        if (gold < fee) {
            m.insuffGoldOpen();
            return;
        }
        if (auto* fx = ms::effects(m.scene())) fx->coin_spending();
        m.chooseCountryOpen();
        if (mm) mm->closeTournamentModeScreen();
        // The fee and the entry it buys are written in the same frame.
        st.setInt(keys::currentGold_, gold - fee);
        m.refreshGoldLabels();
        st.setInt(keys::is_in_tournament, 1);
        st.setInt(keys::whichTournament, n);
        killPoint("tournament-fee-paid");
        m.tournamentCheck();
        return;
    }
    if (mm) mm->closeTournamentModeScreen();
    if (st.getInt(keys::CountrySelected) == 1) {
        log::line("sonradan girdin fikstur acildi");
        m.FixturStarting();
    } else {
        m.chooseCountryOpen();
    }
}

}  // namespace

void MainScript::tournament_1() { enterLevel(*this, 1); }
void MainScript::tournament_2() { enterLevel(*this, 2); }
void MainScript::tournament_3() { enterLevel(*this, 3); }

// ---- Country chooser ------------------------------------------------------------------------------

void MainScript::chooseCountryOpen() { tournament::openPanel(*this, countrypickPanel, inSelectCountryOpenFlag); }
void MainScript::chooseCountryClose() { tournament::closePanel(*this, countrypickPanel, inSelectCountryOpenFlag); }

void MainScript::pickCountry(Object* c_ioc) {
    // A second tap while the chooser fades out would draw the opponents again.
    if (!c_ioc || !inSelectCountryOpenFlag) return;
    killPoint("tournament-country-picked");
    SettingsStore& st = store();
    const std::string code = c_ioc->name();
    st.setString(keys::currentCountry, code);
    st.setInt(keys::CountrySelected, 1);
    chooseCountryClose();
    log::line("ilk girdin fikstur acildi");

    auto at = std::find(countriesIOC.begin(), countriesIOC.end(), code);
    if (at != countriesIOC.end()) st.setInt(keys::currentCountry_id, int(at - countriesIOC.begin()));
    const int own = st.getInt(keys::currentCountry_id);
    std::vector<int> drawn;
    for (auto key : {keys::oppCountry_id1, keys::oppCountry_id2, keys::oppCountry_id3}) {
        int id;
        do {
            id = rng().below(16);
        } while (id == own || std::find(drawn.begin(), drawn.end(), id) != drawn.end());
        drawn.push_back(id);
        st.setInt(key, id);
    }
    FixturStarting();
}

// ---- Results --------------------------------------------------------------------------------------

namespace {

void hideStartsAndReward(MainScript& m) {
    show(m.fiksturStartbuttonMatch1, false);
    show(m.fiksturStartbuttonMatch2, false);
    show(m.getRewardButton, false);
}

// What both result handlers do once the match's keys are set: the cup screen refreshed and passed
// through, the fixture replayed for the result with its back control gone, the after-match
// controls that the result offers, and the coin at rest.
void showResult(MainScript& m, bool humanWon) {
    SettingsStore& st = store();
    MainMenuScript* mm = ms::mainMenu(m.scene());
    if (mm) mm->playerTournamentMode();
    if (const tournament::Level* lv = tournament::level(st.getInt(keys::whichTournament))) {
        tournament::setText(m.afterrewCount1, lv->afterSemiLoss);
        tournament::setText(m.afterrewCount2, lv->afterFinalWin);
        tournament::setText(m.afterrewCount3, lv->afterFinalLoss);
        if (mm) mm->closeTournamentModeScreen();
        m.FixturStarting();
        m.fiksturbackbuttonClose();
    }
    if (st.getInt(keys::isThisTournamentMatch) == 1) {
        const int status = st.getInt(keys::tournamentMatchStatus);
        if (humanWon) {
            if (status == 1) {
                show(m.startSecondMatchAfterFirstWininTournament, true);
                show(m.backMenuButtonAfterWin, true);
            } else if (status == 2 && st.getInt(keys::tournament_firstMatch_Status) == 1) {
                show(m.getRewardAfterSecondWininTournament, true);
            }
        } else {
            if (status == 1) show(m.getRewardAfterFirstLoseinTournament, true);
            else if (status == 2) show(m.getRewardAfterSecondLoseinTournament, true);
        }
    }
    hideStartsAndReward(m);
    // Over a finished match the way on is an after-match control, which first clears the match;
    // the fixture's own start buttons would start the next one on top of it.
    m.stopRoutine("startNumeratorFor1");
    m.stopRoutine("startNumeratorFor2");
    if (Object* coin = m.scene().findWithTag("goldSprite"))
        if (auto* sp = coin->get<Sprite>()) sp->frame = "gold8";
}

}  // namespace

void MainScript::redWinsTournament_InFunction() {
    hideStartsAndReward(*this);
    SettingsStore& st = store();
    if (st.getInt(keys::isThisTournamentMatch) == 1) {
        const int status = st.getInt(keys::tournamentMatchStatus);
        if (status == 1) {
            st.setInt(keys::tournament_firstMatch_Status, 1);
            log::line("ilk mac win");
        } else if (status == 2 && st.getInt(keys::tournament_firstMatch_Status) == 1) {
            st.setInt(keys::tournament_secondMatch_Status, 1);
            log::line("ikinci mac win");
        }
    }
    showResult(*this, true);
}

void MainScript::blueWinsTournament_InFunction() {
    hideStartsAndReward(*this);
    SettingsStore& st = store();
    if (st.getInt(keys::isThisTournamentMatch) == 1) {
        const int status = st.getInt(keys::tournamentMatchStatus);
        if (status == 1) {
            st.setInt(keys::tournament_firstMatch_Status, 0);
            log::line("ilk macdan gg");
        } else if (status == 2 && st.getInt(keys::tournament_firstMatch_Status) == 1) {
            st.setInt(keys::tournament_secondMatch_Status, 0);
            log::line("ikinci mac gg");
        }
    }
    showResult(*this, false);
}

// ---- Rewards and the end of a tournament ----------------------------------------------------------

namespace {

// Crash trials strike here, with the reward's coins still in the air.
Routine rewardInFlight() {
    co_await WaitForSeconds(0.1);
    killPoint("tournament-reward-counting");
}

// The claim guard, then the whole reward into the wallet with the tournament closed in the same
// frame. The coins only fly to a balance that is already paid, and a tournament whose reward was
// paid is over, so nothing can pay it again after a crash. False when the tap pays nothing.
bool payReward(MainScript& m, Object* label, bool fixtureReward) {
    if (!m.canClaimGold) return false;
    if (store().getInt(keys::is_in_tournament) != 1) return false;  // paid already
    m.startRoutine("canClaimGoldStatusChanger", m.canClaimGoldStatusChanger());
    m.canClaimGold = false;
    const int amount = tournament::amountOn(label);
    if (fixtureReward) m.startRoutine("gainGoldAnimTournament", m.gainGoldAnimTournament(amount));
    else m.startRoutine("gainGoldAnimAfterTournamentMatch", m.gainGoldAnimAfterTournamentMatch(amount));
    tournament::clearTournamentKeys();
    log::line("tournament reward " + std::to_string(amount));
    killPoint("tournament-reward-paid");
    m.startRoutine("rewardInFlight", rewardInFlight());
    return true;
}

}  // namespace

void MainScript::getRewardClaimTournament() {
    if (!payReward(*this, getRewardText, true)) return;
    // Claimed over the match just finished, the fixture leaves for the menu as the after-match
    // claims do; claimed from the menu it only closes.
    if (gameEndFlag && _1player) startRoutine("succTourAfterLossSec", succTourAfterLossSec());
    else startRoutine("successendTournament", successendTournament());
}

void MainScript::getRewardAfterFirstLose() {
    if (payReward(*this, afterrewCount1, false)) startRoutine("succTourAfterLossSec", succTourAfterLossSec());
}
void MainScript::getRewardAfterSecondWin() {
    if (payReward(*this, afterrewCount2, false)) startRoutine("succTourAfterLossSec", succTourAfterLossSec());
}
void MainScript::getRewardAfterSecondLose() {
    if (payReward(*this, afterrewCount3, false)) startRoutine("succTourAfterLossSec", succTourAfterLossSec());
}

Routine MainScript::succTourAfterLossSec() {
    co_await WaitForSeconds(1.0);
    startRoutine("successendTournament", successendTournament());
    co_await WaitForSeconds(1.0);
    store().setInt(keys::isThisTournamentMatch, 0);
    returnMenuinGameAfterTournamentEnds();
}

Routine MainScript::successendTournament() {
    co_await WaitForSeconds(1.0);
    hideStartsAndReward(*this);
    tournament::clearTournamentKeys();
    for (Object* marker : inProgressTournament) show(marker, false);
    FixturClose();
}

void MainScript::startSecondMatchAfterFirstWin() {
    startRoutine("succTourAfterWinFirst", succTourAfterWinFirst());
}

Routine MainScript::succTourAfterWinFirst() {
    backMenuafterWinGameButtonFunc();
    co_await WaitForSeconds(0.15);
    fiksturstartmatch2();
}

// ---- Status display -------------------------------------------------------------------------------

void MainScript::tournamentCheck() {
    SettingsStore& st = store();
    const int running = st.getInt(keys::is_in_tournament);
    const int which = st.getInt(keys::whichTournament);
    auto markers = [this](std::initializer_list<bool> on) {
        size_t i = 0;
        for (bool b : on) {
            if (i < inProgressTournament.size()) show(inProgressTournament[i], b);
            ++i;
        }
    };
    if (running == 0) markers({false, false, false, false});
    else if (which == 1) markers({true, false, false, true});
    else if (which == 2) markers({false, true, false, true});
    else if (which == 3) markers({false, false, true, true});
    else return;

    Object* cups[3] = {cup1, cup2, cup3};
    for (int i = 0; i < 3; ++i) {
        if (!cups[i]) continue;
        const bool open = running == 0 || which == i + 1;
        if (auto* b = cups[i]->get<Button>()) b->touchable = open;
        std::vector<Object*> all;
        Scene::forEachIn(cups[i], all);
        for (Object* o : all)
            if (auto* sp = o->get<Sprite>()) sp->alpha = open ? 1.f : 0.3f;
    }
}

// ---- Panels ---------------------------------------------------------------------------------------

void MainScript::amateurNeedOpen() { tournament::openPanel(*this, needAmateurPanel, inNeedCompleteAmateur); }
void MainScript::amateurNeedClose() { tournament::closePanel(*this, needAmateurPanel, inNeedCompleteAmateur); }
void MainScript::seniorNeedOpen() { tournament::openPanel(*this, needSeniorPanel, inNeedCompleteSenior); }
void MainScript::seniorNeedClose() { tournament::closePanel(*this, needSeniorPanel, inNeedCompleteSenior); }

// These two come up over a match, often a paused one: their fades keep real time.
void MainScript::youCantRestartOpen() {
    killPoint("tournament-rematch-refused");  // crash trials: a moment in the middle of a fixture match
    tournament::openPanel(*this, youcantrestartPanel, youcantrestartFlag, true);
}
void MainScript::youCantRestartClose() {
    tournament::closePanel(*this, youcantrestartPanel, youcantrestartFlag, true);
}
void MainScript::tournamentSureQuitOpen() {
    tournament::openPanel(*this, tournamentSurePanel, tournamentSureQuitFlag, true);
}
void MainScript::tournamentSureQuitClose() {
    tournament::closePanel(*this, tournamentSurePanel, tournamentSureQuitFlag, true);
}

// Leaving keeps every tournament key: the match kicked off, so it counts as lost when the
// fixture is next shown.
void MainScript::tournamentSureQuitCloseLEAVEGAME() {
    tournamentSureQuitClose();
    startRoutine("panelDeaktif", panelDeaktif(ingamePanel));
    if (auto* a = ms::ads(scene())) a->showIntAd();
    ms::fade(ms::named(scene(), "MainMenuButtonsPanel"), 1.f, 0.55, true);
    returnMenu_inGameWidgetsOutFunction();
    allControlPanelsOut();
    resetAllVariablesForQuit();
}

}  // namespace bp
