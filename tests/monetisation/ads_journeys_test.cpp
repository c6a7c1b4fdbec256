// Ads in whole journeys: the game binary headless on a fresh data folder, driven by the scripts
// in journeys/, then read back through `brawlpitch store dump` and the log. Among them the crash
// trials: a run killed while a video's gold is on its way leaves all of it or none of it.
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

class AdJourneys : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("bp_ads_journey_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string script(const std::string& name) { return std::string(BP_SOURCE_DIR) + "/journeys/" + name; }
    RunResult play(const std::string& name, const std::string& flags) {
        return bp::testing::runGame("--headless " + flags + " --inputs " + script(name) + " --data-dir " + dir.string());
    }
    // A launch that only gets through the first start (its daily gift keeps the promotion away).
    void firstLaunch() {
        ASSERT_EQ(bp::testing::runGame("--headless --frames 30 --data-dir " + dir.string()).code, 0);
    }
    nlohmann::json dump() {
        RunResult r = bp::testing::runGame("store dump --data-dir " + dir.string());
        EXPECT_EQ(r.code, 0) << r.output;
        return nlohmann::json::parse(r.output, nullptr, false);
    }
    std::string log() {
        std::ifstream f(dir / "brawlpitch.log");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    bool logged(const std::string& line) { return log().find(line) != std::string::npos; }
    size_t times(const std::string& line) {
        const std::string l = log();
        size_t n = 0;
        for (size_t at = l.find(line); at != std::string::npos; at = l.find(line, at + 1)) ++n;
        return n;
    }
    fs::path dir;
};

TEST_F(AdJourneys, AVideoWatchedForGoldPaysOneHundredAndTwenty) {
    RunResult r = play("ads_video_gold.txt", "--max-seconds 14");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(dump()["currentGold_"], 270);
    EXPECT_TRUE(logged("Ad Loaded: rewardedVideo"));
    EXPECT_TRUE(logged("Ad player: rewardedVideo on the screen"));
    EXPECT_TRUE(logged("Ad player: rewardedVideo watched to the end"));
    EXPECT_EQ(times("Ad Reward 100 gold"), 1u);
}

TEST_F(AdJourneys, EveryOtherEndOfTheVideoPaysNothing) {
    struct Case {
        const char* ads;
        const char* line;
    };
    for (Case c : {Case{"skip", "Ad skipped. Son, I am dissapointed in you"},
                   Case{"abandon", "I swear this has never happened to me before"},
                   Case{"fail", "Ad show failed: rewardedVideo (the advert would not play)"},
                   Case{"none", "Ad show failed: rewardedVideo (ads are not supported here)"}}) {
        SCOPED_TRACE(c.ads);
        fs::remove_all(dir);
        RunResult r = play("ads_video_gold.txt", std::string("--max-seconds 14 --ads ") + c.ads);
        ASSERT_EQ(r.code, 0) << r.output;
        EXPECT_EQ(dump()["currentGold_"], 150);
        EXPECT_FALSE(logged("Ad Reward 100 gold"));
        if (std::string(c.ads) == "none") {
            // Where ads are not supported the question's WATCH shows nothing at all.
            EXPECT_FALSE(logged("Ad player:"));
            EXPECT_FALSE(logged("Ads initialisation complete."));
        } else if (std::string(c.ads) == "fail") {
            EXPECT_TRUE(logged("Ad load failed: rewardedVideo"));
            EXPECT_FALSE(logged("Ad player:"));
        } else {
            EXPECT_TRUE(logged(c.line));
        }
    }
}

// Whoever wins, the end of a match brings the video; a CPU match pays no prize of its own, so
// the wallet shows the video's gold alone.
TEST_F(AdJourneys, TheVideoAtTheEndOfAMatchPaysOneHundredAndTwenty) {
    RunResult r = play("menu_cpu.txt", "--seed 4 --max-seconds 600 --summary");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("\"ended\":true"), std::string::npos) << r.output;
    EXPECT_EQ(dump()["currentGold_"], 150 + 120);
    EXPECT_TRUE(logged("Ad Showd - User"));
    EXPECT_EQ(times("Ad Reward 100 gold"), 1u);
}

// Killed (SIGKILL, as a crash or the system would) just after the video was watched, before any
// gold moved, and again in the middle of the counting on the gold bar; the next start finds the
// wallet with none or all of the 120, and pays nothing more.
TEST_F(AdJourneys, AKillDuringAVideoLeavesItsGoldAllOrNothing) {
    struct Case {
        const char* at;
        int gold;
    };
    for (Case c : {Case{"video-watched", 150}, Case{"video-gold-counting", 270}}) {
        SCOPED_TRACE(c.at);
        fs::remove_all(dir);
        const std::string cmd = std::string("BP_KILL_AT=") + c.at + " " + BP_BINARY_DIR +
                                "/app/brawlpitch --headless --max-seconds 14 --inputs " + script("ads_video_gold.txt") +
                                " --data-dir " + dir.string() + " >/dev/null 2>&1";
        const int status = std::system(cmd.c_str());
        ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run was meant to be killed";
        EXPECT_EQ(dump()["currentGold_"], c.gold);
        ASSERT_EQ(bp::testing::runGame("--headless --frames 60 --data-dir " + dir.string()).code, 0);
        EXPECT_EQ(dump()["currentGold_"], c.gold);
    }
}

TEST_F(AdJourneys, ALaterLaunchsCrossPromotionLinksToTheStoreGivenInTheSettings) {
    firstLaunch();
    EXPECT_FALSE(logged("link aciliyor"));
    RunResult r = play("ads_cross_promotion.txt", "--max-seconds 4");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(logged("link aciliyor"));
    EXPECT_TRUE(logged("headless, not opening market://details?id=com.brawlpitch.hoops"));
    // The advertised game is a setting.
    r = play("ads_cross_promotion.txt", "--max-seconds 4 --promoted-game org.example.rally");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(logged("headless, not opening market://details?id=org.example.rally"));
    EXPECT_EQ(dump()["adsShowd"], 0);
}

TEST_F(AdJourneys, TheCommandLineRefusesAdOptionsThatCannotWork) {
    struct Case {
        const char* args;
        const char* says;
    };
    for (Case c : {Case{"--ads skip", "--ads works with --headless only"},
                   Case{"--headless --ads sometimes", "--ads takes complete, skip, abandon, fail or none"},
                   Case{"--headless --promoted-game 'a b'", "--promoted-game takes 1 to 100 letters"},
                   Case{"--headless --promoted-game 'x;reboot'", "--promoted-game takes 1 to 100 letters"},
                   Case{"--headless --ad-game-id ''", "--ad-game-id takes 1 to 100 letters"}}) {
        SCOPED_TRACE(c.args);
        RunResult r = bp::testing::runGame(std::string(c.args) + " --data-dir " + dir.string());
        EXPECT_EQ(r.code, 2) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    EXPECT_FALSE(fs::exists(dir / "settings.db"));  // refused before anything was opened
}

}  // namespace
