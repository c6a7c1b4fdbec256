/*
 * Plays one-button kicks for the CPU in two parallel lanes, where a trailing underscore marks the
 * second lane's state and routines. A normal or easy lane stays quiet until a kick-off routine
 * clears its wait flag; then update starts one kickCycle after another, or restarts it early when
 * a watched player is near the ball. A hard lane skips all that and is stepped through its
 * HardCpuSide. resetVariables stops the kick-off routines, lets go of the kicks, reads the levels
 * and raises the wait flags, so it has to come before a new kick-off is started.
 */
#include "extras/player_ai.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/log/log.h"
#include "engine/random/random.h"
#include "engine/store/settings_store.h"
#include "foundation/settings_keys.h"
#include "match/main_script.h"
#include "match/player_button_controls.h"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

namespace bp {

namespace {
// Without a store this gives 0, which laneSide takes for an offline match.
int storedInt(std::string_view key) {
    SettingsStore* s = engine().store;
    return s ? s->getInt(key) : 0;
}
std::string storedString(std::string_view key) {
    SettingsStore* s = engine().store;
    return s ? s->getString(key) : std::string();
}
}  // namespace

// ---- Sides and presses ----------------------------------------------------------------------

// Offline the CPU's two lanes are fixed; in a verified online match both are the side this device
// plays, and in any other online state neither.
Player_AI::Side Player_AI::laneSide(Side offline) const {
    const int multi = storedInt(keys::isMultiplayer_);
    if (multi == 0) return offline;
    if (multi == 1 && storedString(keys::netStatus_) == "NetVerified") {
        // Any value but 0 or 1 falls through to None, for which hold and release do nothing.
        const int side = storedInt(keys::currentSide);
        if (side == 0) return Side::Blue;
        if (side == 1) return Side::Red;
    }
    return Side::None;
}

Player_AI::Side Player_AI::firstLaneSide() const { return laneSide(Side::Red); }
Player_AI::Side Player_AI::secondLaneSide() const { return laneSide(Side::Blue); }

PlayerButtonControls* Player_AI::buttons() const {
    Object* o = scene().find("ControlButtonsPanel");
    return o ? o->get<PlayerButtonControls>() : nullptr;
}

void Player_AI::holdRed() const {
    // The check sits here and not in the callers because the kick-off scripts call these four
    // directly, whatever the level; a hard side's buttons are worked by its HardCpuSide.
    if (hardSide(Side::Red)) return;
    if (auto* b = buttons()) b->twoplayersRed_onebuttonmodeKickHold();
}
void Player_AI::releaseRed() const {
    if (hardSide(Side::Red)) return;
    if (auto* b = buttons()) b->twoplayersRed_onebuttonmodeKickRelease();
}
void Player_AI::holdBlue() const {
    if (hardSide(Side::Blue)) return;
    if (auto* b = buttons()) b->twoplayersBlue_onebuttonmodeKickHold();
}
void Player_AI::releaseBlue() const {
    if (hardSide(Side::Blue)) return;
    if (auto* b = buttons()) b->twoplayersBlue_onebuttonmodeKickRelease();
}

bool Player_AI::hardSide(Side s) const {
    if (s == Side::None) return false;
    if (level == CpuLevel::Hard && firstLaneSide() == s) return true;
    // level_ is chosen even when the second lane is idle, so Hard counts here only in CPU-vs-CPU,
    // where update really steps that lane.
    return level_ == CpuLevel::Hard && m && m->_cpuvscpumode && secondLaneSide() == s;
}

CpuLevel Player_AI::chosenLevel(bool secondLane) const {
    // A ranked match is played against the one CPU every player meets, so an easy one cannot be
    // farmed for wins; a tournament's fixtures are its own ladder of opponents.
    if (storedInt(keys::isMultiplayer_) != 0 || storedInt(keys::isThisTournamentMatch) != 0) return CpuLevel::Normal;
    const CpuLevelOverride& o = cpuLevelOverride();
    // An override for the lane wins over the stored choice, but neither gets past the forced
    // Normal above.
    if (auto given = secondLane ? o.blue : o.red) return *given;
    return cpuLevelFromStored(storedInt(keys::cpuLevelStatus_));
}

// Needs m to be set; update returns before this when it is not.
void Player_AI::hardStep(bool secondLane) {
    const Side side = secondLane ? secondLaneSide() : firstLaneSide();
    if (side == Side::None) return;
    HardCpuSide& h = secondLane ? hard_ : hard;
    // After the winning goal and in the pause after a goal a person takes his hands off too.
    if (m->macBittimi || !canJumpNow_ExternalFactor) {
        // Runs every frame of the pause, so both kicks stay released and play resumes with nothing
        // remembered from before it.
        h.reset(scene(), side == Side::Blue);
        return;
    }
    h.step(scene(), side == Side::Blue, engine().clock().time());
}

void Player_AI::hold(Side s) const {
    if (s == Side::Red) holdRed();
    else if (s == Side::Blue) holdBlue();
}

void Player_AI::release(Side s) const {
    if (s == Side::Red) releaseRed();
    else if (s == Side::Blue) releaseBlue();
}

// A missing player or ball counts as far away. Offsets of 3 and 4 give 5, which is near; 4 and 4
// give about 5.66, which is not.
bool Player_AI::isNear(const Object* player) const {
    if (!player || !ballPoint) return false;
    const glm::vec3 p = player->position(), b = ballPoint->position();
    return glm::length(glm::vec2(p.x - b.x, p.y - b.y)) < 5.5f;
}

// ---- Hooks ----------------------------------------------------------------------------------

void Player_AI::start() {
    canKick = canKick2 = true;
    canKick_ = canKick2_ = true;
    p1 = scene().find("BluePlayer2");
    p2 = scene().find("BluePlayer1");
    p3 = scene().find("RedPlayer2");
    p4 = scene().find("RedPlayer1");
    // If this finds nothing, m stays null and update does nothing.
    if (Object* o = scene().find("MainObj")) m = o->get<MainScript>();
}

void Player_AI::update() {
    if (!m) return;
    cpuFlag = m->cpuMode;
    ballPoint = scene().find("SoccerBall");
    if (!cpuFlag) return;

    if (level == CpuLevel::Hard) {
        hardStep(false);
    } else if ((isNear(p1) || isNear(p2)) && canKick2 && !startWaitFlag) {
        startRoutine("canKick2Changer", canKick2Changer());
        // Shuts this branch until canKick2Changer has waited; otherwise a player staying near the
        // ball would restart the cycle every frame and it would never get past its first wait.
        canKick2 = false;
        stopRoutine("kickFunc");
        // The stopped cycle can no longer raise canKick at its end, so it is raised here; the new
        // cycle lowers it again.
        canKick = true;
        startRoutine("kickFunc", kickFunc());
    } else if (canKick && !startWaitFlag) {
        startRoutine("kickFunc", kickFunc());
    }

    // The rest is the second lane, with the same choices made on its own flags and the other pair
    // of players.
    if (!m->_cpuvscpumode) return;

    if (level_ == CpuLevel::Hard) {
        hardStep(true);
    } else if ((isNear(p3) || isNear(p4)) && canKick2_ && !startWaitFlag_) {
        log::line("yakin");
        startRoutine("canKick2Changer_", canKick2Changer_());
        canKick2_ = false;
        stopRoutine("kickFunc_");
        canKick_ = true;
        startRoutine("kickFunc_", kickFunc_());
    } else if (canKick_ && !startWaitFlag_) {
        startRoutine("kickFunc_", kickFunc_());
    }
}

// ---- Operations -----------------------------------------------------------------------------

void Player_AI::resetVariables() {
    // A kick-off routine left from the last match would press a kick or clear a wait flag in the
    // middle of the new one.
    for (const char* n : {"startDelay", "defence_FirstRedAttackNum", "AI_TurnNormalMode", "firstkickFunc",
                          "startDelay_", "defence_FirstRedAttackNum_", "AI_TurnNormalMode_", "firstkickFunc_"})
        stopRoutine(n);
    // Every kick is let go whoever held it; then the levels of the match that starts are read.
    if (auto* b = buttons()) {
        // Called on the panel itself because releaseBlue and releaseRed skip a side that a hard
        // lane plays.
        b->twoplayersBlue_onebuttonmodeKickRelease();
        b->twoplayersRed_onebuttonmodeKickRelease();
    }
    const CpuLevel was = level, was_ = level_;
    level = chosenLevel(false);
    level_ = chosenLevel(true);
    if (level != was || level_ != was_)
        log::line("CPU level: " + std::string(formatCpuLevel(level)) + ", second lane " +
                  std::string(formatCpuLevel(level_)));
    if (level == CpuLevel::Hard) hard.reset(scene(), firstLaneSide() == Side::Blue);
    if (level_ == CpuLevel::Hard) hard_.reset(scene(), secondLaneSide() == Side::Blue);
    // With the wait flags up, normal and easy lanes start no rhythm until a kick-off routine
    // clears them; hard lanes do not look at them.
    canKick = canKick2 = startWaitFlag = true;
    canKick_ = canKick2_ = startWaitFlag_ = true;
}

void Player_AI::defence_FirstRedAttack() {
    log::line("defence_FirstRedAttack");
    startRoutine("defence_FirstRedAttackNum", defence_FirstRedAttackNum());
}

void Player_AI::defence_FirstRedAttack_() {
    log::line("defence_FirstRedAttack_");
    startRoutine("defence_FirstRedAttackNum_", defence_FirstRedAttackNum_());
}

// ---- Regular rhythm and reactions -----------------------------------------------------------

Routine Player_AI::kickCycle(bool secondLane) {
    bool& ready = secondLane ? canKick_ : canKick;
    // Lowered before the first wait, so update's plain rhythm branch starts no second cycle while
    // this one runs.
    ready = false;
    // Looked up once, so the release goes to the side that was held even if the stored settings
    // change in between.
    const Side side = secondLane ? secondLaneSide() : firstLaneSide();
    if (storedInt(keys::isMultiplayer_) == 0) {
        const int tournament = storedInt(keys::isThisTournamentMatch);
        // When jumping is barred only the hold is skipped: the waits still run and the rhythm goes
        // on. Online the flag is not asked.
        if ((tournament == 0 || tournament == 1) && canJumpNow_ExternalFactor) hold(side);
    } else {
        hold(side);
    }
    // The easy CPU holds less evenly and rests longer between kicks.
    const bool easy = (secondLane ? level_ : level) == CpuLevel::Easy;
    // With the rest below, a normal cycle lasts 1.1 to 2.9 s and an easy one 2.55 to 5.6 s.
    co_await WaitForSeconds(easy ? rng().range(0.05f, 0.6f) : rng().range(0.1f, 0.4f));
    release(side);
    // Once macBittimi is set both sides are let go, not just this lane's; a hard side is left to
    // hardStep, which resets it.
    if (m && m->macBittimi) {
        releaseRed();
        releaseBlue();
    }
    co_await WaitForSeconds(easy ? rng().range(2.5f, 5.f) : rng().range(1.f, 2.5f));
    (secondLane ? canKick_ : canKick) = true;
}

Routine Player_AI::kickFunc() { return kickCycle(false); }
Routine Player_AI::kickFunc_() { return kickCycle(true); }

// The easy CPU is slow to react again to a player at the ball.
Routine Player_AI::canKick2Changer() {
    // This wait is the least time between two reactions near the ball, apart from the regular
    // rhythm.
    co_await WaitForSeconds(level == CpuLevel::Easy ? rng().range(2.f, 4.f) : rng().range(0.4f, 1.f));
    canKick2 = true;
}

Routine Player_AI::canKick2Changer_() {
    co_await WaitForSeconds(level_ == CpuLevel::Easy ? rng().range(2.f, 4.f) : rng().range(0.4f, 1.f));
    canKick2_ = true;
}

Routine Player_AI::firstKick(bool secondLane) {
    // Leaves canKick alone: the lane's wait flag is still up during this kick, so no cycle runs
    // into it.
    const Side side = secondLane ? secondLaneSide() : firstLaneSide();
    hold(side);
    co_await WaitForSeconds(rng().range(0.1f, 0.4f));
    release(side);
}

Routine Player_AI::firstkickFunc() { return firstKick(false); }
Routine Player_AI::firstkickFunc_() { return firstKick(true); }

// ---- Kick-off phase -------------------------------------------------------------------------

Routine Player_AI::AI_TurnNormalMode() {
    if (!m || !m->cpuMode) co_return;
    startRoutine("firstkickFunc", firstkickFunc());
    // The opening kick runs as its own routine and is held for 0.4 s at most, so it is over well
    // before the rhythm is let in.
    co_await WaitForSeconds(2.5);
    startWaitFlag = false;
}

Routine Player_AI::AI_TurnNormalMode_() {
    // Leaving here keeps startWaitFlag_ raised, so the second lane stays quiet.
    if (!m || !m->cpuMode || !m->_cpuvscpumode) co_return;
    startRoutine("firstkickFunc_", firstkickFunc_());
    co_await WaitForSeconds(2.5);
    startWaitFlag_ = false;
}

Routine Player_AI::defence_FirstRedAttackNum() {
    log::line("defence_FirstRedAttackNum");
    // The opening kick follows the call by 0.32 to 0.42 s, and the regular rhythm may begin 2.5 s
    // after that.
    co_await WaitForSeconds(rng().range(0.32f, 0.42f));
    startRoutine("AI_TurnNormalMode", AI_TurnNormalMode());
}

Routine Player_AI::defence_FirstRedAttackNum_() {
    log::line("defence_FirstRedAttackNum_");
    co_await WaitForSeconds(rng().range(0.32f, 0.42f));
    startRoutine("AI_TurnNormalMode_", AI_TurnNormalMode_());
}

Routine Player_AI::startDelay(float) {
    co_await EndOfFrame{};
    // Ends a running cycle so that its pending release cannot cut a scripted press short.
    stopRoutine("kickFunc");
    if (m && m->sira_Red) {
        log::line("first kick HERE 2");
        co_await WaitForSeconds(2.2);
        // laneSide reads currentSide 1 as red; in that case the scripted red presses are left out
        // and only the wait before them remains.
        if (storedInt(keys::currentSide) != 1) {
            holdRed();
            // The press has to last to the end of the frame; this makes a short tap, followed half
            // a second later by a long hold.
            co_await EndOfFrame{};
            releaseRed();
            co_await WaitForSeconds(0.5);
            holdRed();
            co_await WaitForSeconds(1.0);
        }
    } else {
        co_await WaitForSeconds(3.0);
        log::line("first kick HERE 1");
    }
    // Asked after the waits, since the mode may have changed during those seconds.
    if (!m || !m->cpuMode) co_return;
    startRoutine("firstkickFunc", firstkickFunc());
    co_await WaitForSeconds(2.5);
    startWaitFlag = false;
}

Routine Player_AI::startDelay_(float) {
    stopRoutine("kickFunc_");
    if (m && !m->sira_Red && m->_cpuvscpumode) {
        co_await WaitForSeconds(2.2);
        holdRed();
        co_await EndOfFrame{};
        releaseRed();
        co_await WaitForSeconds(0.5);
        holdRed();
        co_await WaitForSeconds(1.0);
        releaseRed();
    }
    if (m && m->sira_Red && m->_cpuvscpumode) {
        co_await WaitForSeconds(2.2);
        holdBlue();
        co_await EndOfFrame{};
        releaseBlue();
        co_await WaitForSeconds(0.5);
        holdBlue();
        co_await WaitForSeconds(1.0);
        releaseBlue();
        // Brings this path to about 6.7 s before the opening kick (2.2 + 0.5 + 1 + 3); with the
        // 1.5 s below, the rhythm is let in after about 8.2 s.
        co_await WaitForSeconds(3.0);
    }
    if (!m || !m->cpuMode || !m->_cpuvscpumode) co_return;
    startRoutine("firstkickFunc_", firstkickFunc_());
    co_await WaitForSeconds(1.5);
    startWaitFlag_ = false;
}

}  // namespace bp
