// The command line's game server: the game's own by default, logged; a named one taken as given
// (a trailing slash dropped); an address that is not one refused before anything starts.
#include "tests/run_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace bp {
namespace {

std::string readLog(const std::filesystem::path& dir) {
    std::ifstream in(dir / "brawlpitch.log");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(AppServer, TheGameRunsItsOwnServerInItsDataFolderUnlessOneIsNamed) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("bp_app_server_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    auto r = testing::runGame("--headless --frames 30 --data-dir " + dir.string());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(readLog(dir).find("Game server: the game's own at http://127.0.0.1:"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "server.db"));

    r = testing::runGame("--headless --frames 30 --server http://127.0.0.1:9/ --data-dir " + dir.string());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(readLog(dir).find("Game server: http://127.0.0.1:9\n"), std::string::npos);
    fs::remove_all(dir);
}

TEST(AppServer, AnAddressThatIsNotOneIsRefused) {
    for (const char* bad : {"ftp://host", "http://", "127.0.0.1:8080", "'http://a b'", "http://a?x"}) {
        auto r = testing::runGame(std::string("--headless --frames 1 --server ") + bad);
        EXPECT_EQ(r.code, 2) << bad << "\n" << r.output;
        EXPECT_NE(r.output.find("--server takes the server's address"), std::string::npos) << r.output;
    }
}

}  // namespace
}  // namespace bp
