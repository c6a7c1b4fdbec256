// The game's command line, run as a player would: bad input gets a clear message and an error code.
#include "engine/store/settings_store.h"
#include "tests/run_game.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

using bp::testing::RunResult;
RunResult run(const std::string& args) { return bp::testing::runGame(args); }

// The process id keeps test processes that run side by side apart. Tests within one process get
// the same folder, so each removes it at its end, or the next would find its store and log.
std::string tempDir() {
    auto d = fs::temp_directory_path() / ("bp_cli_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d.string();
}

std::string journey(const char* name) { return std::string(BP_SOURCE_DIR) + "/journeys/" + name; }

// Binary mode keeps the bytes exactly as stored, which the damaged-file test needs for its
// comparison.
std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

// Runs the game once for each command line and checks the exit code, a phrase of the message and
// the length of the output. Code 2 stands for refused arguments or input scripts; the one case
// with code 1 has acceptable arguments but a data folder in which the store cannot be opened.
TEST(AppCommandLine, BadInputIsRefusedClearly) {
    struct Case { std::string args; int code; std::string says; };
    std::string dir = tempDir();
    std::string scripts = dir + "/scripts";
    fs::create_directories(scripts);
    // This is 1048586 bytes, ten more than 1 MiB, so the size limit must refuse it.
    std::ofstream(scripts + "/big.txt") << std::string((1 << 20) + 10, '#');
    // At 1000009 bytes this file is still under 1 MiB, so it gets as far as the parser. The error
    // must then quote only the start of the long operation to pass the length check below.
    std::ofstream(scripts + "/long_line.txt") << "1 press " << std::string(1000000, 'k') << "\n";
    for (const Case& c : {
             // Several values sit just outside a limit: 18446744073709551616 is 2^64, one more
             // than the largest seed, and 86400.5 is half a second too long. nan needs its own
             // case because it compares false with every bound, so a test for "too small or too
             // large" would let it through.
             Case{"--no-such-flag", 2, "--no-such-flag"},
             Case{"--headless --seed abc", 2, "--seed takes a whole number"},
             Case{"--headless --seed ''", 2, "--seed takes a whole number from 0 to 18446744073709551615, not ''"},
             Case{"--headless --seed 18446744073709551616", 2, "--seed takes a whole number"},
             Case{"--headless --mode penalty", 2, "unknown mode 'penalty'"},
             Case{"--headless --mode ''", 2, "--mode needs cpu, single or two"},
             Case{"--headless --frames -3", 2, "--frames takes a whole number of frames from 0 to 5184000"},
             Case{"--headless --frames 99999999999999999999", 2, "--frames takes a whole number"},
             Case{"--headless --max-seconds 1e18", 2, "--max-seconds takes a number of seconds above 0 and at most 86400"},
             Case{"--headless --max-seconds inf", 2, "--max-seconds takes"},
             Case{"--headless --max-seconds nan", 2, "--max-seconds takes"},
             Case{"--headless --max-seconds 0", 2, "--max-seconds takes"},
             Case{"--headless --max-seconds 86400.5", 2, "--max-seconds takes"},
             Case{"--frames 30", 2, "--frames works with --headless only"},
             Case{"--max-seconds 5", 2, "--max-seconds works with --headless only"},
             Case{"--until-end", 2, "--until-end works with --headless only"},
             Case{"--summary --mode cpu", 2, "--summary works with --headless only"},
             Case{"--headless --screenshot shot.png", 2, "--screenshot draws a frame in a window"},
             Case{"--at 3", 2, "--at is the time of a --screenshot"},
             Case{"--screenshot shot.png --at -1", 2, "--at takes a number of seconds from 0 to 86400"},
             Case{"--headless --data-dir ''", 2, "--data-dir needs a folder"},
             Case{"--headless store dump", 2, "The store command comes first"},
             Case{"--headless --inputs /dev/zero", 2, "is not a regular file"},
             Case{"--headless --inputs " + scripts, 2, "is a folder, not a file"},
             Case{"--headless --inputs " + scripts + "/big.txt", 2, "is larger than 1 MiB"},
             Case{"--headless --inputs " + scripts + "/long_line.txt", 2, ":1: unknown kick operation 'kkkkk"},
             Case{"--headless --frames 2 --data-dir /proc/brawlpitch", 1, "cannot open the stored settings"},
         }) {
        // Cases that name no data folder get the test's own. A run that wrongly got past its
        // arguments would then leave settings.db there, where the check after the loop looks for
        // it.
        RunResult r = run(c.args + (c.args.find("--data-dir") == std::string::npos ? " --data-dir " + dir : ""));
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.output.substr(0, 500);
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output.substr(0, 500);
        EXPECT_LT(r.output.size(), 1000u) << c.args << ": the message quotes too much";
    }
    EXPECT_FALSE(fs::exists(fs::path(dir) / "settings.db")) << "a refused command line touched the store";
    fs::remove_all(dir);
}

TEST(AppCommandLine, HeadlessRunsTheLoopForTheFramesAskedAndKeepsItsStore) {
    std::string dir = tempDir();
    RunResult r = run("--headless --frames 30 --seed 7 --data-dir " + dir);
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(fs::exists(fs::path(dir) / "settings.db"));
    EXPECT_TRUE(fs::exists(fs::path(dir) / "brawlpitch.log"));
    fs::remove_all(dir);
}

TEST(AppCommandLine, VersionNamesTheReleaseAndTheSourceRevision) {
    RunResult r = run("--version");
    EXPECT_EQ(r.code, 0);
    // rfind with position 0 can match only at the start, so this is a prefix test: the version
    // must be the first thing printed.
    EXPECT_EQ(r.output.rfind("brawlpitch 0.1.0 (revision ", 0), 0u) << r.output;
    // 9 is the length of "revision ", so rev begins with the revision itself, and a ')' at index 0
    // would mean there is none.
    std::string rev = r.output.substr(r.output.find("revision ") + 9);
    EXPECT_GT(rev.find(')'), 0u) << "an empty revision: " << r.output;
}

// The default folder is asked of the settings store in the test process, so the help text is
// compared with the code's own answer on this machine and not with a fixed path.
TEST(AppCommandLine, HelpListsTheControlsAndTheDefaultDataFolder) {
    RunResult r = run("--help");
    EXPECT_EQ(r.code, 0);
    for (const std::string& s : {std::string("--inputs"), std::string("Space (or A, S)"), std::string("Enter (or L, ;)"),
                                 std::string("Escape"), std::string("F11"),
                                 bp::SettingsStore::defaultDataDir().string(), std::string("brawlpitch store dump")})
        EXPECT_NE(r.output.find(s), std::string::npos) << s << "\n" << r.output;
}

// Both runs write to the same folder. Finding exactly two headers shows that the second run adds
// to the log instead of replacing it, and that neither writes its header twice. The differing
// modes and seeds tell the two apart; a run without --mode is logged as "menu".
TEST(AppCommandLine, EachRunStartsTheLogWithOneHeaderLine) {
    std::string dir = tempDir();
    ASSERT_EQ(run("--headless --frames 5 --seed 42 --data-dir " + dir).code, 0);
    ASSERT_EQ(run("--headless --mode cpu --max-seconds 1 --seed 43 --data-dir " + dir).code, 0);
    std::istringstream log(readFile(fs::path(dir) / "brawlpitch.log"));
    std::vector<std::string> headers;
    std::string line, first;
    while (std::getline(log, line)) {
        // An empty line leaves `first` empty, so it ends up holding the first line that has text.
        if (first.empty()) first = line;
        if (line.find("brawlpitch 0.1.0 (revision ") != std::string::npos) headers.push_back(line);
    }
    // Has to be an ASSERT, since the lines below index both headers.
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(first, headers[0]) << "the header is the first line of a run";
    EXPECT_NE(headers[0].find("mode menu (headless), seed 42, data folder " + dir), std::string::npos) << headers[0];
    EXPECT_NE(headers[1].find("mode cpu (headless), seed 43, data folder " + dir), std::string::npos) << headers[1];
    fs::remove_all(dir);
}

TEST(AppCommandLine, AJourneyOnTheMatchScreensPassesAndAHiddenTapFails) {
    std::string dir = tempDir();
    RunResult ok = run("--headless --mode single --seed 3 --max-seconds 8 --summary --inputs " +
                       journey("match_pause_resume.txt") + " --data-dir " + dir);
    EXPECT_EQ(ok.code, 0) << ok.output;
    EXPECT_NE(ok.output.find("\"simulatedSeconds\":8.0"), std::string::npos) << ok.output;

    RunResult bad = run("--headless --mode single --seed 3 --max-seconds 3 --inputs " + journey("match_hidden_tap.txt") +
                        " --data-dir " + dir);
    EXPECT_EQ(bad.code, 3) << bad.output;
    EXPECT_NE(bad.output.find("match_hidden_tap.txt:3: tap: no button named or running 'resumeButton'"),
              std::string::npos)
        << bad.output;
    fs::remove_all(dir);
}

// No --mode is given, so the script has to get from the menu into a match by itself. The summary
// must then report "single", the mode reached, and a match that ended.
TEST(AppCommandLine, APlainHeadlessRunPlaysFromTheMainMenuToTheEndOfItsFirstMatch) {
    std::string dir = tempDir();
    RunResult r = run("--headless --seed 5 --until-end --summary --inputs " + journey("menu_single_until_end.txt") +
                      " --data-dir " + dir);
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("{\"mode\":\"single\",\"seed\":5,"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\"ended\":true"), std::string::npos) << r.output;
    fs::remove_all(dir);
}

