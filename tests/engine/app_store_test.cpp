// `brawlpitch store dump|get|set`, run as a player or a support script would: what it prints, what
// it refuses (changing nothing), and that it keeps off a folder the game is running on.
#include "engine/store/settings_store.h"
#include "foundation/settings_keys.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program. posix_spawn below hands it on, so the game started
// there gets the test's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kBinary = std::string(BP_BINARY_DIR) + "/app/brawlpitch";

struct RunResult {
    int code;
    std::string out, err;
};

// Single quotes stop the shell from expanding what is inside. A quote in the text closes the
// string, adds an escaped quote and opens it again. An empty string becomes '', which still
// reaches the game as an argument, as the refusal of an empty value needs.
std::string shellQuoted(const std::string& a) {
    std::string q = "'";
    for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the game with these arguments, standard output and error apart.
RunResult run(const std::vector<std::string>& args) {
    static int n = 0;
    fs::path errFile = fs::temp_directory_path() / ("bp_store_err_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    std::string cmd = kBinary;
    for (auto& a : args) cmd += " " + shellQuoted(a);
    cmd += " 2>" + shellQuoted(errFile.string());
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 512> buf{};
    while (size_t k = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), k);
    // The loop above has read the pipe to its end, so the command cannot hang on a full pipe while
    // pclose waits for it. The error file is read after that wait, when it is complete.
    int status = pclose(p);
    std::ifstream ef(errFile);
    std::stringstream err;
    err << ef.rdbuf();
    fs::remove(errFile);
    // -1 stands for a command that did not end by exiting, and matches none of the codes the tests
    // expect.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, err.str()};
}

// Gives each test a data folder of its own, named after the process and the test, so tests run in
// parallel do not meet on one store or lock.
class StoreCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("bp_store_cmd_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run may have left but does not create the folder: the first test
        // needs it absent.
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    RunResult store(std::vector<std::string> args) {
        args.insert(args.begin(), "store");
        args.push_back("--data-dir");
        args.push_back(dir.string());
        return run(args);
    }
    // A folder the game has started in once.
    void startTheGameOnce() { ASSERT_EQ(run({"--headless", "--frames", "20", "--data-dir", dir.string()}).code, 0); }
    fs::path dir;
};

TEST_F(StoreCommand, AFolderWithNoStoreDumpsNothingAndIsLeftAlone) {
    RunResult d = store({"dump"});
    EXPECT_EQ(d.code, 0) << d.err;
    EXPECT_EQ(d.out, "{}\n");
    RunResult g = store({"get", "currentGold_"});
    EXPECT_EQ(g.code, 0) << g.err;
    EXPECT_EQ(g.out, "0\n");  // what the game reads for a key never written
    EXPECT_EQ(store({"get", "myUserNickName"}).out, "\n");
    EXPECT_FALSE(fs::exists(dir));
}

TEST_F(StoreCommand, SetIsOnDiskAndGetAndDumpShowItWithTheKeyTablesTypes) {
    startTheGameOnce();
    // One value covers non-ASCII letters, spaces, double quotes, a hash and an apostrophe, so it
    // has to survive shell quoting, the store and JSON escaping alike.
    const std::string nick = "Ayşe \"#1\" O'Brien";
    for (auto [key, value] : {std::pair<std::string, std::string>{"currentGold_", "500"}, {"currentGold_", "-7"},
                              {"myUserNickName", nick}}) {
        RunResult s = store({"set", key, value});
        EXPECT_EQ(s.code, 0) << key << " " << value << ": " << s.err;
        EXPECT_EQ(s.out, "");
        RunResult g = store({"get", key});  // a new process: the value was on disk
        EXPECT_EQ(g.code, 0) << g.err;
        EXPECT_EQ(g.out, value + "\n");
    }
    RunResult d = store({"dump"});
    ASSERT_EQ(d.code, 0) << d.err;
    auto j = nlohmann::json::parse(d.out);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j["currentGold_"], -7);
    EXPECT_EQ(j["myUserNickName"], nick);
    EXPECT_TRUE(j.contains("firstStartStatus")) << "the game's first start is in the dump";
    for (const auto& k : bp::keys::allKeys()) {
        // Missing keys are skipped before the lookups below, because operator[] on a JSON object
        // that is not const would add a null entry for them.
        if (!j.contains(k.name)) continue;
        EXPECT_EQ(j[k.name].is_number_integer(), k.type == bp::keys::KeyType::Int) << k.name << " " << j[k.name];
        EXPECT_EQ(j[k.name].is_string(), k.type == bp::keys::KeyType::String) << k.name << " " << j[k.name];
    }
}

TEST_F(StoreCommand, KeysOutsideTheTableAreDumpedAndReadButNeverWritten) {
    {
        // The store class is used directly because the command refuses to write keys outside the
        // table. The braces end this handle before the first command opens the folder.
        auto s = bp::SettingsStore::open(dir / "settings.db");
        ASSERT_TRUE(s);
        s->setString("leftByAnOlderBuild", "kept");
        s->setFloat("aFloat", 1.5f);
        s->commitFrame();
    }
    auto j = nlohmann::json::parse(store({"dump"}).out);
    EXPECT_EQ(j["leftByAnOlderBuild"], "kept");
    // 1.5 is exact in a float, so it compares equal after widening to double; a value like 0.1f
    // would not.
    EXPECT_EQ(j["aFloat"], 1.5);
    EXPECT_EQ(store({"get", "leftByAnOlderBuild"}).out, "kept\n");
    RunResult s = store({"set", "leftByAnOlderBuild", "x"});
    EXPECT_EQ(s.code, 2);
    EXPECT_NE(s.err.find("unknown key 'leftByAnOlderBuild'"), std::string::npos) << s.err;
}

