// The fixture screen: the bracket of four flags that replays the tournament's state every time it
// opens, the start buttons of the semi-final and the final, and its back control.
#include "match/main_script.h"

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/random/random.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "foundation/settings_keys.h"
#include "frontend/main_menu_script.h"
#include "frontend/tournament_levels.h"
#include "frontend/tournament_panels.h"
#include "match/main_script_ui.h"

namespace bp {

namespace {

using tournament::show;
namespace t = tournament;

SettingsStore& store() { return *engine().store; }

// The same names key startRoutine in startFlagRoutine and stopRoutine in FixturStarting. A flag
// routine missing from this list would not be stopped there and would go on moving its row during
// the next replay.
const char* const kFlagRoutines[] = {"flagMove1UpLeft", "flagMove1UpRight", "flagMove1UpLeftWinFirst",
                                     "flagMove1UpRightWinFirst", "flagMoveWin1", "flagMoveWin2",
                                     "flagMoveWin3", "flagMoveWin4"};

// Starts the tween and returns at once, so callers do their own waiting. The reference is resolved
// on each call because a routine may hold it across several waits; a row that is gone is skipped.
void moveRow(ObjectRef row, glm::vec3 to, double seconds) {
    if (Object* o = row.get()) engine().tweens().moveLocal(*o, to, seconds);
}

void setFlag(Object* row, const std::string& code) {
    if (!row) return;
    if (auto* sp = row->get<Sprite>()) sp->frame = code;
}

}  // namespace

// ---- Opening and closing --------------------------------------------------------------------------

void MainScript::FixturOpen() {
    fiksturbackbuttonOpen();
    // Everything that claims or starts something is hidden first. The routines FixturStarting
    // launches then bring back only the button that fits the stored state, once the flags have
    // moved.
    for (Object* o : {backMenuButtonAfterWin, startSecondMatchAfterFirstWininTournament,
                      getRewardAfterFirstLoseinTournament, getRewardAfterSecondWininTournament,
                      getRewardAfterSecondLoseinTournament, fiksturStartbuttonMatch1, fiksturStartbuttonMatch2,
                      getRewardButton})
        show(o, false);
    t::openPanel(*this, fixturPanel, inFixtureOpenFlag);
}

void MainScript::FixturClose() {
    show(getRewardButton, false);
    show(fiksturStartbuttonMatch1, false);
    show(fiksturStartbuttonMatch2, false);
    t::closePanel(*this, fixturPanel, inFixtureOpenFlag);
}

void MainScript::fixturBack() {
    FixturClose();
    if (auto* mm = ms::mainMenu(scene())) mm->playerTournamentMode();
}

namespace {
// One number drives both looks and input: any alpha above 0 leaves the button touchable, and
// exactly 0 makes it invisible and dead to touches.
void backControl(Object* o, float alpha) {
    if (!o) return;
    if (auto* b = o->get<Button>()) {
        b->touchable = alpha > 0.f;
        b->tint = glm::vec4(1.f, 1.f, 1.f, alpha);
    }
    setAlpha(*o, alpha);
}
}  // namespace

void MainScript::fiksturbackbuttonOpen() { backControl(fiksturbackButton, 1.f); }
void MainScript::fiksturbackbuttonClose() { backControl(fiksturbackButton, 0.f); }

// ---- The bracket, replayed for the stored state ---------------------------------------------------

void MainScript::startFlagRoutine(const std::string& name, int row) {
    // A row index outside the list starts nothing, so a bracket with no rows filled in is
    // harmless.
    if (row < 0 || row >= int(cflag_rows.size())) return;
    ObjectRef r = cflag_rows[size_t(row)];
    if (name == "flagMove1UpLeft") startRoutine(name, flagMove1UpLeft(r));
    else if (name == "flagMove1UpRight") startRoutine(name, flagMove1UpRight(r));
    else if (name == "flagMove1UpLeftWinFirst") startRoutine(name, flagMove1UpLeftWinFirst(r));
    else if (name == "flagMove1UpRightWinFirst") startRoutine(name, flagMove1UpRightWinFirst(r));
    else if (name == "flagMoveWin1") startRoutine(name, flagMoveWin1(r));
    else if (name == "flagMoveWin2") startRoutine(name, flagMoveWin2(r));
    else if (name == "flagMoveWin3") startRoutine(name, flagMoveWin3(r));
    else if (name == "flagMoveWin4") startRoutine(name, flagMoveWin4(r));
}

// Rebuilds the whole screen from the stored keys: open the panel, fill the labels, put the rows
// back at the bottom, then start the routines that match how far the tournament has got. It does
// not advance the match state; the only keys it writes are the completion marks after a won final.
void MainScript::FixturStarting() {
    SettingsStore& st = store();
    FixturOpen();
    const int which = st.getInt(keys::whichTournament);
    // Null for a number outside 1 to 3. The labels and reward texts are then left as they are,
    // while the flags still play.
    const t::Level* lv = t::level(which);
    if (lv) {
        t::setText(champLabel, lv->champion);
        t::setText(runnerupLabel, lv->runnerUp);
        if (fixCupSprite)
            if (auto* sp = fixCupSprite->get<Sprite>()) sp->tint = glm::vec4(lv->cupTint / 255.f, 1.f);
    }

    // A replay starts from the bottom of the bracket, whatever the last showing left running.
    for (const char* r : kFlagRoutines) stopRoutine(r);
    // These two are stopped as well, or a countdown from an earlier showing could reveal a start
    // button that does not belong to the present state.
    stopRoutine("startNumeratorFor1");
    stopRoutine("startNumeratorFor2");
    // The reset takes 0.01 s and the flag routines wait at least 0.5 s before their first move, so
    // it is over before they begin.
    for (Object* row : cflag_rows) moveRow(row, {0.f, 1.f, 0.f}, 0.01);
    auto code = [this](int id) {
        return id >= 0 && id < int(countriesIOC.size()) ? countriesIOC[size_t(id)] : std::string();
    };
    // Row 0 is the player and row 1 the semi-final opponent; rows 2 and 3 play the other
    // semi-final. The flags are set only when all four rows exist.
    if (cflag_rows.size() == 4) {
        setFlag(cflag_rows[0], st.getString(keys::currentCountry));
        setFlag(cflag_rows[1], code(st.getInt(keys::oppCountry_id1)));
        setFlag(cflag_rows[2], code(st.getInt(keys::oppCountry_id2)));
        setFlag(cflag_rows[3], code(st.getInt(keys::oppCountry_id3)));
    }

    // Drawn as 0 or 1 when the first match starts and kept in the store, so each replay sends the
    // same team to the final: 1 means row 3, 0 means row 2.
    const bool rightBottom = st.getInt(keys::sagAltKazanan) == 1;
    auto otherAdvances = [&] {
        if (rightBottom) startFlagRoutine("flagMove1UpLeftWinFirst", 3);
        else startFlagRoutine("flagMove1UpRightWinFirst", 2);
    };
    // Must pick the same row as otherAdvances, since the crowning move carries on from where that
    // row's advance ended.
    auto otherCrowned = [&] {
        if (rightBottom) startFlagRoutine("flagMoveWin4", 3);
        else startFlagRoutine("flagMoveWin3", 2);
    };
    auto rewardTexts = [&](Object* label, const char* text) {
        t::setText(label, text);
        t::setText(getRewardText, text);
    };

    // 0 is before the semi-final, 1 after it and 2 after the final. Any other value leaves the
    // rows at the bottom with no button.
    switch (st.getInt(keys::tournamentMatchStatus)) {
        case 0:
            startFlagRoutine("flagMove1UpLeft", 0);
            startFlagRoutine("flagMove1UpRight", 1);
            startRoutine("startNumeratorFor1", startNumeratorFor1());
            break;
        case 1:
            if (st.getInt(keys::tournament_firstMatch_Status) == 1) {
                startFlagRoutine("flagMove1UpRightWinFirst", 0);
                otherAdvances();
                startRoutine("startNumeratorFor2", startNumeratorFor2());
            } else {
                // Semi-final lost: row 1 takes the final place instead of the player's row 0.
                if (lv) rewardTexts(getRewardText_afterEndTournamentFirstLoss, lv->semiFinalLoss);
                startFlagRoutine("flagMove1UpLeftWinFirst", 1);
                otherAdvances();
                // The player is not in this final, so a coin toss settles it: 0 crowns row 1, 1
                // crowns the winner of the other semi-final.
                if (rng().below(2) == 0) startFlagRoutine("flagMoveWin2", 1);
                else otherCrowned();
            }
            break;
        case 2:
            if (st.getInt(keys::tournament_secondMatch_Status) == 1) {
                // Levels 2 and 3 share one completion key. Reopening the screen writes the same 1
                // again, which changes nothing.
                if (which == 1) st.setInt(keys::tournament_1completed_1time, 1);
                else if (which == 2 || which == 3) st.setInt(keys::tournament_2completed_1time, 1);
                if (lv) {
                    rewardTexts(getRewardText_afterEndTournament, lv->champion);
                    log::line(std::to_string(which) + " - " + lv->champion);
                }
                startFlagRoutine("flagMove1UpRightWinFirst", 0);
                otherAdvances();
                startFlagRoutine("flagMoveWin1", 0);
            } else {
                // The player did reach the final, so row 0 still advances, but the other finalist
                // is crowned.
                if (lv) rewardTexts(getRewardText_afterEndTournamentSecLoss, lv->runnerUp);
                startFlagRoutine("flagMove1UpRightWinFirst", 0);
                otherAdvances();
                otherCrowned();
            }
            break;
        default:
            break;
    }
}

// One second matches rise: 0.5 s of waiting plus a 0.5 s move, so the button appears as the flags
// arrive.
Routine MainScript::startNumeratorFor1() {
    co_await WaitForSeconds(1.0);
    show(fiksturStartbuttonMatch1, true);
}

// Comes up while the finalists are still sliding sideways, which advance does from 2.0 s to 3.0 s.
Routine MainScript::startNumeratorFor2() {
    co_await WaitForSeconds(2.5);
    show(fiksturStartbuttonMatch2, true);
}

// ---- Flag routines: rows rise to their semi-final, the winners meet in the final, one is crowned

namespace {

Routine rise(ObjectRef row) {
    co_await WaitForSeconds(0.5);
    moveRow(row, {0.f, t::kSemiY, 0.f}, 0.5);
    co_await WaitForSeconds(0.5);
}

// Each wait covers the move before it. Counted from the start, the row rises at 0.5 s, slides to x
// at 2.0 s, lifts to the final at 3.5 s and is there by 4.0 s.
Routine advance(ObjectRef row, float x) {
    co_await WaitForSeconds(0.5);
    moveRow(row, {0.f, t::kSemiY, 0.f}, 0.5);
    co_await WaitForSeconds(1.5);
    moveRow(row, {x, t::kSemiY, 0.f}, 1.0);
    co_await WaitForSeconds(1.5);
    moveRow(row, {x, t::kFinalY, 0.f}, 0.5);
    co_await WaitForSeconds(1.5);
}

// Runs beside advance on the same row, not after it. The 4.5 s wait must outlast that routine's
// last move, which ends at 4.0 s, or two tweens would pull the row at once. The row is at the top
// by 6.5 s and the reward button shows at 7.0 s.
Routine crown(ObjectRef row, float x, ObjectRef reward) {
    co_await WaitForSeconds(4.5);
    moveRow(row, {x, t::kFinalY, 0.f}, 1.0);
    co_await WaitForSeconds(1.5);
    moveRow(row, {x, t::kChampionY, 0.f}, 0.5);
    co_await WaitForSeconds(1.0);
    show(reward.get(), true);
}

}  // namespace

Routine MainScript::flagMove1UpLeft(ObjectRef row) { return rise(row); }
Routine MainScript::flagMove1UpRight(ObjectRef row) { return rise(row); }
Routine MainScript::flagMove1UpLeftWinFirst(ObjectRef row) { return advance(row, t::kToLeftX); }
Routine MainScript::flagMove1UpRightWinFirst(ObjectRef row) { return advance(row, t::kToRightX); }
// The x offsets belong to particular rows: startFlagRoutine's callers pair flagMoveWin1 with row 0
// and so on up to flagMoveWin4 with row 3. Changing a pairing would send the flag to the wrong
// place.
Routine MainScript::flagMoveWin1(ObjectRef row) { return crown(row, t::kWinX[0], getRewardButton); }
Routine MainScript::flagMoveWin2(ObjectRef row) { return crown(row, t::kWinX[1], getRewardButton); }
Routine MainScript::flagMoveWin3(ObjectRef row) { return crown(row, t::kWinX[2], getRewardButton); }
Routine MainScript::flagMoveWin4(ObjectRef row) { return crown(row, t::kWinX[3], getRewardButton); }

// ---- Starting a fixture match ---------------------------------------------------------------------

void MainScript::fiksturstartmatch1() {
    SettingsStore& st = store();
    // The keys are written before onePlayerStart, and both ready keys are set so that exactly one
    // of them is 1.
    st.setInt(keys::isThisTournamentMatch, 1);
    st.setInt(keys::turnuvaReadymatch1Start, 1);
    st.setInt(keys::turnuvaReadymatch2Start, 0);
    st.setInt(keys::sagAltKazanan, rng().below(2));  // the other semi-final is decided here
    FixturClose();
    if (auto* mm = ms::mainMenu(scene())) mm->onePlayerStart();
}

// Leaves sagAltKazanan alone, so the finalist already shown on the bracket is still the one
// replayed after this match.
void MainScript::fiksturstartmatch2() {
    SettingsStore& st = store();
    st.setInt(keys::isThisTournamentMatch, 1);
    st.setInt(keys::turnuvaReadymatch1Start, 0);
    st.setInt(keys::turnuvaReadymatch2Start, 1);
    FixturClose();
    if (auto* mm = ms::mainMenu(scene())) mm->onePlayerStart();
}

}  // namespace bp