// Text that is no database stands in for the store. The game must still exit with 0, keep the old
// bytes under a new name, tell the player where they are and leave a settings.db in place.
TEST(AppCommandLine, ADamagedSettingsFileIsSetAsideAndThePlayerIsTold) {
    std::string dir = tempDir();
    const std::string junk = "this was never a settings store, but someone's gold lived here";
    std::ofstream(fs::path(dir) / "settings.db", std::ios::binary) << junk;
    RunResult r = run("--headless --frames 5 --data-dir " + dir);
    EXPECT_EQ(r.code, 0) << r.output;
    // Only the beginning of the new name is fixed, so the folder is searched for it.
    fs::path aside;
    for (auto& f : fs::directory_iterator(dir))
        if (f.path().filename().string().rfind("settings.db.damaged-", 0) == 0) aside = f.path();
    // Without a file to look at, the checks on its content and its path would mean nothing, so the
    // test stops here.
    ASSERT_FALSE(aside.empty()) << r.output;
    EXPECT_EQ(readFile(aside), junk) << "the old file is kept as it was";
    EXPECT_NE(r.output.find("the old file is kept as " + aside.string()), std::string::npos) << r.output;
    EXPECT_TRUE(fs::exists(fs::path(dir) / "settings.db"));
    fs::remove_all(dir);
}
