// The kick buttons' operations on the real players: which players each moves, and the two guard
// kinds that hold kicks back in online matches.
#include "main_script_fixture.h"

using namespace bp;
using bp::testing::GameScene;

namespace {

using Op = void (PlayerButtonControls::*)();

// One row per button operation. `hold` and `release` are member pointers, so one loop can call
// them all on the same controls object, and `guard` picks the expected column of the guard test
// that applies to the row.
struct Pair {
    const char* name;
    Op hold, release;
    std::vector<const char*> players;
    char guard;  // 'A' or 'B'
};

// `op` is pasted into both member names and quoted for the failure message, so a row can't pair
// one button's hold with another's release. The player names come last because their number
// differs from row to row.
#define BP_PAIR(op, guard, ...) \
    Pair{#op, &PlayerButtonControls::op##Hold, &PlayerButtonControls::op##Release, {__VA_ARGS__}, guard}

const std::vector<Pair>& pairs() {
    static const std::vector<Pair> p = {
        BP_PAIR(oneplayer_onebuttonmodeKick, 'A', "BluePlayer1", "BluePlayer2"),
        BP_PAIR(oneplayerRed_twobuttonsmode1Kick, 'A', "BluePlayer2"),
        BP_PAIR(oneplayerRed_twobuttonsmode2Kick, 'A', "BluePlayer1"),
        BP_PAIR(twoplayersBlue_onebuttonmodeKick, 'A', "BluePlayer1", "BluePlayer2"),
        BP_PAIR(twoplayersRed_onebuttonmodeKick, 'A', "RedPlayer1", "RedPlayer2"),
        BP_PAIR(twoplayersBlue_twobuttonsmode1Kick, 'A', "BluePlayer2"),
        BP_PAIR(twoplayersBlue_twobuttonsmode2Kick, 'A', "BluePlayer1"),
        BP_PAIR(twoplayersRed_twobuttonsmode1Kick, 'A', "RedPlayer2"),
        BP_PAIR(twoplayersRed_twobuttonsmode2Kick, 'A', "RedPlayer1"),
        BP_PAIR(multiplayer_onebuttonBluemodeKick, 'B', "BluePlayer1", "BluePlayer2"),
        BP_PAIR(multiplayerBlue_twobuttonsmode1Kick, 'B', "BluePlayer2"),
        BP_PAIR(multiplayerBlue_twobuttonsmode2Kick, 'B', "BluePlayer1"),
        BP_PAIR(multiplayer_onebuttonRedmodeKick, 'B', "RedPlayer1", "RedPlayer2"),
        BP_PAIR(multiplayerRed_twobuttonsmode1Kick, 'B', "RedPlayer2"),
        BP_PAIR(multiplayerRed_twobuttonsmode2Kick, 'B', "RedPlayer1"),
    };
    return p;
}

// shooting() reports players in this order, and the last test compares against it without sorting,
// so the blue names must stay ahead of the red.
constexpr const char* kAll[4] = {"BluePlayer1", "BluePlayer2", "RedPlayer1", "RedPlayer2"};

std::vector<std::string> shooting(GameScene& g) {
    std::vector<std::string> v;
    for (const char* n : kAll)
        if (g.player(n)->isShootingNow) v.push_back(n);
    return v;
}

TEST(KickButtons, EachOperationMovesExactlyItsPlayers) {
    GameScene g;
    auto* b = g.buttons();
    for (const Pair& p : pairs()) {
        (b->*p.hold)();
        // Both lists are sorted so that only the set of players matters, not the order a row names
        // them in.
        std::vector<std::string> expect(p.players.begin(), p.players.end());
        std::sort(expect.begin(), expect.end());
        auto got = shooting(g);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expect) << p.name;
        (b->*p.release)();
        // All rows share one game, so a kick left held here would show up in the next row's list.
        EXPECT_TRUE(shooting(g).empty()) << p.name;
    }
}

TEST(KickButtons, GuardsHoldKicksBackOnlineAndReleasesAlwaysLetGo) {
    struct Case {
        int multiplayer;
        bool canGoal, macBittimi;
        bool actsA, actsB;
    };
    const Case cases[] = {
        {0, true, false, true, true},   {0, false, true, true, false},  // offline: A always acts
        {1, true, false, true, true},   {1, false, false, false, false}, // 5 s after a goal
        {1, true, true, false, true},                                  // after the final goal
        {2, true, false, false, true},                                 // any other value blocks A
    };
    GameScene g;
    auto* b = g.buttons();
    for (const Case& c : cases) {
        g.store().setInt(keys::isMultiplayer_, c.multiplayer);
        for (const Pair& p : pairs()) {
            // Opens the guards and releases first, so that a kick seen after the hold below can
            // only come from that hold.
            g.m->canGoal = true;
            g.m->macBittimi = false;
            (b->*p.release)();
            g.m->canGoal = c.canGoal;
            g.m->macBittimi = c.macBittimi;
            (b->*p.hold)();
            // Only whether anybody kicks is compared. In the row {1, true, true, false, true}, for
            // example, an 'A' hold must leave the list empty while a 'B' hold must fill it.
            bool acts = p.guard == 'A' ? c.actsA : c.actsB;
            EXPECT_EQ(!shooting(g).empty(), acts) << p.name << " multiplayer " << c.multiplayer << " canGoal "
                                                  << c.canGoal << " macBittimi " << c.macBittimi;
            // A kick held before the guard closed is always let go.
            g.m->canGoal = true;
            g.m->macBittimi = false;
            (b->*p.hold)();
            // Both flags change to their blocking values while the button is still down.
            g.m->canGoal = false;
            g.m->macBittimi = true;
            (b->*p.release)();
            EXPECT_TRUE(shooting(g).empty()) << p.name;
        }
    }
}

TEST(KickButtons, OneSidesButtonLeavesTheOtherSideAlone) {
    GameScene g;
    auto* b = g.buttons();
    b->twoplayersBlue_onebuttonmodeKickHold();
    b->twoplayersRed_onebuttonmodeKickHold();
    b->twoplayersRed_onebuttonmodeKickRelease();
    // Both teams were kicking, so the blue pair left over shows that red's release cleared its own
    // players only.
    EXPECT_EQ(shooting(g), (std::vector<std::string>{"BluePlayer1", "BluePlayer2"}));
}

}  // namespace
