/*
 * Turns the ball's contact with a pickup into an effect on the right side. Two lookups at the
 * start find the match script and the ball's powerUps_; on contact the pickup's colour and name
 * select a table row, and powerUps_::lastHit selects which of the row's two sides is passed on.
 * The effect's timer then runs on the ball's component, so it outlives the pickup, which is
 * destroyed straight away.
 */
#include "extras/power_ups_taken.h"

#include "engine/core/scene.h"
#include "engine/log/log.h"
#include "extras/effect_controller.h"
#include "extras/power_ups.h"
#include "match/main_script.h"

#include <string_view>

namespace bp {

namespace {

enum class Op { BallBig, BallSmall, HeadIncrease, HeadDecrease, JumpIncrease, JumpDecrease, Freeze,
                BasketIncrease, BasketDecrease };

// Who receives a pickup's effect: the side that touched the ball last ("own") or the other one.
struct Row {
    std::string_view colour;
    std::string_view name;
    Op op;
    int teamWhenRed;   // 0 red, 1 blue; unused by the yellow kinds
    int teamWhenBlue;
};

// Rows are found by exact colour and name, so these strings must match the names the spawner gives
// its copies. The team columns already settle "own" and "opponent": with red as the last to touch,
// REDpowerupHeadOppIncrease gives 1, and blue's heads grow.
constexpr Row kRows[] = {
    {"yellow", "YELLOWpowerupballBiggerObj", Op::BallBig, 0, 0},
    {"yellow", "YELLOWpowerupballSmallerObj", Op::BallSmall, 0, 0},
    {"green", "GREENpowerupHeadOwnIncrease", Op::HeadIncrease, 0, 1},
    {"green", "GREENpowerupHeadOppDecrease", Op::HeadDecrease, 1, 0},
    {"green", "GREENpowerupPlayerJumpIncrease", Op::JumpIncrease, 0, 1},
    {"green", "GREENpowerupPlayerOppFreeze", Op::Freeze, 1, 0},
    {"green", "GREENpowerupBasketSmaller", Op::BasketDecrease, 0, 1},
    {"green", "GREENpowerupBasketOwnDecrease", Op::BasketDecrease, 0, 1},
    {"green", "GREENpowerupBasketOppIncrease", Op::BasketIncrease, 1, 0},
    {"red", "REDpowerupHeadOppIncrease", Op::HeadIncrease, 1, 0},
    {"red", "REDpowerupHeadOwnDecrease", Op::HeadDecrease, 0, 1},
    {"red", "REDpowerupPlayerJumpDecrease", Op::JumpDecrease, 0, 1},
    {"red", "REDpowerupPlayerOwnFreeze", Op::Freeze, 0, 1},
    {"red", "REDpowerupBasketBigger", Op::BasketIncrease, 0, 1},
    {"red", "REDpowerupBasketOppDecrease", Op::BasketDecrease, 1, 0},
    {"red", "REDpowerupBasketOwnIncrease", Op::BasketIncrease, 0, 1},
};

void apply(powerUps_& u, Op op, int team) {
    switch (op) {
        // The two ball operations have no side and ignore the team.
        case Op::BallBig: u.ballBig(); break;
        case Op::BallSmall: u.ballSmall(); break;
        case Op::HeadIncrease: u.PlayerHeadIncrease(team); break;
        case Op::HeadDecrease: u.PlayerHeadDecrease(team); break;
        case Op::JumpIncrease: u.PlayerJumpIncrease(team); break;
        case Op::JumpDecrease: u.PlayerJumpDecrease(team); break;
        case Op::Freeze: u.PlayerFreeze(team); break;
        case Op::BasketIncrease: u.PlayerBasketIncrease(team); break;
        case Op::BasketDecrease: u.PlayerBasketDecrease(team); break;
    }
}

}  // namespace

void powerUps_Taken::start() {
    // Either pointer stays null if its object is not found: without m a contact is ignored,
    // without u a matching pickup is removed with no effect.
    if (Object* o = scene().find("MainObj")) m = o->get<MainScript>();
    if (Object* o = scene().find("SoccerBall")) u = o->get<powerUps_>();
}

void powerUps_Taken::onTriggerEnter(const TriggerEvent& t) {
    // Only the ball takes a pickup; a player running through it changes nothing.
    if (!m || !m->powerUps || t.otherName != "SoccerBall") return;
    log::line("Ball triggered to powerup.");
    if (Object* fx = scene().findWithTag("effectSource"))
        if (auto* e = fx->get<effectController>()) e->playPopTake();
    // The effect copy appears at the ball's position, not the pickup's, with the identity rotation
    // (glm takes w first).
    if (m->takenObj && t.other)
        scene().instantiate(*m->takenObj, t.other->position(), glm::quat(1.f, 0.f, 0.f, 0.f)).setActive(true);

    const std::string& name = object()->name();
    for (const Row& row : kRows) {
        if (row.colour != thisPowerUp || row.name != name) continue;
        if (u) {
            const std::string& side = u->lastHit;
            // Yellow is tested before the side, so the ball kinds work even while lastHit is
            // empty.
            if (row.colour == "yellow") apply(*u, row.op, 0);
            // Nobody has touched the ball since the kick-off: the pickup is wasted.
            else if (side == "red") apply(*u, row.op, row.teamWhenRed);
            else if (side == "blue") apply(*u, row.op, row.teamWhenBlue);
        }
        // Runs for a wasted pickup too. The name reference belongs to this object, so the method
        // returns without reading it again.
        scene().destroy(object());
        return;
    }
}

}  // namespace bp
