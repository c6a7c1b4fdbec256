/*
 * Drops one pickup at a time on the pitch and carries out the effects that pickups trigger on the
 * ball, the players and the goals. The generator coroutine waits, picks a place and a kind, copies
 * the template and starts itself again until it is stopped. An effect enters through a public
 * starter, which stops the running timers of its family and starts a coroutine that applies the
 * change, waits and restores normal values. A stopped coroutine never reaches its restore, so the
 * cancel methods stop the timers first and then write the normal state themselves.
 */
#include "extras/power_ups.h"

#include "engine/core/scene.h"
#include "engine/log/log.h"
#include "engine/random/random.h"
#include "extras/effect_controller.h"
#include "match/player_controller2.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace bp {

namespace {

constexpr float kStrikerJump = 7600.f;
constexpr float kKeeperJump = 8800.f;

// Side numbering of the effects: 0 red, 1 blue. Keeper first, striker second.
const char* keeperName(int team) { return team == 0 ? "RedPlayer1" : "BluePlayer1"; }
const char* strikerName(int team) { return team == 0 ? "RedPlayer2" : "BluePlayer2"; }

// Gives null both when the object is missing and when it has no PlayerController2, so callers test
// one pointer and skip absent players.
PlayerController2* controller(const Scene& s, const char* name) {
    Object* o = s.find(name);
    return o ? o->get<PlayerController2>() : nullptr;
}

// A side's striker and keeper back to their normal jump.
void restoreJumps(const Scene& s, int team) {
    // Writes fixed values instead of reversing the last change, so it gives the same result
    // however often it runs and whichever jump effect came before.
    if (auto* st = controller(s, strikerName(team))) st->ziplama_factor = kStrikerJump;
    if (auto* k = controller(s, keeperName(team))) k->ziplama_factor = kKeeperJump;
}

effectController* sounds(const Scene& s) {
    Object* o = s.findWithTag("effectSource");
    return o ? o->get<effectController>() : nullptr;
}

}  // namespace

void powerUps_::start() { lastHit.clear(); }

// ---- Spawning -------------------------------------------------------------------------------

void powerUps_::startpowerUpSpawn() { startRoutine("powerUpGenerator", powerUpGenerator()); }

// Forgets the spawn history as well as stopping the loop. With the last kinds at -1, which no draw
// can equal, the next first draw is accepted at once, and the distance test is skipped.
void powerUps_::stoppowerUpSpawn() {
    stopRoutine("powerUpGenerator");
    destroyLivePickups();
    randYellowLast = -1;
    randRedLast = -1;
    randGreenLast = -1;
    randlastSpawnLocation = -1;
    lastSpawnLocation = glm::vec3(0.f);
}

// Removes the pickups only: the generator keeps running and its spawn history stays, unlike in
// stoppowerUpSpawn.
void powerUps_::deleteCurrentPowerUps() { destroyLivePickups(); }

void powerUps_::destroyLivePickups() {
    for (auto& ref : currentPowerUpList)
        if (Object* o = ref.get()) scene().destroy(o);
}

