/*
 * Turns button operations into KickHold and KickRelease calls on the PlayerController2 of one or
 * two players, who are looked up by object name at the time of the call. A guard decides whether a
 * press gets through, from the stored isMultiplayer_ value and the flags of the MainScript that
 * start() finds. Releases pass no guard. The two macros generate the public operations, so the
 * table at the end is the whole mapping from operation to players.
 */
#include "match/player_button_controls.h"

#include "engine/core/engine.h"
#include "engine/store/settings_store.h"
#include "foundation/settings_keys.h"
#include "match/main_script.h"
#include "match/player_controller2.h"

namespace bp {

void PlayerButtonControls::start() {
    if (Object* o = scene().find("MainObj")) m = o->get<MainScript>();
}

bool PlayerButtonControls::guardA() const {
    // Read anew at each press, so a changed setting counts from the next one. With 0 the press
    // passes without touching m, even when m is null; with 1 a null m refuses it, and other values
    // are refused outright.
    int multi = engine().store->getInt(keys::isMultiplayer_);
    if (multi == 0) return true;
    if (multi == 1) return m && m->canGoal && !m->macBittimi;
    return false;
}

bool PlayerButtonControls::guardB() const { return m && m->canGoal; }

// A missing object or component makes the press do nothing.
void PlayerButtonControls::hold(const char* player) const {
    if (Object* o = scene().find(player))
        if (auto* pc = o->get<PlayerController2>()) pc->KickHold();
}

void PlayerButtonControls::release(const char* player) const {
    if (Object* o = scene().find(player))
        if (auto* pc = o->get<PlayerController2>()) pc->KickRelease();
}

// A one-button operation moves the keeper first, then the striker.
#define BP_KICK_PAIR(op, guard, first, second)              \
    void PlayerButtonControls::op##KickHold() {             \
        if (!guard()) return;                               \
        hold(first);                                        \
        hold(second);                                       \
    }                                                       \
    void PlayerButtonControls::op##KickRelease() {          \
        release(first);                                     \
        release(second);                                    \
    }
// Release skips the guard on purpose in both macros: if canGoal drops while a button is down, the
// raised leg must still come back when it is let go.
#define BP_KICK_ONE(op, guard, player)                      \
    void PlayerButtonControls::op##KickHold() {             \
        if (guard()) hold(player);                          \
    }                                                       \
    void PlayerButtonControls::op##KickRelease() { release(player); }

BP_KICK_PAIR(oneplayer_onebuttonmode, guardA, "BluePlayer1", "BluePlayer2")
BP_KICK_ONE(oneplayerRed_twobuttonsmode1, guardA, "BluePlayer2")
BP_KICK_ONE(oneplayerRed_twobuttonsmode2, guardA, "BluePlayer1")
BP_KICK_PAIR(twoplayersBlue_onebuttonmode, guardA, "BluePlayer1", "BluePlayer2")
BP_KICK_PAIR(twoplayersRed_onebuttonmode, guardA, "RedPlayer1", "RedPlayer2")
BP_KICK_ONE(twoplayersBlue_twobuttonsmode1, guardA, "BluePlayer2")
BP_KICK_ONE(twoplayersBlue_twobuttonsmode2, guardA, "BluePlayer1")
BP_KICK_ONE(twoplayersRed_twobuttonsmode1, guardA, "RedPlayer2")
BP_KICK_ONE(twoplayersRed_twobuttonsmode2, guardA, "RedPlayer1")
BP_KICK_PAIR(multiplayer_onebuttonBluemode, guardB, "BluePlayer1", "BluePlayer2")
BP_KICK_ONE(multiplayerBlue_twobuttonsmode1, guardB, "BluePlayer2")
BP_KICK_ONE(multiplayerBlue_twobuttonsmode2, guardB, "BluePlayer1")
BP_KICK_PAIR(multiplayer_onebuttonRedmode, guardB, "RedPlayer1", "RedPlayer2")
BP_KICK_ONE(multiplayerRed_twobuttonsmode1, guardB, "RedPlayer2")
BP_KICK_ONE(multiplayerRed_twobuttonsmode2, guardB, "RedPlayer1")

#undef BP_KICK_PAIR
#undef BP_KICK_ONE

}  // namespace bp