TEST_F(StoreCommand, BadCommandsAreRefusedAndChangeNothing) {
    startTheGameOnce();
    ASSERT_EQ(store({"set", "currentGold_", "321"}).code, 0);
    const std::string before = store({"dump"}).out;
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // Each entry holds the words after store and a piece of the expected message. 2147483648 is
    // one past the largest 32-bit int. The 5000 nines are there for the length limit below, which
    // quoting them whole would break.
    const Case cases[] = {
        {{}, "the store command needs dump, get or set"},
        {{"frob"}, "unknown store command 'frob'; use dump, get or set"},
        {{"get"}, "store get takes one KEY"},
        {{"set", "currentGold_"}, "store set takes a KEY and a VALUE"},
        {{"dump", "currentGold_"}, "store dump takes no more words, not 'currentGold_'"},
        {{"set", "noSuchKey", "1"}, "unknown key 'noSuchKey'"},
        {{"get", "noSuchKey"}, "unknown key 'noSuchKey'"},
        {{"set", "currentGold_", "lots"}, "currentGold_ holds a whole number from -2147483648 to 2147483647, not 'lots'"},
        {{"set", "currentGold_", "1.5"}, "not '1.5'"},
        {{"set", "currentGold_", "2147483648"}, "not '2147483648'"},
        {{"set", "currentGold_", ""}, "not ''"},
        {{"set", "currentGold_", "12abc"}, "not '12abc'"},
        {{"set", "currentGold_", std::string(5000, '9')}, "not '99999"},
        {{"dump", "--until-end"}, "--until-end describes a match, and the store command plays none"},
        {{"dump", "--summary"}, "--summary describes a match"},
        {{"dump", "--headless"}, "'--headless' is an option of a game run"},
        {{"dump", "--mode=cpu"}, "'--mode=cpu' is an option of a game run"},
        {{"dump", "--bogus"}, "unknown option '--bogus'"},
    };
    for (const Case& c : cases) {
        RunResult r = store(c.args);
        std::string what = c.args.empty() ? "(nothing)" : c.args[0] + (c.args.size() > 1 ? " " + c.args[1].substr(0, 20) : "");
        EXPECT_EQ(r.code, 2) << what << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << what << "\n" << r.err;
        EXPECT_LT(r.err.size(), 400u) << what << ": the message quotes too much";
        EXPECT_EQ(r.out, "") << what;
    }
    EXPECT_EQ(store({"dump"}).out, before);
    EXPECT_EQ(store({"get", "currentGold_"}).out, "321\n");
}

TEST_F(StoreCommand, KeepsOffAFolderTheGameIsRunningOn) {
    startTheGameOnce();
    // A game that would run for a simulated day, killed below by its process id.
    std::vector<std::string> args = {kBinary, "--headless", "--max-seconds", "86400", "--data-dir", dir.string()};
    // posix_spawn wants a null-terminated array of writable pointers. These point into args, which
    // must therefore stay unchanged until the spawn.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t game = 0;
    // Started without a shell between, so the id returned is the game's own, the one the lock file
    // and the message must show.
    ASSERT_EQ(posix_spawn(&game, kBinary.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    const std::string pid = std::to_string(game);
    bool holds = false;
    // Waits up to 500 times 20 ms, about ten seconds, for the lock file's first line to be the
    // game's id. A file not there yet reads as empty text and counts as not held.
    for (int i = 0; i < 500 && !holds; ++i) {
        std::ifstream f(dir / "brawlpitch.lock");
        std::string text;
        std::getline(f, text);
        holds = text == pid;
        if (!holds) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Not an ASSERT: returning here would leave the game running, since the kill comes further
    // down.
    EXPECT_TRUE(holds) << "the game did not take its folder's lock";

    RunResult set = store({"set", "currentGold_", "999999"});
    EXPECT_EQ(set.code, 1);
    EXPECT_NE(set.err.find("the game is already running on the data folder " + dir.string() + " (process " + pid + ")"),
              std::string::npos)
        << set.err;
    EXPECT_EQ(store({"dump"}).code, 1);
    RunResult second = run({"--headless", "--frames", "5", "--data-dir", dir.string()});
    EXPECT_EQ(second.code, 1);
    EXPECT_NE(second.err.find("already running on the data folder"), std::string::npos) << second.err;

    ::kill(game, SIGKILL);
    // waitpid returns once the killed game has ended, so the next command cannot run into a lock
    // it still holds.
    int status = 0;
    ::waitpid(game, &status, 0);
    // The lock goes with the process, however it ended.
    EXPECT_EQ(store({"set", "currentGold_", "77"}).code, 0);
    EXPECT_EQ(store({"get", "currentGold_"}).out, "77\n");
}

}  // namespace
