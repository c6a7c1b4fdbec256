// The headless match runner: its inputs script, its refusals, and replaying a match exactly.
#include "match/match_runner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace bp;

namespace {

TEST(InputScript, ReadsTimedPressesAndReleasesWithComments) {
    std::istringstream in(
        "# blue's one-button kick\n"
        "\n"
        "0.5 press oneplayer_onebuttonmodeKick\n"
        "  0.75   release oneplayer_onebuttonmodeKick   # let go\n"
        "0.75 press twoplayersRed_onebuttonmodeKick\n");
    std::vector<ScriptedPress> s;
    std::string err;
    ASSERT_TRUE(parseInputScript(in, "kicks.txt", s, err)) << err;
    // Five lines of text give three entries: the full-line comment and the blank line add none.
    // The second and third share the time 0.75, so equal times are accepted and keep their order
    // in the script.
    ASSERT_EQ(s.size(), 3u);
    EXPECT_DOUBLE_EQ(s[0].time, 0.5);
    EXPECT_TRUE(s[0].press);
    EXPECT_EQ(s[0].operation, "oneplayer_onebuttonmodeKick");
    EXPECT_FALSE(s[1].press);
    EXPECT_DOUBLE_EQ(s[1].time, 0.75);
    EXPECT_EQ(s[2].operation, "twoplayersRed_onebuttonmodeKick");
}

TEST(InputScript, NamesTheLineAndTheReasonOfAFault) {
    struct Case {
        const char* text;
        const char* expect;
    };
    const Case cases[] = {
        {"1 press\n", "kicks.txt:1: expected '<seconds> press|release <operation>'"},
        {"0 press oneplayer_onebuttonmodeKick\nsoon press oneplayer_onebuttonmodeKick\n",
         "kicks.txt:2: 'soon' is not a number of seconds"},
        {"1.5s press oneplayer_onebuttonmodeKick\n", "kicks.txt:1: '1.5s' is not a number of seconds"},
        {"-1 press oneplayer_onebuttonmodeKick\n", "kicks.txt:1: the time -1 is negative"},
        {"2 press oneplayer_onebuttonmodeKick\n1 release oneplayer_onebuttonmodeKick\n",
         "kicks.txt:2: the time 1 comes before the line above it"},
        {"1 hold oneplayer_onebuttonmodeKick\n", "kicks.txt:1: unknown action 'hold'"},
        {"# x\n1 press oneplayer_onebuttonmodeKickHold\n", "kicks.txt:2: unknown kick operation 'oneplayer_onebuttonmodeKickHold'"},
        {"1 press oneplayer_onebuttonmodeKick now\n", "kicks.txt:1: unexpected 'now'"},
        {"nan press oneplayer_onebuttonmodeKick\n", "kicks.txt:1: 'nan' is not a number of seconds"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        std::vector<ScriptedPress> s;
        std::string err;
        EXPECT_FALSE(parseInputScript(in, "kicks.txt", s, err)) << c.text;
        // rfind with position 0 can only match at the very start, so this is a prefix test: the
        // message may go on after the expected text.
        EXPECT_EQ(err.rfind(c.expect, 0), 0u) << "got: " << err;
    }
}

TEST(HeadlessMatch, RefusesAnUnknownModeAndAMissingOrBadScript) {
    std::ostringstream out, err;
    MatchOptions o;
    o.mode = "penalty";
    EXPECT_EQ(runHeadlessMatch(o, out, err), 2);
    EXPECT_NE(err.str().find("unknown mode 'penalty'"), std::string::npos) << err.str();

    o.mode = "single";
    o.inputsFile = "/nonexistent/kicks.txt";
    // Emptied before each run, so the search below cannot match a message left by the run before.
    err.str("");
    EXPECT_EQ(runHeadlessMatch(o, out, err), 2);
    EXPECT_NE(err.str().find("cannot read the inputs script"), std::string::npos) << err.str();

    auto bad = std::filesystem::temp_directory_path() / "bp_runner_bad_kicks.txt";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the runner opens it.
    std::ofstream(bad) << "0.1 press oneplayer_onebuttonmodeKick\n0.2 smash oneplayer_onebuttonmodeKick\n";
    o.inputsFile = bad.string();
    err.str("");
    EXPECT_EQ(runHeadlessMatch(o, out, err), 2);
    EXPECT_NE(err.str().find(":2: unknown action 'smash'"), std::string::npos) << err.str();
    // The three runs share this stream and it is never emptied, so one check shows that no refusal
    // printed anything on it.
    EXPECT_TRUE(out.str().empty());
    std::filesystem::remove(bad);
}

nlohmann::json summaryOf(const MatchOptions& o) {
    std::ostringstream out, err;
    EXPECT_EQ(runHeadlessMatch(o, out, err), 0) << err.str();
    auto j = nlohmann::json::parse(out.str());
    // Real time differs between two runs of the same match, so it has to go before summaries are
    // compared.
    j.erase("wallSeconds");
    return j;
}

TEST(HeadlessMatch, TheSameSeedAndInputsReplayTheSameMatch) {
    auto kicks = std::filesystem::temp_directory_path() / "bp_runner_kicks.txt";
    {
        std::ofstream f(kicks);
        // Times must not go backwards: each release comes 0.3 s after its press and 0.8 s before
        // the next. The last pair falls at 23.9 and 24.2, inside the 30 s run.
        for (int i = 0; i < 20; ++i)
            f << 3.0 + i * 1.1 << " press oneplayer_onebuttonmodeKick\n"
              << 3.3 + i * 1.1 << " release oneplayer_onebuttonmodeKick\n";
    }
    MatchOptions o;
    o.mode = "single";
    o.seed = 11;
    o.maxSeconds = 30;
    o.summary = true;
    o.inputsFile = kicks.string();
    auto a = summaryOf(o), b = summaryOf(o);
    EXPECT_EQ(a.dump(), b.dump());
    EXPECT_EQ(a["mode"], "single");
    EXPECT_EQ(a["seed"], 11);
    EXPECT_NEAR(a["simulatedSeconds"].get<double>(), 30.0, 1.0 / 60);  // stops on the first frame past it
    EXPECT_GT(a["physicsSteps"].get<int>(), 1000);
    EXPECT_TRUE(a["faults"].empty()) << a.dump();

    o.inputsFile.clear();  // the human's presses change the match
    auto idle = summaryOf(o);
    // Equal replays would also pass if the script were ignored; this difference rules that out.
    EXPECT_NE(a.dump(), idle.dump());
    std::filesystem::remove(kicks);
}

}  // namespace
