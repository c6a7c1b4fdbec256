// Whole matches headless through the real scene and physics: CPU against CPU over twenty seeds,
// and a single-player match nobody touches. Slow (minutes under sanitizers): CTest label "long".
#include "match/match_runner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

using namespace bp;

namespace {

nlohmann::json play(const std::string& mode, uint64_t seed) {
    MatchOptions o;
    o.mode = mode;
    o.seed = seed;
    o.untilEnd = true;
    o.maxSeconds = 900;
    o.summary = true;
    std::ostringstream out, err;
    EXPECT_EQ(runHeadlessMatch(o, out, err), 0) << err.str();
    return nlohmann::json::parse(out.str());
}

TEST(WholeMatch, CpuAgainstCpuEndsOnThreeGoalsAndBothSidesWin) {
    int blueWins = 0, redWins = 0;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        auto s = play("cpu", seed);
        std::cout << s.dump() << "\n";
        EXPECT_TRUE(s["ended"].get<bool>()) << s.dump();
        EXPECT_LE(s["simulatedSeconds"].get<double>(), 900.0);
        EXPECT_EQ(std::max(s["blueGoals"].get<int>(), s["redGoals"].get<int>()), 3) << s.dump();
        EXPECT_TRUE(s["faults"].empty()) << s.dump();
        blueWins += s["winner"] == "blue";
        redWins += s["winner"] == "red";
    }
    EXPECT_GE(blueWins, 5);
    EXPECT_GE(redWins, 5);
}

TEST(WholeMatch, ANobodyAtTheButtonsSinglePlayerMatchIsWonByTheCpu) {
    auto s = play("single", 1);
    std::cout << s.dump() << "\n";
    EXPECT_TRUE(s["ended"].get<bool>()) << s.dump();
    EXPECT_EQ(s["winner"], "red");
    EXPECT_EQ(s["redGoals"], 3);
    EXPECT_TRUE(s["faults"].empty()) << s.dump();
}

}  // namespace