// One pass makes at most one pickup. The random wait comes first, so nothing appears the moment
// spawning starts.
Routine powerUps_::powerUpGenerator() {
    co_await WaitForSeconds(rng().range(4.f, 12.f));

    SpawnLocation = {0.2f, 0.f, 0.f};
    SpawnLocation.y = rng().range(1.f, 7.f);
    SpawnLocation.z = rng().range(-7.f, 7.f);
    // Spread them out: never next to the previous one.
    if (randlastSpawnLocation != -1) {
        // A candidate at exactly 5 is rejected too: after a spawn at y 2, z 0, the point y 5, z 4
        // is drawn again. The loop can always find a way out, because even from the middle of the
        // area (y 4, z 0) the corners are about 7.6 away. Shrinking the ranges or raising the 5
        // can remove that guarantee and hang the game here.
        while (glm::distance(SpawnLocation, lastSpawnLocation) <= 5.f) {
            SpawnLocation.y = rng().range(1.f, 7.f);
            SpawnLocation.z = rng().range(-7.f, 7.f);
        }
    }
    lastSpawnLocation = SpawnLocation;
    // Serves only as a flag that a previous point exists; the point itself is in
    // lastSpawnLocation.
    randlastSpawnLocation = 0;

    // Every colour draws each pass, so none repeats its previous kind.
    do randYellow = rng().range(0, 2); while (randYellow == randYellowLast);
    // The rule applies to draws, not to visible pickups. Yellow has two kinds, so its draws
    // alternate, say 0, 1, 0; if the middle pass spawns a red pickup, the two yellow ones around
    // it are the same kind.
    randYellowLast = randYellow;
    do randRed = rng().range(0, 4); while (randRed == randRedLast);
    randRedLast = randRed;
    do randGreen = rng().range(0, 4); while (randGreen == randGreenLast);
    randGreenLast = randGreen;

    struct Kind {
        Object* templ;
        const char* name;
    };
    // The draws above index these tables, so a table's length and the upper bound of its draw must
    // change together, as must the order of the templates and their names.
    const Kind yellow[2] = {{YELLOWpowerupballBiggerObj, "YELLOWpowerupballBiggerObj"},
                            {YELLOWpowerupballSmallerObj, "YELLOWpowerupballSmallerObj"}};
    const Kind red[4] = {{REDpowerupPlayerJumpDecrease, "REDpowerupPlayerJumpDecrease"},
                         {REDpowerupPlayerOwnFreeze, "REDpowerupPlayerOwnFreeze"},
                         {REDpowerupHeadOppIncrease, "REDpowerupHeadOppIncrease"},
                         {REDpowerupHeadOwnDecrease, "REDpowerupHeadOwnDecrease"}};
    const Kind green[4] = {{GREENpowerupPlayerJumpIncrease, "GREENpowerupPlayerJumpIncrease"},
                           {GREENpowerupPlayerOppFreeze, "GREENpowerupPlayerOppFreeze"},
                           {GREENpowerupHeadOwnIncrease, "GREENpowerupHeadOwnIncrease"},
                           {GREENpowerupHeadOppDecrease, "GREENpowerupHeadOppDecrease"}};
    // Colour is drawn evenly among the three, so a yellow kind turns up more often than a single
    // red or green kind.
    const int colour = rng().range(0, 3);
    const Kind& kind = colour == 0 ? yellow[randYellow] : colour == 1 ? red[randRed] : green[randGreen];

    if (kind.templ) {
        const glm::quat q = glm::angleAxis(glm::radians(90.f), glm::vec3(0, 0, 1));
        // The pickup's dispatch reads its own name, so the copy carries the kind's name.
        Object& copy = scene().instantiate(*kind.templ, SpawnLocation, q, kind.name);
        if (auto* e = sounds(scene())) e->playPopInst();
        copy.setActive(true);
        currentPowerUpList.emplace_back(&copy);
    }
    // Queues the next pass even when the template was null and nothing was spawned, so one unset
    // template does not end the spawning.
    startRoutine("powerUpGenerator", powerUpGenerator());
}

// ---- Resets ---------------------------------------------------------------------------------

void powerUps_::fullReset() {
    log::line("fullReset");
    cancelHeadMeasures();
    cancelPlayerJumpEffect();
    cancelPlayerFreeze();
    cancelBallMeasures();
}

void powerUps_::cancelHeadMeasures() {
    stopRoutine("powerUp_PlayerHeadIncrease");
    stopRoutine("powerUp_PlayerHeadDecrease");
    // Both sides are written, whichever one was affected, since nothing records who had the
    // effect.
    setHeads(0, 1.f);
    setHeads(1, 1.f);
}

void powerUps_::cancelPlayerJumpEffect() {
    stopRoutine("powerUp_PlayerJumpIncrease");
    stopRoutine("powerUp_PlayerJumpDecrease");
    for (int team : {0, 1}) restoreJumps(scene(), team);
}

