// --record and --replay on the game's own command line: a recorded match plays again to the same
// summary, every match leaves a replay in the data folder, and a file that is not a replay of
// this build, or a replay given what it already decides, is refused with exit code 2.
#include "tests/run_game.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using bp::testing::runGame;

// No server of the game's own: these runs never go online.
const std::string kOffline = " --server http://127.0.0.1:9";

struct Folder {
    fs::path dir = fs::temp_directory_path() / ("bp_app_replay_" + std::to_string(::getpid()));
    Folder() { fs::create_directories(dir); }
    ~Folder() { fs::remove_all(dir); }
    std::string data(const char* name) const { return " --data-dir " + (dir / name).string(); }
    std::string file(const char* name) const { return (dir / name).string(); }
};

std::string readAll(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The summary's line without its wall time.
std::string outcome(const std::string& output) {
    std::string line = output.substr(0, output.find('\n'));
    auto at = line.find(",\"wallSeconds\":");
    if (at != std::string::npos) line.erase(at, line.find(',', at + 1) - at);
    return line;
}

}  // namespace

TEST(AppReplay, ARecordedMatchPlaysAgainToTheSameSummary) {
    Folder f;
    std::ofstream(f.file("kicks.txt")) << "1.0 press oneplayer_onebuttonmodeKick\n1.5 release oneplayer_onebuttonmodeKick\n"
                                          "3.0 press oneplayer_onebuttonmodeKick\n3.2 release oneplayer_onebuttonmodeKick\n";
    auto first = runGame("--headless --mode single --seed 8 --max-seconds 30 --summary --inputs " + f.file("kicks.txt") +
                         " --record " + f.file("m.bpreplay") + f.data("a") + kOffline);
    ASSERT_EQ(first.code, 0) << first.output;
    auto again = runGame("--headless --replay " + f.file("m.bpreplay") + " --summary" + f.data("b") + kOffline);
    ASSERT_EQ(again.code, 0) << again.output;
    EXPECT_EQ(outcome(again.output), outcome(first.output));

    // Without --record the match goes into the data folder's replays.
    auto plain = runGame("--headless --mode cpu --seed 8 --max-seconds 2" + f.data("c") + kOffline);
    ASSERT_EQ(plain.code, 0) << plain.output;
    int files = 0;
    for (auto& e : fs::directory_iterator(f.dir / "c" / "replays")) files += e.path().extension() == ".bpreplay";
    EXPECT_EQ(files, 1);
}

TEST(AppReplay, FilesThatAreNoReplayOfThisBuildAreRefusedWithTheirReason) {
    Folder f;
    auto rec = runGame("--headless --mode cpu --seed 1 --max-seconds 2 --record " + f.file("ok.bpreplay") + f.data("a") +
                       kOffline);
    ASSERT_EQ(rec.code, 0) << rec.output;
    const std::string good = readAll(f.file("ok.bpreplay"));
    ASSERT_GT(good.size(), 40u);

    // The build's name sits after the 10-byte header and its 2-byte length: another build's file
    // differs there (with its checksum made right, as another build would have written it).
    std::string other = good;
    other[12] = other[12] == 'x' ? 'y' : 'x';
    uint32_t h = 2166136261u;
    for (size_t i = 0; i + 4 < other.size(); ++i) h = (h ^ uint8_t(other[i])) * 16777619u;
    std::memcpy(other.data() + other.size() - 4, &h, 4);

    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    for (const Case& c : {Case{"other.bpreplay", other, "not by this build"},
                          Case{"cut.bpreplay", good.substr(0, good.size() / 2), "damaged or cut short"},
                          Case{"flipped.bpreplay", good.substr(0, 30) + char(good[30] ^ 1) + good.substr(31),
                               "damaged or cut short"},
                          Case{"big.bpreplay", good + std::string(5 << 20, '\0'), "larger than 4 MiB"},
                          Case{"text.bpreplay", "0.5 press oneplayer_onebuttonmodeKick\n", "not a replay file"},
                          Case{"empty.bpreplay", "", "too short to be a replay"}}) {
        SCOPED_TRACE(c.name);
        std::ofstream(f.file(c.name), std::ios::binary) << c.bytes;
        auto r = runGame("--headless --summary --replay " + f.file(c.name) + f.data("b") + kOffline);
        EXPECT_EQ(r.code, 2) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("{\"mode\""), std::string::npos) << "nothing is played";
    }
    auto missing = runGame("--headless --replay " + f.file("none.bpreplay") + f.data("b") + kOffline);
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.output.find("there is no such file"), std::string::npos) << missing.output;
}

TEST(AppReplay, AReplayTakesEverythingFromItsFile) {
    Folder f;
    std::ofstream(f.file("kicks.txt")) << "1 press oneplayer_onebuttonmodeKick\n";
    const std::string r = " --replay " + f.file("any.bpreplay");
    for (const std::string& extra : {std::string(" --mode cpu"), std::string(" --seed 4"),
                                     " --inputs " + f.file("kicks.txt"), std::string(" --cpu hard"),
                                     " --record " + f.file("again.bpreplay")}) {
        SCOPED_TRACE(extra);
        auto run = runGame("--headless" + r + extra + f.data("a"));
        EXPECT_EQ(run.code, 2) << run.output;
        const std::string flag = extra.substr(1, extra.find(' ', 1) - 1);
        // (a build without a CPU level refuses --cpu as unknown, which is a refusal too)
        EXPECT_NE(run.output.find(flag + (flag == "--cpu" ? "" : " cannot be given with --replay")), std::string::npos)
            << run.output;
    }
    auto record = runGame("--headless --record " + f.file("x.bpreplay") + f.data("a"));
    EXPECT_EQ(record.code, 2);
    EXPECT_NE(record.output.find("--record keeps a match started with --mode"), std::string::npos) << record.output;
}
