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
    if (auto* b = buttons()) b->twoplayersRed_onebuttonmodeKickHold();
}
void Player_AI::releaseRed() const {
    if (auto* b = buttons()) b->twoplayersRed_onebuttonmodeKickRelease();
}
void Player_AI::holdBlue() const {
    if (auto* b = buttons()) b->twoplayersBlue_onebuttonmodeKickHold();
}
void Player_AI::releaseBlue() const {
    if (auto* b = buttons()) b->twoplayersBlue_onebuttonmodeKickRelease();
}

void Player_AI::hold(Side s) const {
    if (s == Side::Red) holdRed();
    else if (s == Side::Blue) holdBlue();
}

void Player_AI::release(Side s) const {
    if (s == Side::Red) releaseRed();
    else if (s == Side::Blue) releaseBlue();
}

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
    if (Object* o = scene().find("MainObj")) m = o->get<MainScript>();
}

void Player_AI::update() {
    if (!m) return;
    cpuFlag = m->cpuMode;
    ballPoint = scene().find("SoccerBall");
    if (!cpuFlag) return;

    if ((isNear(p1) || isNear(p2)) && canKick2 && !startWaitFlag) {
        startRoutine("canKick2Changer", canKick2Changer());
        canKick2 = false;
        stopRoutine("kickFunc");
        canKick = true;
        startRoutine("kickFunc", kickFunc());
    } else if (canKick && !startWaitFlag) {
        startRoutine("kickFunc", kickFunc());
    }

    if (!m->_cpuvscpumode) return;

    if ((isNear(p3) || isNear(p4)) && canKick2_ && !startWaitFlag_) {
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
    for (const char* n : {"startDelay", "defence_FirstRedAttackNum", "AI_TurnNormalMode", "firstkickFunc",
                          "startDelay_", "defence_FirstRedAttackNum_", "AI_TurnNormalMode_", "firstkickFunc_"})
        stopRoutine(n);
    releaseBlue();
    releaseRed();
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
    ready = false;
    const Side side = secondLane ? secondLaneSide() : firstLaneSide();
    if (storedInt(keys::isMultiplayer_) == 0) {
        const int tournament = storedInt(keys::isThisTournamentMatch);
        if ((tournament == 0 || tournament == 1) && canJumpNow_ExternalFactor) hold(side);
    } else {
        hold(side);
    }
    co_await WaitForSeconds(rng().range(0.1f, 0.4f));
    release(side);
    if (m && m->macBittimi) {
        releaseRed();
        releaseBlue();
    }
    co_await WaitForSeconds(rng().range(1.f, 2.5f));
    (secondLane ? canKick_ : canKick) = true;
}

Routine Player_AI::kickFunc() { return kickCycle(false); }
Routine Player_AI::kickFunc_() { return kickCycle(true); }

Routine Player_AI::canKick2Changer() {
    co_await WaitForSeconds(rng().range(0.4f, 1.f));
    canKick2 = true;
}

Routine Player_AI::canKick2Changer_() {
    co_await WaitForSeconds(rng().range(0.4f, 1.f));
    canKick2_ = true;
}

Routine Player_AI::firstKick(bool secondLane) {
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
    co_await WaitForSeconds(2.5);
    startWaitFlag = false;
}

Routine Player_AI::AI_TurnNormalMode_() {
    if (!m || !m->cpuMode || !m->_cpuvscpumode) co_return;
    startRoutine("firstkickFunc_", firstkickFunc_());
    co_await WaitForSeconds(2.5);
    startWaitFlag_ = false;
}

Routine Player_AI::defence_FirstRedAttackNum() {
    log::line("defence_FirstRedAttackNum");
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
    stopRoutine("kickFunc");
    if (m && m->sira_Red) {
        log::line("first kick HERE 2");
        co_await WaitForSeconds(2.2);
        if (storedInt(keys::currentSide) != 1) {
            holdRed();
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
        co_await WaitForSeconds(3.0);
    }
    if (!m || !m->cpuMode || !m->_cpuvscpumode) co_return;
    startRoutine("firstkickFunc_", firstkickFunc_());
    co_await WaitForSeconds(1.5);
    startWaitFlag_ = false;
}

}  // namespace bp