void powerUps_::cancelPlayerFreeze() {
    stopRoutine("powerUp_PlayerFreeze");
    // Cleared together with the stop, so that the next freeze does not find a side marked as held
    // from before the reset.
    frozenSides_[0] = frozenSides_[1] = false;
    for (int team : {0, 1})
        for (const char* n : {keeperName(team), strikerName(team)})
            if (auto* pc = controller(scene(), n)) pc->unfreezePlayer();
}

void powerUps_::cancelBallMeasures() {
    stopRoutine("powerUp_BallBigger");
    stopRoutine("powerUp_BallSmaller");
    object()->setLocalScale(BallnormalVector3);
}

// ---- Starting an effect: one running timer per family ---------------------------------------

void powerUps_::ballBig() {
    // Both timers go, because both end by writing the normal scale. If a bigger ball started at 0
    // s and a smaller one at 6 s, the first timer would otherwise restore the ball at 10 s, one
    // second before the smaller effect is due to end.
    stopRoutine("powerUp_BallSmaller");
    stopRoutine("powerUp_BallBigger");
    startRoutine("powerUp_BallBigger", powerUp_BallBigger());
}

void powerUps_::ballSmall() {
    stopRoutine("powerUp_BallSmaller");
    stopRoutine("powerUp_BallBigger");
    startRoutine("powerUp_BallSmaller", powerUp_BallSmaller());
}

void powerUps_::PlayerHeadIncrease(int team) {
    stopRoutine("powerUp_PlayerHeadIncrease");
    stopRoutine("powerUp_PlayerHeadDecrease");
    startRoutine("powerUp_PlayerHeadIncrease", powerUp_PlayerHeadIncrease(team));
}

void powerUps_::PlayerHeadDecrease(int team) {
    stopRoutine("powerUp_PlayerHeadIncrease");
    stopRoutine("powerUp_PlayerHeadDecrease");
    startRoutine("powerUp_PlayerHeadDecrease", powerUp_PlayerHeadDecrease(team));
}

void powerUps_::PlayerJumpIncrease(int team) {
    stopRoutine("powerUp_PlayerJumpIncrease");
    stopRoutine("powerUp_PlayerJumpDecrease");
    startRoutine("powerUp_PlayerJumpIncrease", powerUp_PlayerJumpIncrease(team));
}

void powerUps_::PlayerJumpDecrease(int team) {
    stopRoutine("powerUp_PlayerJumpIncrease");
    stopRoutine("powerUp_PlayerJumpDecrease");
    startRoutine("powerUp_PlayerJumpDecrease", powerUp_PlayerJumpDecrease(team));
}

void powerUps_::PlayerFreeze(int team) {
    stopRoutine("powerUp_PlayerFreeze");
    startRoutine("powerUp_PlayerFreeze", powerUp_PlayerFreeze(team));
}

void powerUps_::PlayerBasketIncrease(int team) {
    stopRoutine("powerUp_BasketIncrease");
    stopRoutine("powerUp_BasketDecrease");
    startRoutine("powerUp_BasketIncrease", powerUp_BasketIncrease(team));
}

void powerUps_::PlayerBasketDecrease(int team) {
    stopRoutine("powerUp_BasketIncrease");
    stopRoutine("powerUp_BasketDecrease");
    startRoutine("powerUp_BasketDecrease", powerUp_BasketDecrease(team));
}

// ---- Effects --------------------------------------------------------------------------------

Routine powerUps_::powerUp_BallBigger() {
    // This component sits on the ball, so object() is the ball itself.
    object()->setLocalScale(BallbigVector3);
    co_await WaitForSeconds(10.0);
    object()->setLocalScale(BallnormalVector3);
}

Routine powerUps_::powerUp_BallSmaller() {
    object()->setLocalScale(BallsmallVector3);
    co_await WaitForSeconds(5.0);
    object()->setLocalScale(BallnormalVector3);
}

void powerUps_::setHeads(int team, float s) {
    // Scales part 1 of each player's physicsParts_, skipping players whose list is too short or
    // whose entry is null. The scale is absolute, so repeated calls do not add up.
    for (const char* n : {keeperName(team), strikerName(team)})
        if (auto* pc = controller(scene(), n); pc && pc->physicsParts_.size() > 1 && pc->physicsParts_[1])
            pc->physicsParts_[1]->setLocalScale(glm::vec3(s));
}

