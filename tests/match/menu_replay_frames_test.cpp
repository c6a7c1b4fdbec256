// The scene a menu match is played in is built afresh for it and launches its match 12 frames in,
// opening, as every game scene does, on the main menu. Its picture leaves that menu out: from its
// first frame it shows nothing the match itself does not show, and drawing changes nothing in play.
#include "engine/core/engine.h"
#include "match/fresh_match.h"
#include "match/match_runner.h"
#include "tests/match/played_match.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace bp;

namespace {

struct Journey {
    nlohmann::json summary;
    // What each frame of the scene built for the match drew, from its first frame.
    std::vector<std::set<std::string>> rebuiltFrames;
};

Journey play(const char* journey, uint64_t seed, bool draw) {
    ScratchGame g;
    EXPECT_TRUE(g.ok()) << g.error();
    Engine& e = g.engine();
    Journey j;
    uint64_t builtFor = 0;
    if (draw)
        e.render = [&] {
            FreshMatches* f = FreshMatches::of(e);
            if (!f || !f->matchSeed()) return;
            if (f->matchSeed() != builtFor) {
                builtFor = f->matchSeed();
                j.rebuiltFrames.clear();
            }
            j.rebuiltFrames.push_back(bp::testing::shownUiParts(e.scene()));
        };
    MatchOptions o;
    o.mode = "";
    o.seed = seed;
    o.maxSeconds = 8;
    o.summary = true;
    o.inputsFile = std::string(BP_SOURCE_DIR) + "/journeys/" + journey;
    std::ostringstream out, err;
    EXPECT_EQ(runHeadlessMatch(e, o, out, err), 0) << err.str();
    j.summary = nlohmann::json::parse(out.str(), nullptr, false);
    if (j.summary.is_object()) j.summary.erase("wallSeconds");
    return j;
}

}  // namespace

TEST(MenuMatchPicture, TheRebuiltSceneShowsNoMenuFrame) {
    for (const char* journey : {"menu_cpu.txt", "menu_single_until_end.txt", "menu_two_players.txt"}) {
        SCOPED_TRACE(journey);
        const Journey drawn = play(journey, 4, true);
        ASSERT_GT(drawn.rebuiltFrames.size(), 120u) << "the match was never launched in a scene of its own";
        // A second into the match, what it shows is its own picture.
        const std::set<std::string> match = drawn.rebuiltFrames[kMatchStartFrames + 60];
        EXPECT_TRUE(match.count("InGameHUD")) << ::testing::PrintToString(match);
        for (size_t f = 0; f < drawn.rebuiltFrames.size(); ++f) {
            for (const std::string& part : drawn.rebuiltFrames[f])
                EXPECT_TRUE(match.count(part)) << "frame " << f << " of the rebuilt scene shows " << part;
            EXPECT_FALSE(drawn.rebuiltFrames[f].count("MainMenuButtonsPanel")) << "frame " << f;
        }
        // The match's own picture comes with the launch.
        EXPECT_TRUE(drawn.rebuiltFrames[kMatchStartFrames].count("InGameHUD"));
        // Leaving the menu out of the picture is the picture's business only.
        EXPECT_EQ(drawn.summary, play(journey, 4, false).summary);
    }
}
