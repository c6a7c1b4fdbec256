// Online journeys headless from a fresh data folder against the game's own server, run as a
// player's shell runs the game: every online screen reached, and a registered player's first
// match played out with its result on the server.
#include "engine/net/http_client.h"
#include "server/embedded_server.h"
#include "server/wire.h"
#include "tests/run_game.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace bp {
namespace {

namespace fs = std::filesystem;

fs::path freshDir(const std::string& name) {
    // The process id keeps test processes running side by side out of each other's folders. The
    // path returned does not exist yet, so a caller that writes there before the game runs has to
    // create it.
    fs::path d = fs::temp_directory_path() / ("bp_online_journey_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(d);
    return d;
}

nlohmann::json storeOf(const fs::path& dir) {
    // A second run of the game reads the store, so the tests see what the first run left on disk
    // and not what it held in memory.
    auto r = testing::runGame("store dump --data-dir " + dir.string());
    EXPECT_EQ(r.code, 0) << r.output;
    // With exceptions off, output that is not JSON gives a discarded value here instead of a
    // throw.
    return nlohmann::json::parse(r.output, nullptr, false);
}

nlohmann::json get(const std::string& url) {
    net::HttpClient c;
    // The transfer is declared after its client and so is destroyed first. If the ten seconds pass
    // without a reply, dropping it abandons the request.
    net::Transfer t = c.get(url);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!t.finished() && std::chrono::steady_clock::now() < end) {
        c.poll();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return nlohmann::json::parse(t.body(), nullptr, false);
}

std::string journey(const char* name) { return std::string(BP_SOURCE_DIR) + "/journeys/" + name; }

TEST(OnlineJourneys, RegisterSeeTheProfileEnterRoomOneAndPlayTheMatchOut) {
    fs::path dir = freshDir("room1");
    auto r = testing::runGame("--headless --seed 1 --max-seconds 420 --summary --inputs " +
                              journey("online_register_room1.txt") + " --data-dir " + dir.string());
    ASSERT_EQ(r.code, 0) << r.output;
    // The summary is its own line; the embedded server's log may come before it.
    const auto at = r.output.find("{\"mode\"");
    ASSERT_NE(at, std::string::npos) << r.output;
    // The summary is cut at the next newline. Without one, npos minus the start is still a huge
    // length, and substr stops at the end of the output.
    auto summary = nlohmann::json::parse(r.output.substr(at, r.output.find('\n', at) - at), nullptr, false);
    EXPECT_EQ(summary["ended"], true) << r.output;
    auto keys = storeOf(dir);
    EXPECT_EQ(keys["myUserNickName"], "Journey Player");
    EXPECT_EQ(keys["lastJoinedRoomId"], "1");
    EXPECT_EQ(keys["pendingOnlineResult_"], "") << "the server has the result";
    // Side 1 is blue. Who wins is not fixed by the test, so the gold and the server's counts below
    // are worked out from this flag.
    const bool won = summary["winner"] == (keys["currentSide"] == 1 ? "blue" : "red");
    // 150 to start with, the room's 100, the between-match video's 120, and 200 for a win.
    EXPECT_EQ(keys["currentGold_"], 150 - 100 + 120 + (won ? 200 : 0));

    // The server's own record, read with the game's identity.
    auto server = server::EmbeddedServer::start({.database = dir / "server.db", .seedPlayers = 0});
    ASSERT_TRUE(server);
    auto info = get(server->baseUrl() + std::string(wire::kGamePath) + "getMyInfo&user_id=" +
                    keys["myUserID"].get<std::string>() + "&phone_id=" + keys["phone_id"].get<std::string>() +
                    "&hash=" + keys["currentHash"].get<std::string>());
    EXPECT_EQ(info["status"], 1);
    EXPECT_EQ(info["win"], won ? 1 : 0);
    EXPECT_EQ(info["loss"], won ? 0 : 1);
    EXPECT_EQ(info["user_status"], 0) << "no match left open";
    // The database lies inside the folder, so the server has to let go of it before the folder is
    // removed.
    server.reset();
    fs::remove_all(dir);
}

TEST(OnlineJourneys, EveryOnlineScreenFromTheMenu) {
    fs::path dir = freshDir("screens");
    auto r = testing::runGame("--headless --seed 7 --max-seconds 30 --inputs " + journey("online_screens.txt") +
                              " --data-dir " + dir.string());
    ASSERT_EQ(r.code, 0) << r.output;
    auto keys = storeOf(dir);
    EXPECT_EQ(keys["myUserNickName"], "Screen Tour");
    EXPECT_EQ(keys["currentCountryIOC"], "TUR");
    EXPECT_EQ(keys["isInTheCup"], 1);
    EXPECT_EQ(keys["sessionID"].get<std::string>().size(), 32u);
    fs::remove_all(dir);
}

TEST(OnlineJourneys, ADeadServerNamedOnTheCommandLineShowsTheConnectionPanelAndCostsNothing) {
    fs::path dir = freshDir("dead");
    // freshDir leaves no folder behind, and the script below is written before the game could make
    // one.
    fs::create_directories(dir);
    {
        // The stream closes at the end of this block, so the whole script is on disk when the game
        // reads it.
        std::ofstream s(dir / "script.txt");
        s << "0 await closeDailyFull\n0.5 tap closeDailyFull\n0.5 await startFake\n3 tap startFake\n"
             "3 await firstconnectionErrorFirstOut\n4 tap firstconnectionErrorFirstOut\n";
    }
    auto r = testing::runGame("--headless --seed 3 --max-seconds 10 --server http://127.0.0.1:9 --inputs " +
                              (dir / "script.txt").string() + " --data-dir " + dir.string());
    EXPECT_EQ(r.code, 0) << r.output;
    auto keys = storeOf(dir);
    // The wallet still holds the 150 it starts with, so no room fee was taken.
    EXPECT_EQ(keys["currentGold_"], 150);
    // The default makes a key that was never stored count the same as an empty one.
    EXPECT_EQ(keys.value("phone_id", ""), "") << "nothing is made or sent without the server";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace bp
