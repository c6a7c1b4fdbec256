// The tournament played by the real game binary from a fresh data folder, and cut off by kills at
// the moments where gold changes hands: the fee, the middle of a fixture match and a reward. After
// every kill the next launch finds a fee paid with its entry or neither, and a reward paid whole
// with its tournament closed or neither; never half, never twice.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/run_game.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using bp::testing::RunResult;

std::string journey(const std::string& script) { return std::string(BP_SOURCE_DIR) + "/journeys/" + script; }

class TournamentJourneys : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("bp_tournament_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    RunResult play(const std::string& script, const std::string& flags) {
        return bp::testing::runGame("--headless " + flags + " --inputs " + journey(script) + " --data-dir " +
                                    dir.string());
    }
    // The same run with the process killing itself at the named moment; true when it was killed.
    bool playKilledAt(const std::string& moment, const std::string& script, const std::string& flags) {
        const std::string cmd = "BP_KILL_AT=" + moment + " " + std::string(BP_BINARY_DIR) + "/app/brawlpitch --headless " +
                                flags + " --inputs " + journey(script) + " --data-dir " + dir.string() +
                                " >/dev/null 2>&1";
        const int status = std::system(cmd.c_str());
        return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    nlohmann::json dump() {
        RunResult r = bp::testing::runGame("store dump --data-dir " + dir.string());
        EXPECT_EQ(r.code, 0) << r.output;
        return nlohmann::json::parse(r.output, nullptr, false);
    }
    // A later launch opens on the menu: the cross-promotion that a launch may show is kept away.
    void nextLaunchOnTheMenu() {
        RunResult r = bp::testing::runGame("store set adsShowd 1 --data-dir " + dir.string());
        ASSERT_EQ(r.code, 0) << r.output;
    }
    std::string log() {
        std::ifstream f(dir / "brawlpitch.log");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    fs::path dir;
};

TEST_F(TournamentJourneys, LevelOneFromAFreshFolderIsWonPaidAndOpensLevelTwo) {
    RunResult r = play("tournament_level1.txt", "--seed 8 --ads none --max-seconds 240");
    ASSERT_EQ(r.code, 0) << r.output;
    auto keys = dump();
    EXPECT_EQ(keys["currentGold_"], 150 - 100 + 150);
    EXPECT_EQ(keys["tournament_1completed_1time"], 1);
    EXPECT_EQ(keys.value("tournament_2completed_1time", 0), 0);
    EXPECT_EQ(keys["is_in_tournament"], 0);
    EXPECT_EQ(keys["tournamentMatchStatus"], 0);
    EXPECT_EQ(keys["currentCountry"], "");
    const std::string l = log();
    for (const char* line : {"ilk girdin fikstur acildi", "ilk mac win", "ikinci mac win", "1 - 250"})
        EXPECT_NE(l.find(line), std::string::npos) << line;
    EXPECT_EQ(l.find("amateur tamamla"), std::string::npos);  // level 2's cup asked for its fee
}

TEST_F(TournamentJourneys, AFeeIsPaidWithItsEntryOrNotAtAll) {
    // Killed in the frame that pays: neither the gold nor the entry is gone.
    ASSERT_TRUE(playKilledAt("tournament-fee-paid", "tournament_enter.txt", "--ads none --max-seconds 20"));
    auto keys = dump();
    EXPECT_EQ(keys["currentGold_"], 150);
    EXPECT_EQ(keys.value("is_in_tournament", 0), 0);
    EXPECT_EQ(keys.value("whichTournament", 0), 0);

    // Killed a frame later, at the country: the fee is paid and the entry is there to resume.
    fs::remove_all(dir);
    ASSERT_TRUE(playKilledAt("tournament-country-picked", "tournament_enter.txt", "--ads none --max-seconds 20"));
    keys = dump();
    EXPECT_EQ(keys["currentGold_"], 50);
    EXPECT_EQ(keys["is_in_tournament"], 1);
    EXPECT_EQ(keys["whichTournament"], 1);
    EXPECT_EQ(keys.value("CountrySelected", 0), 0);
    nextLaunchOnTheMenu();
    RunResult r = play("tournament_resume_chooser.txt", "--ads none --max-seconds 8");
    ASSERT_EQ(r.code, 0) << r.output;
    keys = dump();
    EXPECT_EQ(keys["currentGold_"], 50);  // no second fee
    EXPECT_EQ(keys["CountrySelected"], 1);
    EXPECT_EQ(keys["currentCountry"], "BRA");
}

TEST_F(TournamentJourneys, AMatchCutOffByAKillCountsAsLostAndItsRewardIsPaidOnce) {
    ASSERT_TRUE(playKilledAt("tournament-rematch-refused", "tournament_enter.txt", "--seed 2 --ads none --max-seconds 20"));
    auto keys = dump();
    EXPECT_EQ(keys["currentGold_"], 50);
    EXPECT_EQ(keys["is_in_tournament"], 1);
    EXPECT_EQ(keys["tournamentMatchStatus"], 1);
    EXPECT_EQ(keys.value("tournament_firstMatch_Status", 0), 0);
    nextLaunchOnTheMenu();

    // Killed in the frame of the claim: nothing paid, and the claim is still there.
    ASSERT_TRUE(playKilledAt("tournament-reward-paid", "tournament_resume_fixture.txt", "--ads none --max-seconds 14"));
    keys = dump();
    EXPECT_EQ(keys["currentGold_"], 50);
    EXPECT_EQ(keys["is_in_tournament"], 1);

    // Killed while the coins fly: the whole consolation is paid and the tournament is over.
    ASSERT_TRUE(playKilledAt("tournament-reward-counting", "tournament_resume_fixture.txt", "--ads none --max-seconds 14"));
    keys = dump();
    EXPECT_EQ(keys["currentGold_"], 75);
    EXPECT_EQ(keys["is_in_tournament"], 0);
    EXPECT_EQ(keys["tournamentMatchStatus"], 0);

    // Nothing is left to claim a second time: the cup asks for a new fee instead.
    RunResult r = play("tournament_resume_fixture.txt", "--ads none --max-seconds 14");
    EXPECT_NE(r.code, 0);  // the script's claim never comes
    keys = dump();
    EXPECT_EQ(keys["currentGold_"], 75);
    EXPECT_EQ(keys["is_in_tournament"], 0);
}

}  // namespace
