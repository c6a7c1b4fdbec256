// Scripted journeys: taps, awaits, the back key and typing played through the real input path
// against the real game, with their clock, their failures (exit code 3) and their bad lines.
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/widgets.h"
#include "match/main_script.h"
#include "match/match_runner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

using namespace bp;

namespace {

namespace fs = std::filesystem;

// Counts what reaches the game through the input step: back-key frames, and the clicks of the
// probe's buttons with the update (frame of the game scene) each came in.
class Probe : public BehaviourOf<Probe> {
public:
    // Raised before the checks in update(), so the scene's first update counts as 1 and the
    // default `showLateAt` of -1 never matches.
    int updates = 0;
    int backs = 0;
    int showLateAt = -1;  // update at which "probeLate" is faded in
    Object* late = nullptr;
    std::vector<std::pair<std::string, int>> clicks;
    void update() override {
        ++updates;
        if (Input::backPressed()) ++backs;
        if (late && updates == showLateAt) setAlpha(*late, 1.f);
    }
};

// Points to a component of the running game's scene. play() clears it after copying the results,
// because it would dangle once the game is gone; building the game scene again replaces it with a
// fresh probe whose counts start at 0.
Probe* g_probe = nullptr;

// A row of buttons drawn over everything in the game scene (the top right, away from the
// menu's and the match's own): some plain, one faded out, one covered by another, two sharing an
// operation, one whose name another uses as its operation; and a text field in the middle.
void buildProbe(Engine& e, Scene& s, std::function<void(const std::string&)> extra) {
    Object& root = s.create("journeyProbe");
    auto& panel = root.add<Panel>();
    panel.depth = 1000;
    g_probe = &root.add<Probe>();
    // next() adds 70 before the value is used, so the first button sits at x = -490 and the second
    // at -420. With buttons 60 wide that leaves a gap of 10, so neighbours don't overlap.
    float x = -560.f;
    auto button = [&](const std::string& name, const std::string& operation, glm::vec2 at) -> Object& {
        Object& o = s.create(name, &root);
        o.setLocalPosition({at.x, at.y, 0.f});
        auto& b = o.add<Button>();
        b.size = {60.f, 40.f};
        b.operation = operation;
        // Both captures are copies because the handler runs after buildProbe() has returned. The
        // click is noted before `extra` runs, so it is already on record when `extra` quits the
        // game or starts a match.
        b.onRelease = [name, extra] {
            g_probe->clicks.push_back({name, g_probe->updates});
            if (extra) extra(name);
        };
        return o;
    };
    auto next = [&] { return glm::vec2(x += 70.f, 200.f); };
    button("probeOperationTwin", "probeName", next());  // earlier in scene order, named otherwise
    button("probeName", "probeOther", next());
    button("probeTwinA", "probeTwin", next());
    button("probeTwinB", "probeTwin", next());
    setAlpha(button("probeFaded", "", next()), 0.f);
    glm::vec2 at = next();
    button("probeCovered", "", at);
    button("probeCover", "", at);  // later in drawing order: on top
    g_probe->late = &button("probeLate", "", next());
    setAlpha(*g_probe->late, 0.f);
    button("probeKickOff", "", next());
    button("probeQuit", "", next());
    Object& field = s.create("probeField", &root);
    field.setLocalPosition({0.f, -20.f, 0.f});
    auto& t = field.add<TextInput>();
    t.size = {300.f, 50.f};
    t.placeholder = "your name";
    t.maxLength = 64;
    (void)e;
}

struct JourneyRun {
    int code = -1;
    std::string out, err;
    nlohmann::json summary;
    std::vector<std::pair<std::string, int>> clicks;  // the probe's, copied out before the game goes
    int backs = 0;
    std::vector<std::string> clicked() const {
        std::vector<std::string> v;
        for (auto& [name, at] : clicks) v.push_back(name);
        return v;
    }
};

// Plays `script` in a game of its own; `inspect` sees the engine after the run.
JourneyRun play(const std::string& script, MatchOptions o, std::function<void(const std::string&, Engine&)> onClick = {},
         std::function<void(Engine&)> inspect = {}, int showLateAt = -1) {
    // The process id keeps test processes running side by side apart. Within one process the name
    // repeats, so runs must follow one another.
    fs::path file = fs::temp_directory_path() / ("bp_journey_" + std::to_string(::getpid()) + ".txt");
    // The temporary stream closes at the end of this statement, so the script is written out
    // before the run reads it. Binary mode keeps line ends as the test wrote them.
    std::ofstream(file, std::ios::binary) << script;
    o.inputsFile = file.string();
    o.summary = true;
    ScratchGame game;
    Engine& e = game.engine();
    // The hook has to be in place before the game scene is built. Capturing by reference works
    // because the run ends inside this function.
    e.sceneBuilt = [&](int index, Scene& s) {
        if (index != 1) return;
        buildProbe(e, s, [&](const std::string& name) {
            if (onClick) onClick(name, e);
        });
        g_probe->showLateAt = showLateAt;
    };
    std::ostringstream out, err;
    JourneyRun r;
    r.code = runHeadlessMatch(e, o, out, err);
    r.out = out.str();
    r.err = err.str();
    // A refused script leaves the output empty, and parsing an empty string would throw.
    if (!r.out.empty()) r.summary = nlohmann::json::parse(r.out);
    if (inspect) inspect(e);
    // g_probe is null if the run stopped before the game scene was built; the result then keeps
    // its empty click list and 0 backs.
    if (g_probe) r.clicks = g_probe->clicks, r.backs = g_probe->backs;
    g_probe = nullptr;
    fs::remove(file);
    return r;
}

MatchOptions menuRun(double seconds) {
    MatchOptions o;
    o.mode = "";
    o.seed = 3;
    o.maxSeconds = seconds;
    return o;
}

MatchOptions matchRun(const char* mode, double seconds) {
    MatchOptions o = menuRun(seconds);
    o.mode = mode;
    return o;
}

// ---- Reading scripts ------------------------------------------------------------------------------

TEST(JourneyScript, ReadsUiLinesWithNamesAndTextAsWritten) {
    std::istringstream in(
        "0 await onePlayerButton\r\n"
        "0.5 tap Start Button   # the one on the left\n"
        "1 back\n"
        "2 type  O'Brien \"#1\" ğüş  \n"
        "3 type\n"
        "3 press oneplayer_onebuttonmodeKick\n");
    std::vector<ScriptLine> s;
    std::string err;
    ASSERT_TRUE(parseInputScript(in, "j.txt", s, err)) << err;
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(s[0].action, ScriptAction::Await);
    EXPECT_EQ(s[0].operation, "onePlayerButton");  // the CR of a Windows line end is no part of it
    EXPECT_EQ(s[1].action, ScriptAction::Tap);
    EXPECT_EQ(s[1].operation, "Start Button");
    EXPECT_EQ(s[1].line, 2);
    EXPECT_EQ(s[2].action, ScriptAction::Back);
    EXPECT_EQ(s[3].action, ScriptAction::Type);
    // The script has two spaces after `type`: the first separates, the second belongs to the text.
    // `#` starts no comment here, and the trailing spaces stay.
    EXPECT_EQ(s[3].operation, " O'Brien \"#1\" ğüş  ");  // after one space, verbatim
    // `type` with nothing after it is valid and means empty text, unlike a tap without a name,
    // which the next test expects to be refused.
    EXPECT_EQ(s[4].operation, "");
    EXPECT_EQ(s[5].action, ScriptAction::Press);
    EXPECT_TRUE(s[5].press);
}

TEST(JourneyScript, RefusesBadLinesWithLineReasonAndAShortQuote) {
    const std::string huge(10000, 'x');
    struct Case {
        std::string text, expect;
    };
    // Times may repeat but not go back: other tests put an await and a tap both at 0, while 2
    // followed by 1 is refused. 1e999 is too large for a double.
    const Case cases[] = {
        {"1 tap\n", "j.txt:1: expected '<seconds> tap <button name or operation>'"},
        {"0 back\n1 await   # nothing\n", "j.txt:2: expected '<seconds> await <button name or operation>'"},
        {"1 back now\n", "j.txt:1: unexpected 'now' after back"},
        {"1 bounce ball\n", "j.txt:1: unknown action 'bounce'; use press, release, tap, await, back or type"},
        {"1\n", "j.txt:1: expected '<seconds> <action>'"},
        {"1e999 tap x\n", "j.txt:1: '1e999' is not a number of seconds"},
        {"90000 tap x\n", "j.txt:1: the time '90000' is past the longest run, one simulated day (86400 s)"},
        {"2 tap x\n1 back\n", "j.txt:2: the time 1 comes before the line above it"},
        {"1 " + huge + "\n", "j.txt:1: unknown action 'xxxxxxxxxx"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        std::vector<ScriptLine> s;
        std::string err;
        EXPECT_FALSE(parseInputScript(in, "j.txt", s, err)) << c.text.substr(0, 40);
        // rfind() with position 0 looks only at the start, so `expect` may be a prefix: the last
        // case gives ten of the 10000 x's and leaves open where the quote is cut.
        EXPECT_EQ(err.rfind(c.expect, 0), 0u) << "got: " << err.substr(0, 300);
        EXPECT_LT(err.size(), 200u) << "a bad line is quoted whole";
    }
}

TEST(JourneyScript, RefusesFilesThatAreNoScripts) {
    fs::path dir = fs::temp_directory_path() / ("bp_journey_files_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Both files are one long comment line, so size alone decides: the one at the limit reads as a
    // script without actions, and one byte more is refused.
    std::ofstream(dir / "big.txt") << std::string(kMaxScriptBytes + 1, '#');
    std::ofstream(dir / "limit.txt") << std::string(kMaxScriptBytes, '#');
    struct Case {
        fs::path file;
        const char* expect;  // empty: read
    };
    // /dev/zero has no end, so it has to be turned down for its file type and not by reading it
    // through.
    const Case cases[] = {
        {dir, "is a folder, not a file"},
        {"/dev/zero", "is not a regular file"},
        {dir / "missing.txt", "cannot read the inputs script"},
        {dir / "big.txt", "is larger than 1 MiB"},
        {dir / "limit.txt", ""},
    };
    for (const Case& c : cases) {
        std::vector<ScriptLine> s;
        std::string err;
        bool ok = readInputScript(c.file, s, err);
        EXPECT_EQ(ok, std::string(c.expect).empty()) << c.file << ": " << err;
        // For the file that must read, `expect` is empty and find() returns 0, so this check holds
        // whatever the error says; the one above decides.
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.file << ": " << err;
    }
    fs::remove_all(dir);
}

// ---- On the match screens ---------------------------------------------------------------------

TEST(Journey, PausesAndResumesAMatchFromItsButtons) {
    std::ifstream f(std::string(BP_SOURCE_DIR) + "/journeys/match_pause_resume.txt");
    std::stringstream script;
    script << f.rdbuf();
    // A script file that can't be opened leaves the stream empty, and an empty script would run
    // without pressing anything.
    ASSERT_FALSE(script.str().empty());
    // Starts as true so the test also fails if the callback never sets it.
    bool paused = true;
    JourneyRun r = play(script.str(), matchRun("single", 8), {}, [&](Engine& e) {
        paused = e.scene().find("MainObj")->get<MainScript>()->stoppedFlag;
    });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    EXPECT_FALSE(paused);
    // Match time stands still while paused; it only reaches the cap because RESUME was pressed.
    EXPECT_NEAR(r.summary["simulatedSeconds"].get<double>(), 8.0, 1.0 / 30);
}

TEST(Journey, ATapOnAHiddenButtonFailsWithItsLineAndExitCode3) {
    JourneyRun r = play("# the pause panel is not open\n1 tap resumeButton\n1.5 tap pauseButton\n", matchRun("single", 3));
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find(":2: tap: no button named or running 'resumeButton' takes a tap at 1.00 s"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("buttons that take a tap now: pauseButton"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(":3:"), std::string::npos) << "the later tap worked: " << r.err;
    EXPECT_FALSE(r.summary.empty()) << "the run goes on to its end";
}

TEST(Journey, ABadLineStopsTheRunBeforeItStarts) {
    JourneyRun r = play("1 tap pauseButton\n2 wait resumeButton\n", matchRun("single", 3));
    // 2 is for a script refused before the run, 3 for one that ran and had a line fail.
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(":2: unknown action 'wait'"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
}

// ---- The rules of a tap -------------------------------------------------------------------------

TEST(Journey, TapsByNameThenByOperationAndNeverWhatIsHiddenOrCovered) {
    struct Case {
        const char* tap;
        const char* clicks;  // empty: the tap must fail
    };
    const Case cases[] = {
        {"probeName", "probeName"},             // a name wins over an earlier button running it
        {"probeOther", "probeName"},            // by operation
        {"probeTwin", "probeTwinA"},            // the first in scene order
        {"probeCover", "probeCover"},
        {"probeCovered", ""},
        {"probeFaded", ""},
        {"noSuchButton", ""},
    };
    for (const Case& c : cases) {
        // Both lines are due at 0, but the await holds back the tap until the probe's buttons can
        // take one.
        JourneyRun r = play(std::string("0 await probeName\n0 tap ") + c.tap + "\n", menuRun(3));
        std::vector<std::string> want;
        if (*c.clicks) want.push_back(c.clicks);
        // An empty `want` also shows that a tap on the covered button doesn't go to the one on top
        // of it.
        EXPECT_EQ(r.clicked(), want) << c.tap;
        EXPECT_EQ(r.code, *c.clicks ? 0 : 3) << c.tap << "\n" << r.err;
        if (!*c.clicks) {
            EXPECT_NE(r.err.find(":2: tap:"), std::string::npos) << r.err;
        }
    }
}

TEST(Journey, AwaitHoldsTheScriptAndLaterLinesCountFromIt) {
    // probeLate fades in at the scene's 100th update; the tap is due half a second later: down
    // 30 frames after the await let go, up (the click) one frame after that.
    JourneyRun r = play("0 await probeLate\n0.5 tap probeLate\n0.5 tap probeName\n", menuRun(10), {}, {}, 100);
    EXPECT_EQ(r.code, 0) << r.err;
    // Stops the test on a wrong list, since the checks below index into it.
    ASSERT_EQ(r.clicked(), (std::vector<std::string>{"probeLate", "probeName"}));
    EXPECT_EQ(r.clicks[0].second, 100 + 31);
    // The second tap is due at update 130 as well, but the first is down then. It goes down at 131
    // and comes up at 132.
    EXPECT_EQ(r.clicks[1].second, 100 + 32);  // a tap holds the script for its frame down
}

TEST(Journey, AnAwaitRunsOutAfterThirtySecondsOfTheRunsClock) {
    JourneyRun r = play("1 await probeFaded\n1 tap probeName\n", menuRun(40));
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find(":1: await: no button named or running 'probeFaded' took a tap within 30 s (until 31.00 s)"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.clicked(), (std::vector<std::string>{"probeName"})) << "the script goes on from there";
}

TEST(Journey, LinesTheRunNeverReachesFail) {
    JourneyRun r = play("0 press oneplayer_onebuttonmodeKick\n1 await probeFaded\n50 tap probeName\n60 press "
                 "oneplayer_onebuttonmodeKick\n",
                 menuRun(5));
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find(":2: await: the run ended at 5.00 s while waiting for 'probeFaded'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(":3: tap: never ran"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(":4:"), std::string::npos) << "kicks past the end are no fault: " << r.err;
}

// ---- Typing and the back key -------------------------------------------------------------------

TEST(Journey, TypeReplacesTheFocusedFieldsTextVerbatim) {
    std::string text;
    // The tap gives the field the focus that the `type` lines need. The second `type` replaces
    // `old` instead of adding to it.
    JourneyRun r = play("1 tap probeField\n1.5 type old\n2 type  O'Brien \"#1\" ğüş\n", matchRun("single", 3), {},
                 [&](Engine& e) { text = e.scene().find("probeField")->get<TextInput>()->text; });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(text, " O'Brien \"#1\" ğüş");

    r = play("1 type lost\n", matchRun("single", 3), {}, [&](Engine& e) {
        text = e.scene().find("probeField")->get<TextInput>()->text;
    });
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find(":1: type: no text field has the focus"), std::string::npos) << r.err;
    EXPECT_EQ(text, "");
}

TEST(Journey, TheBackKeyReachesTheGameForOneFrame) {
    // Two presses must give exactly 2: a key held for an extra frame would raise the count, and
    // one cleared before update() could see it would lower it.
    JourneyRun r = play("0 await probeName\n0 back\n1 back\n", menuRun(3));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.backs, 2);
}

// ---- How a run without a mode ends ------------------------------------------------------------------

TEST(Journey, UntilEndStopsWhenTheFirstMatchEndsAndTheSummaryDescribesIt) {
    // Starts a match from inside a run that was given no mode, so the run has to pick up the match
    // and its end by itself.
    auto kickOff = [](const std::string& name, Engine& e) {
        if (name == "probeKickOff") startMatchMode(*e.scene().find("MainObj")->get<MainScript>(), "cpu");
    };
    MatchOptions o = menuRun(3600);
    o.untilEnd = true;
    JourneyRun r = play("0 await probeKickOff\n0.5 tap probeKickOff\n", o, kickOff);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.summary["mode"], "cpu");
    EXPECT_EQ(r.summary["ended"], true);
    EXPECT_NE(r.summary["winner"], "none");
    EXPECT_EQ(std::max(r.summary["blueGoals"].get<int>(), r.summary["redGoals"].get<int>()), 3);
    // Clearly below the cap of 3600 s, so it was the end of the match that stopped the run.
    EXPECT_LT(r.summary["simulatedSeconds"].get<double>(), 3500);
}

TEST(Journey, TheRunEndsWhenTheGameQuitsOrAtItsClock) {
    auto quit = [](const std::string& name, Engine& e) {
        if (name == "probeQuit") e.quit();
    };
    JourneyRun r = play("0 await probeQuit\n1 tap probeQuit\n", menuRun(100), quit);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.summary["mode"], "none");
    // The tap comes 1 s after the await lets go and the cap is 100 s, so a time between 1 and 3 s
    // means that quitting ended the run.
    double ran = r.summary["runSeconds"].get<double>();
    EXPECT_GT(ran, 1.0);
    EXPECT_LT(ran, 3.0);

    MatchOptions frames = menuRun(100);
    // 90 frames at 60 a second are 1.5 s, far below the 100 s cap, so the frame limit ends this
    // run first.
    frames.maxFrames = 90;
    r = play("", frames);
    EXPECT_DOUBLE_EQ(r.summary["runSeconds"].get<double>(), 1.5);
    r = play("", menuRun(2.5));
    EXPECT_DOUBLE_EQ(r.summary["runSeconds"].get<double>(), 2.5);
}

}  // namespace
