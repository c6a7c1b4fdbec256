// A match played in a window keeps its replay with the window's own uneven frames; played again
// headless it reaches the very same state, and in a window it is drawn frame by frame.
#include "engine/window/virtual_display.h"
#include "tests/run_game.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using bp::testing::runGame;

std::string summaryWithoutWall(const std::string& output) {
    std::string line = output.substr(output.find("{\"mode\""));
    line = line.substr(0, line.find('\n'));
    auto at = line.find(",\"wallSeconds\":");
    if (at != std::string::npos) line.erase(at, line.find(',', at + 1) - at);
    return line;
}

}  // namespace

TEST(WindowReplay, AWindowedMatchPlaysAgainHeadlessAndInAWindow) {
    std::string why;
    auto display = bp::VirtualDisplay::start(1280, 720, &why);
    if (!display) GTEST_SKIP() << why;
    // Six seconds of a sanitized window barely reach the match, and its replays would take minutes.
    if (bp::testing::kSanitizedBuild) GTEST_SKIP() << "too slow under the sanitizers; the plain build plays it";
    const fs::path dir = fs::temp_directory_path() / ("bp_window_replay_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const std::string offline = " --server http://127.0.0.1:9";

    // Closing the window (SDL turns the interrupt into a quit) keeps the match played so far. Ten
    // seconds leave a busy machine a few seconds of match after the window's start.
    const std::string cmd = "timeout -s INT 10 " + std::string(BP_BINARY_DIR) + "/app/brawlpitch --mode cpu --seed 3 " +
                            "--data-dir " + (dir / "a").string() + offline + " > /dev/null 2>&1";
    const int played = std::system(cmd.c_str());
    fs::path file;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir / "a" / "replays", ec); !ec && it != fs::directory_iterator(); ++it)
        file = it->path();
    ASSERT_FALSE(file.empty()) << "exit status " << played;
    // Measured frames are seldom two alike, so the file holds far more than a headless run's one step.
    EXPECT_GT(fs::file_size(file), 1000u);

    auto headless = runGame("--headless --summary --replay " + file.string() + " --data-dir " + (dir / "b").string() +
                            offline);
    ASSERT_EQ(headless.code, 0) << headless.output;
    auto again = runGame("--headless --summary --replay " + file.string() + " --data-dir " + (dir / "b").string() +
                         offline);
    EXPECT_EQ(summaryWithoutWall(again.output), summaryWithoutWall(headless.output));

    // In a window the replay draws its frames: the picture two seconds in is written.
    const fs::path shot = dir / "replay.png";
    auto shown = runGame("--replay " + file.string() + " --screenshot " + shot.string() + " --at 2 --data-dir " +
                         (dir / "c").string() + offline);
    EXPECT_EQ(shown.code, 0) << shown.output;
    EXPECT_TRUE(fs::exists(shot)) << shown.output;
    fs::remove_all(dir);
}
