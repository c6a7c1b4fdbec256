// Replay files: a played match kept as its seed, settings, frame times and inputs plays again to
// the same result, and a file that is damaged, cut short, too big or from another build is
// refused with its reason, never played into a crash.
#include "engine/core/engine.h"
#include "extras/cpu_level.h"
#include "match/match_runner.h"
#include "match/replay_file.h"
#include "match/replay_recorder.h"
#include "tests/match/played_match.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <optional>
#include <filesystem>
#include <fstream>

using namespace bp;

namespace {

namespace fs = std::filesystem;

using Played = bp::testing::PlayedMatch;

// The summary without what the machine decides (how long it took).
nlohmann::json outcome(nlohmann::json j) {
    j.erase("wallSeconds");
    return j;
}

Played play(MatchOptions o) {
    Played p = bp::testing::playHeadless(std::move(o));
    if (!p.summary.is_null()) p.summary = outcome(p.summary);
    return p;
}

Played replayOf(const std::string& bytes) {
    ReplayFile f;
    std::string why;
    EXPECT_TRUE(decodeReplay(bytes, f, why)) << why;
    MatchOptions o;
    o.replay = &f;
    return play(o);
}

fs::path scratchDir() {
    static const struct Dir {
        fs::path path = fs::temp_directory_path() / ("bp_replay_" + std::to_string(::getpid()));
        ~Dir() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } dir;
    return dir.path;
}

fs::path scratchFile(const std::string& name, const std::string& text) {
    const fs::path dir = scratchDir();
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
}

// A human's kicks on both sides, a pause from the pause button and the resume from its panel.
const char* kScript =
    "1.0 press oneplayer_onebuttonmodeKick\n"
    "1.4 release oneplayer_onebuttonmodeKick\n"
    "2.0 tap pauseButton\n"
    "2.0 await resumeButton\n"
    "2.0 tap contiuneFunction\n"
    "2.0 await pauseButton\n"
    "3.0 press twoplayersBlue_onebuttonmodeKick\n"
    "3.3 release twoplayersBlue_onebuttonmodeKick\n"
    "3.5 press twoplayersRed_onebuttonmodeKick\n"
    "3.9 release twoplayersRed_onebuttonmodeKick\n"
    "5.0 press oneplayer_onebuttonmodeKick\n"
    "5.6 release oneplayer_onebuttonmodeKick\n";
// The back key in the middle of a match pauses it; the panel resumes it.
const char* kBack =
    "9.0 back\n"
    "9.0 await resumeButton\n"
    "9.0 tap contiuneFunction\n"
    "9.0 await pauseButton\n";

// A window's frames: never two alike in a row, from a quarter of a 60 Hz frame to a stall that
// owes several physics steps at once.
double unevenFrame(long f) { return (1.0 / 60.0) * (0.25 + double((f * 7919) % 23) / 6.0); }

}  // namespace

TEST(ReplayFile, EveryModeReplaysToTheSameSummary) {
    const fs::path script = scratchFile("kicks_back.txt", std::string(kScript) + kBack);
    struct Case {
        const char* name;
        std::string mode;
        bool inputs;
        bool uneven;
        std::optional<CpuLevel> blue = {}, red = {};  // the command line's CPU levels
    };
    for (const Case& c : {Case{"cpu", "cpu", false, false}, Case{"single", "single", true, false},
                          Case{"two", "two", true, false}, Case{"single, uneven frames", "single", true, true},
                          Case{"cpu, hard against easy", "cpu", false, false, CpuLevel::Hard, CpuLevel::Easy},
                          Case{"single against a hard CPU", "single", true, false, {}, CpuLevel::Hard}}) {
        SCOPED_TRACE(c.name);
        cpuLevelOverride() = {c.blue, c.red};
        MatchOptions o;
        o.mode = c.mode;
        o.seed = 3;
        o.untilEnd = true;
        o.maxSeconds = 150;  // two humans who stop kicking never finish
        if (c.inputs) o.inputsFile = script.string();
        if (c.uneven) o.frameTime = unevenFrame;
        Played first = play(o);
        ASSERT_EQ(first.code, 0) << first.err;
        ASSERT_FALSE(first.replay.empty());
        if (std::string(c.name) == "cpu") EXPECT_TRUE(first.summary["ended"].get<bool>());
        // A small file: a whole match with a window's uneven frames stays well under 100 KB.
        EXPECT_LT(first.replay.size(), 100000u);

        cpuLevelOverride() = {};  // the replay brings the levels it was played at
        Played again = replayOf(first.replay);
        ASSERT_EQ(again.code, 0) << again.err;
        EXPECT_TRUE(!cpuLevelOverride().blue && !cpuLevelOverride().red) << "the run's own levels come back after";
        EXPECT_EQ(again.summary, first.summary);
        EXPECT_TRUE(again.replay.empty()) << "a replay leaves no replay of its own";
    }
}

TEST(ReplayFile, TheHumanInputsAreWhatMakesTheMatch) {
    // The same seed without the human's kicks plays another match, so the file's inputs are what
    // the replay reproduces, not the seed alone.
    MatchOptions o;
    o.mode = "two";
    o.seed = 11;
    o.maxSeconds = 20;
    o.inputsFile = scratchFile("kicks.txt", kScript).string();
    Played with = play(o);
    o.inputsFile.clear();
    Played without = play(o);
    ASSERT_EQ(with.code, 0) << with.err;
    EXPECT_NE(with.summary["touches"], without.summary["touches"]);
    EXPECT_EQ(replayOf(with.replay).summary, with.summary);
}

