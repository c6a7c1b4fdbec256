// The game's own server: it starts on a free loopback port with its store where it is told,
// seeds demo players into a new store only, and is gone once it is stopped.
#include "engine/net/http_client.h"
#include "server/embedded_server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace bp {
namespace {

// Starts the server inside the test process and asks its /health page how many players the store
// holds. The helper has to call poll in a loop to move the transfer along, and gives up after ten
// seconds. A body that is not JSON yields a discarded value instead of an exception, so a stopped
// server can be asked too.
nlohmann::json health(const std::string& base, bool* failed = nullptr) {
    net::HttpClient c;
    net::Transfer t = c.get(base + "/health");
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!t.finished() && std::chrono::steady_clock::now() < end) {
        c.poll();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    if (failed) *failed = t.failed();
    return nlohmann::json::parse(t.body(), nullptr, false);
}

TEST(EmbeddedServer, ServesOnLoopbackAndSeedsANewStoreOnce) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("bp_embedded_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string base;
    {
        auto s = server::EmbeddedServer::start({.database = dir / "server.db", .seedPlayers = 30});
        ASSERT_TRUE(s);
        // Kept outside the block so that the same address can be tried once the server is gone.
        base = s->baseUrl();
        EXPECT_EQ(base.rfind("http://127.0.0.1:", 0), 0u);
        auto h = health(base);
        EXPECT_EQ(h["status"], 1);
        EXPECT_EQ(h["players"], 30);
        EXPECT_TRUE(fs::exists(dir / "server.db"));
    }
    bool failed = false;
    health(base, &failed);
    EXPECT_TRUE(failed) << "the server is stopped with its owner";
    {
        // The same file and seed count as before: seeding again would show more than 30 players.
        auto again = server::EmbeddedServer::start({.database = dir / "server.db", .seedPlayers = 30});
        ASSERT_TRUE(again);
        EXPECT_EQ(health(again->baseUrl())["players"], 30) << "a store with players is not seeded again";
    }
    fs::remove_all(dir);
}

TEST(EmbeddedServer, AStoreItCannotOpenIsReportedNotThrown) {
    std::string why;
    // No folder can be created under /proc, so opening the store fails for any user.
    auto s = server::EmbeddedServer::start({.database = "/proc/no/such/folder/server.db"}, &why);
    EXPECT_FALSE(s);
    EXPECT_FALSE(why.empty());
}

}  // namespace
}  // namespace bp
