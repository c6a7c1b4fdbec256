// The game's command line, run as a player would: bad input gets a clear message and an error code.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

struct RunResult {
    int code;
    std::string output;
};

RunResult run(const std::string& args) {
    std::string cmd = std::string(BP_BINARY_DIR) + "/app/brawlpitch " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 512> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string tempDir() {
    auto d = std::filesystem::temp_directory_path() / ("bp_cli_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d.string();
}

}  // namespace

TEST(AppCommandLine, BadInputIsRefusedClearly) {
    struct Case { std::string args; int code; std::string says; };
    std::string dir = tempDir();
    for (const Case& c : {
             Case{"--no-such-flag", 2, "--no-such-flag"},
             Case{"--headless --seed abc", 2, "--seed takes a whole number"},
             Case{"--headless --mode penalty", 2, "unknown mode 'penalty'"},
             Case{"--headless --frames -3", 2, "--frames"},
             Case{"--headless --frames 2 --data-dir /proc/brawlpitch", 1, "cannot open the stored settings"},
         }) {
        RunResult r = run(c.args + (c.args.find("--data-dir") == std::string::npos ? " --data-dir " + dir : ""));
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    }
    std::filesystem::remove_all(dir);
}

TEST(AppCommandLine, HeadlessRunsTheLoopForTheFramesAskedAndKeepsItsStore) {
    std::string dir = tempDir();
    RunResult r = run("--headless --frames 30 --seed 7 --data-dir " + dir);
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir) / "settings.db"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir) / "brawlpitch.log"));
    std::filesystem::remove_all(dir);
}
