// A match started from the main menu is played in the scene built afresh for it, so whatever the
// menus did before it, its replay plays the same match again: the same summary for every kind of
// match the menus start, the seed it was built from named, and its file kept in the data folder.
#include "engine/core/engine.h"
#include "match/match_runner.h"
#include "match/replay_file.h"
#include "match/replay_recorder.h"
#include "tests/match/played_match.h"
#include "tests/run_game.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <span>

using namespace bp;

namespace {

namespace fs = std::filesystem;

using Outcome = bp::testing::PlayedMatch;
Outcome run(MatchOptions o) { return bp::testing::playHeadless(std::move(o)); }

// What the match did, without the machine's timing or the seed of the run that reached it.
nlohmann::json outcome(nlohmann::json j) {
    j.erase("wallSeconds");
    j.erase("seed");
    return j;
}

TEST(MenuReplay, EveryMatchTheMenusStartReplaysToTheSameSummary) {
    struct Case {
        const char* journey;
        uint64_t seed;
        const char* mode;
        const char* side;
    };
    const Case cases[] = {{"menu_single_until_end.txt", 5, "single", "blue"}, {"menu_two_players.txt", 2, "two", "both"},
                          {"menu_cpu.txt", 4, "cpu", "none"}, {"tournament_enter.txt", 1, "single", "blue"},
                          {"menu_cpu_level.txt", 6, "single", "blue"}};
    // The sanitized pass plays whole matches many times slower: one kind of match is enough there.
    for (const Case& c : bp::testing::kSanitizedBuild ? std::span<const Case>(cases, 1) : std::span<const Case>(cases)) {
        SCOPED_TRACE(c.journey);
        MatchOptions o;
        o.mode = "";
        o.seed = c.seed;
        o.untilEnd = true;
        o.maxSeconds = 600;
        o.inputsFile = std::string(BP_SOURCE_DIR) + "/journeys/" + c.journey;
        Outcome played = run(o);
        ASSERT_EQ(played.code, 0) << played.err;
        ASSERT_FALSE(played.replay.empty());
        EXPECT_EQ(played.summary["mode"], c.mode);
        EXPECT_EQ(played.summary["playerSide"], c.side);
        EXPECT_EQ(played.summary["seed"], c.seed) << "the summary keeps the run's own seed";

        ReplayFile f;
        std::string why;
        ASSERT_TRUE(decodeReplay(played.replay, f, why)) << why;
        EXPECT_EQ(f.launch, "menu");
        EXPECT_EQ(f.mode, c.mode);
        EXPECT_EQ(played.summary["matchSeed"], f.seed);
        MatchOptions again;
        again.replay = &f;
        Outcome replayed = run(again);
        ASSERT_EQ(replayed.code, 0) << replayed.err;
        EXPECT_EQ(outcome(replayed.summary), outcome(played.summary));
        EXPECT_EQ(replayed.summary["seed"], f.seed);
    }
}

TEST(MenuReplay, TheMatchesOfOneRunAreBuiltFromSeedsOfTheirOwnAndKeptInTheDataFolder) {
    // Three whole matches take minutes under the sanitizers; the first test plays one there.
    if (bp::testing::kSanitizedBuild) GTEST_SKIP() << "too slow under the sanitizers; the plain build plays it";
    const fs::path dir = fs::temp_directory_path() / ("bp_menu_replay_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // The same journey twice from one run's seed builds its match from the same seed; another
    // run's seed builds another match.
    auto seedOf = [&](uint64_t runSeed) {
        MatchOptions o;
        o.mode = "";
        o.seed = runSeed;
        o.untilEnd = true;
        o.inputsFile = std::string(BP_SOURCE_DIR) + "/journeys/menu_single_until_end.txt";
        o.replayDataDir = dir;
        Outcome r = run(o);
        EXPECT_EQ(r.code, 0) << r.err;
        return r.summary.value("matchSeed", uint64_t(0));
    };
    const uint64_t first = seedOf(5);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(seedOf(5), first);
    EXPECT_NE(seedOf(6), first);
    // Each match its file, read back whole and of this build.
    size_t files = 0;
    for (auto& entry : fs::directory_iterator(replaysFolder(dir))) {
        ReplayFile f;
        std::string why;
        EXPECT_TRUE(readReplayFile(entry.path(), f, why)) << why;
        EXPECT_EQ(f.launch, "menu");
        ++files;
    }
    EXPECT_EQ(files, 3u);
    fs::remove_all(dir);
}

TEST(MenuReplay, ARematchFromTheWinnerPanelIsAMatchOfItsOwn) {
    if (bp::testing::kSanitizedBuild) GTEST_SKIP() << "too slow under the sanitizers; the plain build plays it";
    const fs::path dir = fs::temp_directory_path() / ("bp_menu_rematch_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    MatchOptions o;
    o.mode = "";
    o.seed = 5;
    o.maxSeconds = 170;
    o.inputsFile = std::string(BP_SOURCE_DIR) + "/journeys/menu_single_rematch.txt";
    o.replayDataDir = dir;
    Outcome played = run(o);
    ASSERT_EQ(played.code, 0) << played.err;
    EXPECT_EQ(played.summary["ended"], true) << "the summary is the first match's";
    std::vector<ReplayFile> files;
    for (auto& entry : fs::directory_iterator(replaysFolder(dir))) {
        ReplayFile f;
        std::string why;
        ASSERT_TRUE(readReplayFile(entry.path(), f, why)) << why;
        files.push_back(std::move(f));
    }
    ASSERT_EQ(files.size(), 2u) << "the match and its rematch";
    EXPECT_NE(files[0].seed, files[1].seed);
    for (const ReplayFile& f : files) {
        MatchOptions again;
        again.replay = &f;
        Outcome replayed = run(again);
        ASSERT_EQ(replayed.code, 0) << replayed.err;
        EXPECT_EQ(replayed.summary["mode"], "single");
        // The first ran to its end; the rematch was cut off by the end of the run, a minute in.
        if (f.seed == played.summary["matchSeed"]) {
            EXPECT_EQ(outcome(replayed.summary), outcome(played.summary));
        } else {
            EXPECT_EQ(replayed.summary["ended"], false);
            EXPECT_GT(replayed.summary["simulatedSeconds"].get<double>(), 30.0);
        }
    }
    fs::remove_all(dir);
}

}  // namespace