Routine powerUps_::powerUp_PlayerHeadIncrease(int whichTeam) {
    setHeads(whichTeam, 2.5f);
    co_await WaitForSeconds(10.0);
    setHeads(whichTeam, 1.f);
}

Routine powerUps_::powerUp_PlayerHeadDecrease(int whichTeam) {
    setHeads(whichTeam, 0.5f);
    co_await WaitForSeconds(10.0);
    setHeads(whichTeam, 1.f);
}

Routine powerUps_::powerUp_PlayerJumpIncrease(int whichTeam) {
    if (auto* s = controller(scene(), strikerName(whichTeam))) s->ziplama_factor = 8800.f;
    if (auto* k = controller(scene(), keeperName(whichTeam))) k->ziplama_factor = 11500.f;
    co_await WaitForSeconds(7.5);
    restoreJumps(scene(), whichTeam);
}

Routine powerUps_::powerUp_PlayerJumpDecrease(int whichTeam) {
    // From the normal values this gives 3800 for the striker and 4400 for the keeper. The end of
    // the effect writes the constants back and does not double.
    if (auto* s = controller(scene(), strikerName(whichTeam))) s->ziplama_factor /= 2.f;
    if (auto* k = controller(scene(), keeperName(whichTeam))) k->ziplama_factor /= 2.f;
    co_await WaitForSeconds(7.5);
    restoreJumps(scene(), whichTeam);
}

Routine powerUps_::powerUp_PlayerFreeze(int whichTeam) {
    // Marked before the wait, so that a later freeze that stops this routine still knows whom to
    // release. If red is frozen at 0 s and blue at 2 s, the second routine frees both at 5 s.
    frozenSides_[whichTeam == 0 ? 0 : 1] = true;  // any other number names blue, as the names do
    for (const char* n : {keeperName(whichTeam), strikerName(whichTeam)})
        if (auto* pc = controller(scene(), n)) pc->freezePlayer();
    co_await WaitForSeconds(3.0);
    // Every side still held, this one's and any whose freeze this one cut short: a side left
    // frozen for good can stand between the other side and the ball, and the match never ends.
    for (int team : {0, 1}) {
        if (!frozenSides_[team]) continue;
        frozenSides_[team] = false;
        for (const char* n : {keeperName(team), strikerName(team)})
            if (auto* pc = controller(scene(), n)) pc->unfreezePlayer();
    }
}

// Sets the goal's height and its vertical position together: in the three sizes used here posY is
// about 0.64 of scaleY, so changing one value alone would shift the goal against the ground.
void powerUps_::setGoal(int team, float scaleY, float posY) {
    // The side's own goal; its z scale keeps its sign (red's goal is mirrored).
    Object* goal = scene().find(team == 0 ? "Kale_Red" : "Kale_Blue");
    if (!goal) return;
    const glm::vec3 s = goal->localScale();
    goal->setLocalScale({4.34f, scaleY, std::copysign(4.705307f, s.z)});
    glm::vec3 p = goal->position();
    p.y = posY;
    goal->setPosition(p);
}

void powerUps_::restoreGoal(int team) {
    setGoal(team, 5.f, 3.18f);
    // The position is read again after setGoal, so the y of 3.18 just written is kept while x goes
    // back to 0.
    if (Object* goal = scene().find(team == 0 ? "Kale_Red" : "Kale_Blue")) {
        glm::vec3 p = goal->position();
        goal->setPosition({0.f, p.y, p.z});
    }
}

Routine powerUps_::powerUp_BasketIncrease(int whichTeam) {
    setGoal(whichTeam, 6.812943f, 4.35f);
    co_await WaitForSeconds(5.0);
    restoreGoal(whichTeam);
}

Routine powerUps_::powerUp_BasketDecrease(int whichTeam) {
    setGoal(whichTeam, 2.881067f, 1.83f);
    co_await WaitForSeconds(7.5);
    restoreGoal(whichTeam);
}

}  // namespace bp
