// Whole journeys through the menus, each a script in journeys/ played by the real game binary
// headless on a fresh data folder, then checked through `brawlpitch store dump` as a player's
// support would.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/run_game.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using GameRun = bp::testing::RunResult;
// Runs the game as a separate process and judges it by what it leaves behind: the exit code, the
// JSON summary in its output, its log and its saved keys. play hands a script and the test's
// folder to one run, and dump starts another process to read the keys back. A further run on the
// same folder acts as the next launch, so the folder may be cleared only between cases that must
// not share a store.
GameRun game(const std::string& args) { return bp::testing::runGame(args); }

class Journeys : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests running side by side out of each other's
        // folders. Anything left there earlier is removed first.
        dir = fs::temp_directory_path() /
              ("bp_journey_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    GameRun play(const std::string& script, const std::string& flags) {
        return game("--headless " + flags + " --inputs " + std::string(BP_SOURCE_DIR) + "/journeys/" + script +
                    " --data-dir " + dir.string());
    }
    nlohmann::json dump() {
        GameRun r = game("store dump --data-dir " + dir.string());
        EXPECT_EQ(r.code, 0) << r.output;
        // Parsing with exceptions off gives a discarded value for bad JSON instead of throwing.
        return nlohmann::json::parse(r.output, nullptr, false);
    }
    std::string log() {
        std::ifstream f(dir / "brawlpitch.log");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    nlohmann::json summary(const GameRun& r) {
        auto at = r.output.find("{\"mode\"");
        // Takes everything from the summary's opening to the end of the output, so the summary
        // must be the last thing printed. Without one the result is a null value, and comparisons
        // on its fields fail instead of crashing.
        return at == std::string::npos ? nlohmann::json() : nlohmann::json::parse(r.output.substr(at), nullptr, false);
    }
    fs::path dir;
};

TEST_F(Journeys, EveryLocalModeFromTheMenuPlaysToItsEnd) {
    struct Case {
        const char* script;
        const char* flags;
        const char* mode;
    };
    for (const Case& c : {Case{"menu_two_players.txt", "--seed 2 --until-end --summary", "two"},
                          Case{"menu_cpu.txt", "--seed 4 --until-end --summary", "cpu"}}) {
        SCOPED_TRACE(c.script);
        // Clears the previous case's store, so the 150 gold below belongs to this run alone.
        fs::remove_all(dir);
        GameRun r = play(c.script, c.flags);
        ASSERT_EQ(r.code, 0) << r.output;
        auto s = summary(r);
        EXPECT_EQ(s["mode"], c.mode);
        EXPECT_EQ(s["ended"], true);
        EXPECT_NE(s["winner"], "none");
        auto keys = dump();
        EXPECT_EQ(keys["sira_customizePanel"], 2);
        EXPECT_EQ(keys["currentGold_"], 150);  // no prize outside a single-player win
        EXPECT_EQ(keys["FirstLogin"], 1);
        EXPECT_EQ(keys["firstOpenforDailyRew"], 1);
    }
}

TEST_F(Journeys, ASinglePlayerWinPaysFifty) {
    // No ads, so the between-match video's gold stays out of it.
    GameRun r = play("menu_single_win.txt", "--seed 2 --max-seconds 120 --summary --ads none");
    ASSERT_EQ(r.code, 0) << r.output;
    auto s = summary(r);
    EXPECT_EQ(s["mode"], "single");
    EXPECT_EQ(s["winner"], "blue");
    auto keys = dump();
    // The starting 150 plus the prize of 50.
    EXPECT_EQ(keys["currentGold_"], 200);
    EXPECT_EQ(keys["sira_customizePanel"], 0);
    EXPECT_EQ(keys["isMultiplayer_"], 0);
}

TEST_F(Journeys, TheCpuLevelChosenOnTheMatchSettingsIsPlayedAndKept) {
    GameRun r = play("menu_cpu_level.txt", "--seed 5 --until-end --summary");
    ASSERT_EQ(r.code, 0) << r.output;
    auto s = summary(r);
    EXPECT_EQ(s["mode"], "single");
    EXPECT_EQ(s["ended"], true);
    EXPECT_EQ(s["winner"], "red");
    // The stored level 2 and the log's "hard" must name the same choice, so both the saved value
    // and the one played are checked.
    EXPECT_EQ(dump()["cpuLevelStatus_"], 2);
    EXPECT_NE(log().find("CPU level: hard"), std::string::npos);

}