TEST(ReplayFile, DamagedCutShortOrHostileFilesAreRefusedWithTheirReason) {
    MatchOptions o;
    o.mode = "single";
    o.seed = 5;
    o.maxSeconds = 12;
    o.inputsFile = scratchFile("kicks.txt", kScript).string();
    Played first = play(o);
    ASSERT_EQ(first.code, 0) << first.err;
    const std::string good = first.replay;
    ReplayFile f;
    std::string why;
    ASSERT_TRUE(decodeReplay(good, f, why)) << why;
    ASSERT_GE(f.events.size(), 4u);

    // Every cut is refused; so is every single changed byte.
    for (size_t n = 0; n < good.size(); ++n) {
        EXPECT_FALSE(decodeReplay(std::string_view(good).substr(0, n), f, why)) << n;
        EXPECT_FALSE(why.empty());
    }
    for (size_t i = 0; i < good.size(); ++i) {
        std::string bad = good;
        bad[i] = char(bad[i] ^ 0x20);
        EXPECT_FALSE(decodeReplay(bad, f, why)) << i;
    }
    EXPECT_FALSE(decodeReplay(good + "x", f, why));
    EXPECT_FALSE(decodeReplay(std::string(kMaxReplayBytes + 1, 'B'), f, why));
    EXPECT_NE(why.find("larger than 4 MiB"), std::string::npos) << why;

    // Files that pass the checksum (written on purpose) are still read field by field.
    ReplayFile base;
    ASSERT_TRUE(decodeReplay(good, base, why));
    struct Hostile {
        const char* name;
        std::function<void(ReplayFile&)> change;
        const char* says;
    };
    const Hostile hostile[] = {
        {"unknown kick",
         [](ReplayFile& r) {
             for (auto& e : r.events)
                 if (e.kind == ReplayInput::Kick) {
                     e.a = 999;
                     break;
                 }
         },
         "an unknown kick operation"},
        {"input after the end", [](ReplayFile& r) { r.events.back().frame = uint32_t(r.frameTimes.size()); },
         "comes after the last frame"},
        {"inputs out of order", [](ReplayFile& r) { r.events[0].frame = r.events.back().frame + 1; },
         "comes before the one above it"},
        {"point off any screen", [](ReplayFile& r) { r.events[0].x = 1e30f; }, "a point off any screen"},
        {"not a finite frame", [](ReplayFile& r) { r.frameTimes[3] = std::nan(""); }, "a frame time is not between"},
        {"negative frame", [](ReplayFile& r) { r.frameTimes[3] = -1; }, "a frame time is not between"},
        {"key of no one", [](ReplayFile& r) { r.settings.push_back({.key = "../../etc/passwd"}); },
         "which is not a key of the game"},
        {"mode", [](ReplayFile& r) { r.mode = "penalty"; }, ""},
    };
    for (const Hostile& h : hostile) {
        SCOPED_TRACE(h.name);
        ReplayFile r = base;
        h.change(r);
        std::string bytes = encodeReplay(r);
        if (bytes.empty()) continue;  // the writer would not even write it
        EXPECT_FALSE(decodeReplay(bytes, f, why));
        EXPECT_NE(why.find(h.says), std::string::npos) << why;
    }
    // A file of the right shape whose kick comes a second earlier plays another match.
    ReplayFile earlier = base;
    for (auto& e : earlier.events)
        if (e.kind == ReplayInput::Kick) {
            e.frame -= 60;
            break;
        }
    Played moved = replayOf(encodeReplay(earlier));
    ASSERT_EQ(moved.code, 0) << moved.err;
    EXPECT_NE(moved.summary, first.summary);
}

TEST(ReplayFile, ReadingAFileChecksItsBuildAndItsSize) {
    MatchOptions o;
    o.mode = "cpu";
    o.seed = 2;
    o.maxSeconds = 3;
    Played first = play(o);
    ReplayFile f;
    std::string why;
    ASSERT_TRUE(decodeReplay(first.replay, f, why)) << why;
    EXPECT_TRUE(readReplayFile(scratchFile("ok.bpreplay", first.replay), f, why)) << why;

    f.build = "brawlpitch 0.0.9 (revision elsewhere)";
    EXPECT_FALSE(readReplayFile(scratchFile("other.bpreplay", encodeReplay(f)), f, why));
    EXPECT_NE(why.find("was played by 'brawlpitch 0.0.9 (revision elsewhere)', not by this build"), std::string::npos)
        << why;
    EXPECT_FALSE(readReplayFile(scratchFile("big.bpreplay", std::string(kMaxReplayBytes + 10, '\0')), f, why));
    EXPECT_NE(why.find("larger than"), std::string::npos) << why;
    EXPECT_FALSE(readReplayFile("/dev/zero", f, why));
    EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;
    EXPECT_FALSE(readReplayFile(fs::temp_directory_path(), f, why));
    EXPECT_NE(why.find("is a folder"), std::string::npos) << why;
}

TEST(ReplayFile, TheDataFolderKeepsTheNewestTwenty) {
    fs::path data = fs::temp_directory_path() / ("bp_replay_keep_" + std::to_string(::getpid()));
    fs::remove_all(data);
    MatchOptions o;
    o.mode = "cpu";
    o.maxSeconds = 0.5;
    o.replayDataDir = data;
    for (uint64_t seed = 0; seed < 23; ++seed) {
        o.seed = seed;
        ASSERT_EQ(play(o).code, 0);
    }
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(replaysFolder(data))) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 20u);
    EXPECT_NE(names.front().find("-cpu-3.bpreplay"), std::string::npos) << names.front();
    EXPECT_NE(names.back().find("-cpu-22.bpreplay"), std::string::npos) << names.back();
    fs::remove_all(data);
}