TEST_F(Journeys, AKitBoughtIsPaidForOwnedByEveryRoleAndWorn) {
    GameRun r = play("menu_kit_bought.txt", "--seed 3 --max-seconds 20");
    ASSERT_EQ(r.code, 0) << r.output;
    auto keys = dump();
    EXPECT_EQ(keys["currentGold_"], 50);
    EXPECT_EQ(keys["sira_bluepivot"], 1);
    for (const char* role : {"BluePivot", "BlueGuard", "RedPivot", "RedGuard"}) {
        // Lock keys are built from role and kit number, such as formalarLockStatusBluePivot1. Kit
        // 1 must be open for every role, while kit 2 shows that nothing else was unlocked.
        EXPECT_EQ(keys[std::string("formalarLockStatus") + role + "1"], 0) << role;
        EXPECT_EQ(keys[std::string("formalarLockStatus") + role + "2"], 1) << role;
    }
    EXPECT_NE(log().find("buy with gold"), std::string::npos);
}

TEST_F(Journeys, TheSettingsToggledAreKeptForTheNextLaunch) {
    GameRun first = play("menu_settings_toggle.txt", "--max-seconds 6");
    ASSERT_EQ(first.code, 0) << first.output;
    auto keys = dump();
    EXPECT_EQ(keys["musicToggleStatus"], 1);
    EXPECT_EQ(keys["effectToggleStatus"], 1);
    EXPECT_EQ(keys["replaysToggleStatus"], 1);
    EXPECT_EQ(keys["twoButtonsToggleStatus"], 0);
    EXPECT_EQ(keys["endlessToggleStatus"], 1);
    // The next launch: replays offered, two kick buttons a side.
    GameRun next = play("menu_settings_kept.txt", "--max-seconds 10");
    EXPECT_EQ(next.code, 0) << next.output;
    EXPECT_EQ(dump()["twoButtonsToggleStatus"], 0);
}

TEST_F(Journeys, TheBackKeyClosesPanelsInPriorityOrderThenTwoPressesQuit) {
    GameRun r = play("menu_back_keys.txt", "--max-seconds 60");
    ASSERT_EQ(r.code, 0) << r.output;
    std::string l = log();
    // find returns the first place each text appears in the log, so comparing positions compares
    // the order of events. All three must be found first, since npos is the largest value and
    // would make a comparison meaningless.
    auto daily = l.find("dailyRewardOpenFlag"), warning = l.find("insuffGold_formClose"), quit = l.find("App quit");
    ASSERT_NE(daily, std::string::npos) << l;
    ASSERT_NE(warning, std::string::npos) << l;
    ASSERT_NE(quit, std::string::npos) << l;
    EXPECT_LT(daily, warning);
    EXPECT_LT(warning, quit);
    auto keys = dump();
    EXPECT_EQ(keys["currentGold_"], 150);  // the kit too dear was not bought
    // Kit 39 is in the 500 tier and the wallet holds 150, so its lock must stay at 1.
    EXPECT_EQ(keys["formalarLockStatusBluePivot39"], 1);
    EXPECT_EQ(keys["sira_bluepivot"], 0);
}

TEST_F(Journeys, ADailyClaimCutOffByAKillIsPaidOnceAtTheNextStart) {
    // The variable is set in front of the command, so it applies to this one run and the later
    // starts are not killed.
    std::string cmd = "BP_KILL_AT=daily-claimed " + std::string(BP_BINARY_DIR) + "/app/brawlpitch --headless --max-seconds 6 --inputs " +
                      std::string(BP_SOURCE_DIR) + "/journeys/menu_daily_claim.txt --data-dir " + dir.string() +
                      " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    // system returns the shell's wait status. A killed game may show up as a signal or as a
    // nonzero exit code, so only a normal exit with 0 is ruled out.
    ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run was meant to be killed";
    auto keys = dump();
    EXPECT_EQ(keys["currentGold_"], 150);
    // The claim was saved before the kill but not credited, so the 100 is still owed next to an
    // unchanged 150.
    EXPECT_EQ(keys["dailyRewardOwed"], 100);
    // The next start pays what the claim owed, once.
    GameRun next = game("--headless --frames 30 --data-dir " + dir.string());
    EXPECT_EQ(next.code, 0) << next.output;
    keys = dump();
    EXPECT_EQ(keys["currentGold_"], 250);
    EXPECT_EQ(keys["dailyRewardOwed"], 0);
    // One more start must find nothing owed and leave the wallet at 250.
    EXPECT_EQ(game("--headless --frames 30 --data-dir " + dir.string()).code, 0);
    EXPECT_EQ(dump()["currentGold_"], 250);
}

TEST_F(Journeys, ADailyClaimPaysOneHundred) {
    GameRun r = play("menu_daily_claim.txt", "--max-seconds 6");
    ASSERT_EQ(r.code, 0) << r.output;
    auto keys = dump();
    // The same script without the kill ends at the same 150 + 100, with the debt already cleared
    // within the run.
    EXPECT_EQ(keys["currentGold_"], 250);
    EXPECT_EQ(keys["dailyRewardOwed"], 0);
    EXPECT_EQ(keys["firstOpenforDailyRew"], 1);
}

}  // namespace
