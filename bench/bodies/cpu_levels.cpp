// How the CPU's levels play, headless, each match through the game's own command-line runner:
//   bench_bodies_cpu_levels versus BLUE RED [seeds=100] [first seed=1]
//       CPU against CPU, BLUE's level against RED's, every seed played with the levels on both
//       sides in turn; prints BLUE's share of the matches with its 95% interval.
//   bench_bodies_cpu_levels script PERIOD HOLD LEVEL [seeds=100] [first seed=1]
//       one player against the CPU at LEVEL, the player's one button pressed every PERIOD seconds
//       and held HOLD seconds; prints the CPU's share.
//   bench_bodies_cpu_levels search LEVEL [search seeds=20] [held-out seeds=200]
//       tries 60 press rhythms (periods 0.3 to 1.4 s, holds 0.1 to 0.6 s) against the CPU at LEVEL
//       on seeds 1001 on, then plays the one that did best on held-out seeds 5001 on.
//   bench_bodies_cpu_levels panel LEVEL [seeds=6] [first seed=1001]
//       the same 52 rhythms against the CPU at LEVEL, all in one batch; prints the CPU's share over
//       all of them and the five rhythms it did worst against: a quick reading while tuning.
// JOBS (default 4) matches run at once, in processes of their own; MAX_SECONDS (default 900)
// caps a match. A match that does not end counts as a loss for both.
#include "extras/cpu_level.h"
#include "extras/player_ai_hard.h"
#include "engine/random/random.h"
#include "scenes/scenes.h"
#include "engine/core/engine.h"
#include "engine/physics_scene/components.h"
#include "match/ball_start.h"
#include "match/main_script.h"
#include "match/match_runner.h"
#include "match/player_button_controls.h"
#include "match/player_controller2.h"

#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace bp;

namespace {

struct Result {
    char winner = '-';  // 'b', 'r', or '-' for a match that did not end
    float seconds = 0;
};

struct Match {
    std::string mode;  // cpu or single
    uint64_t seed = 0;
    CpuLevel blue = CpuLevel::Normal, red = CpuLevel::Normal;
    double period = 0, hold = 0;  // single: the player's rhythm
};

double maxSeconds() {
    const char* e = std::getenv("MAX_SECONDS");
    return e ? std::atof(e) : 900.0;
}

// Hard-CPU tuning from the environment, for trying values without rebuilding.
void tuneFromEnvironment() {
    HardCpuTuning& t = hardCpuTuning();
    auto num = [](const char* n, auto& v) {
        if (const char* e = std::getenv(n)) v = decltype(v + 0)(std::atof(e));
    };
    num("HARD_REACTION", t.reaction);
    num("HARD_LEAD", t.lead);
    num("HARD_HIGH_APEX", t.highApex);
    num("HARD_HIGH_WINDOW", t.highWindow);
    num("HARD_HIGH_LOW", t.highLow);
    num("HARD_HIGH_HIGH", t.highHigh);
    const char* roles[2] = {"K", "S"};
    for (int r = 0; r < 2; ++r) {
        auto name = [&](const char* what) { return std::string("HARD_") + what + "_" + roles[r]; };
        num(name("REACH").c_str(), t.reach[r]);
        num(name("BEHIND").c_str(), t.behindReach[r]);
        num(name("HEIGHT").c_str(), t.height[r]);
        num(name("HOLD").c_str(), t.hold[r]);
        num(name("HOLD_NEAR").c_str(), t.holdNear[r]);
        num(name("ADVANCE").c_str(), t.advance[r]);
        num(name("LEASH").c_str(), t.leash[r]);
        num(name("REST").c_str(), t.rest[r]);
        num(name("PERIOD").c_str(), t.period[r]);
        num(name("BEHIND_PERIOD").c_str(), t.behindPeriod[r]);
    }
}

Result play(const Match& g) {
    MatchOptions o;
    o.mode = g.mode;
    o.seed = g.seed;
    o.untilEnd = true;
    o.maxSeconds = maxSeconds();
    o.summary = true;
    std::filesystem::path script;
    if (g.mode == "single") {
        script = std::filesystem::temp_directory_path() / ("bp_cpu_levels_" + std::to_string(::getpid()) + ".txt");
        std::ofstream f(script);
        for (double t = g.period; t < o.maxSeconds; t += g.period)
            f << t << " press oneplayer_onebuttonmodeKick\n" << t + g.hold << " release oneplayer_onebuttonmodeKick\n";
        o.inputsFile = script.string();
    }
    cpuLevelOverride() = {g.mode == "cpu" ? std::optional(g.blue) : std::nullopt, g.red};
    std::ostringstream out, err;
    runHeadlessMatch(o, out, err);
    if (!script.empty()) std::filesystem::remove(script);
    Result r;
    auto j = nlohmann::json::parse(out.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        std::fprintf(stderr, "seed %llu: no summary: %s%s\n", (unsigned long long)g.seed, err.str().c_str(),
                     out.str().c_str());
        return r;
    }
    r.seconds = j.value("simulatedSeconds", 0.f);
    if (j.value("ended", false)) r.winner = j.value("winner", std::string()) == "blue" ? 'b' : 'r';
    return r;
}

// Plays every match, JOBS at a time in child processes.
std::vector<Result> playAll(const std::vector<Match>& matches) {
    const char* e = std::getenv("JOBS");
    const int jobs = std::max(1, e ? std::atoi(e) : 4);
    std::vector<Result> results(matches.size());
    std::vector<std::pair<pid_t, int>> children;
    for (int w = 0; w < jobs; ++w) {
        int fd[2];
        if (pipe(fd) != 0) std::abort();
        const pid_t pid = fork();
        if (pid == 0) {
            close(fd[0]);
            for (size_t i = size_t(w); i < matches.size(); i += size_t(jobs)) {
                const Result r = play(matches[i]);
                char line[64];
                const int n = std::snprintf(line, sizeof line, "%zu %c %.2f\n", i, r.winner, r.seconds);
                if (write(fd[1], line, size_t(n)) != n) _exit(1);
            }
            _exit(0);
        }
        close(fd[1]);
        children.push_back({pid, fd[0]});
    }
    for (auto [pid, fd] : children) {
        std::string text;
        char buf[4096];
        for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
        close(fd);
        waitpid(pid, nullptr, 0);
        std::istringstream in(text);
        size_t i;
        char w;
        float s;
        while (in >> i >> w >> s)
            if (i < results.size()) results[i] = {w, s};
    }
    return results;
}

// Wilson's 95% interval of a share.
void printShare(const char* what, int wins, int n) {
    const double z = 1.96, p = n ? double(wins) / n : 0;
    const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
    const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4.0 * n * n)) / (1 + z * z / n);
    std::printf("%s %d of %d = %.1f%% (95%% interval %.1f-%.1f)\n", what, wins, n, 100 * p, 100 * (centre - half),
                100 * (centre + half));
}

struct Tally {
    int cpuWins = 0, unfinished = 0, n = 0;
    double seconds = 0;
};

Tally againstScript(double period, double hold, CpuLevel level, int seeds, int first) {
    std::vector<Match> ms;
    for (int k = 0; k < seeds; ++k) ms.push_back({"single", uint64_t(first + k), CpuLevel::Normal, level, period, hold});
    Tally t;
    for (const Result& r : playAll(ms)) {
        ++t.n;
        t.cpuWins += r.winner == 'r';
        t.unfinished += r.winner == '-';
        t.seconds += r.seconds;
    }
    return t;
}

// One seeded one-player match in this process, the player's button pressed to a fixed rhythm: for
// the tools below that watch a match frame by frame while tuning the hard CPU.
struct RhythmMatch {
    static constexpr const char* kNames[4] = {"BluePlayer1", "BluePlayer2", "RedPlayer1", "RedPlayer2"};
    ScratchGame g;
    Engine& e = g.engine();
    MainScript* m = nullptr;
    PlayerButtonControls* buttons = nullptr;
    ballStart* ball = nullptr;
    PlayerController2* pc[4] = {};
    double period, hold, t0 = 0, nextPress, releaseAt = 1e9;

    RhythmMatch(double period, double hold, CpuLevel level, uint64_t seed)
        : period(period), hold(hold), nextPress(period) {
        cpuLevelOverride() = {std::nullopt, level};
        rng().seed(seed);
        registerScenes(e);
        e.loadSceneNow(1);
        e.runFrames(12);
        m = e.scene().find("MainObj")->get<MainScript>();
        startMatchMode(*m, "single");
        buttons = e.scene().find("ControlButtonsPanel")->get<PlayerButtonControls>();
        ball = e.scene().find("SoccerBall")->get<ballStart>();
        for (int i = 0; i < 4; ++i) pc[i] = e.scene().find(kNames[i])->get<PlayerController2>();
        t0 = e.clock().time();
    }
    double time() const { return e.clock().time() - t0; }
    // Presses and lets go as the rhythm says, then runs a frame; false once the match is over or
    // has run ten minutes.
    bool frame() {
        if (m->gameEndFlag || time() >= 600) return false;
        const double t = time();
        if (t >= nextPress) {
            buttons->oneplayer_onebuttonmodeKickHold();
            releaseAt = t + hold;
            nextPress += period;
        }
        if (t >= releaseAt) {
            buttons->oneplayer_onebuttonmodeKickRelease();
            releaseAt = 1e9;
        }
        e.runFrame(1.0 / 60.0);
        return true;
    }
};

// Every touch of the CPU's players in one-player matches against a press rhythm: the player's
// kick state and time since his last press, and where the ball went; for tuning the hard CPU.
void touches(double period, double hold, CpuLevel level, int seeds, int first) {
    for (int k = 0; k < seeds; ++k) {
        RhythmMatch g(period, hold, level, uint64_t(first + k));
        std::string last;
        struct Pending { int who; int frames; float z, y, pz, py; bool shooting; double since; bool ground; };
        std::vector<Pending> pend;
        while (g.frame()) {
            const std::string& tag = g.ball->balllastHitTagName;
            if (tag != last) {
                last = tag;
                int who = -1;
                if (tag.rfind("player1_1", 0) == 0) who = 0;
                if (tag.rfind("player1_2", 0) == 0) who = 1;
                if (tag.rfind("player2_1", 0) == 0) who = 2;
                if (tag.rfind("player2_2", 0) == 0) who = 3;
                if (who >= 0) {
                    PlayerController2* pc = g.pc[who];
                    const float now = float(g.e.clock().time());
                    const float lastPress = std::max(pc->isSpammingTime1, pc->isSpammingTime2);
                    const glm::vec3 p = pc->object()->position(), bp = g.ball->object()->position();
                    pend.push_back({who, 6, bp.z, bp.y, p.z, p.y, pc->isShootingNow, now - lastPress,
                                    pc->leftLegOnGround || pc->rightLegOnGround});
                }
            }
            for (auto it = pend.begin(); it != pend.end();) {
                if (--it->frames > 0) { ++it; continue; }
                const float dir = it->who < 2 ? 1.f : -1.f;
                const glm::vec3 v = g.ball->r->velocity();
                std::printf("T %d %d %.2f %d %.2f %.2f %.2f %.2f\n", first + k, it->who, dir * v.z, int(it->shooting),
                            it->since, dir * (it->z - it->pz), it->y - it->py, float(it->ground));
                it = pend.erase(it);
            }
        }
        std::printf("M %d %d %d\n", first + k, g.m->blueTeamScore, g.m->redTeamScore);
    }
}

// Every goal of one-player matches against a press rhythm, with the last two seconds before it
// in half-second steps: where the ball and the four players were, who was on the ground and who
// was winding up; for seeing how the CPU concedes.
void goals(double period, double hold, CpuLevel level, int seeds, int first) {
    for (int k = 0; k < seeds; ++k) {
        RhythmMatch g(period, hold, level, uint64_t(first + k));
        MainScript* m = g.m;
        std::deque<std::string> past;
        int blue = 0, red = 0, frame = 0;
        for (;;) {
            const double t = g.time();  // the time the frame began
            if (!g.frame()) break;
            if (++frame % 15 == 0) {
                char line[400];
                const glm::vec3 bp = g.ball->object()->position();
                int n = std::snprintf(line, sizeof line, "  %6.2f ball z%6.2f y%5.2f vz%6.2f |", t, bp.z, bp.y,
                                      g.ball->r->velocity().z);
                for (int i = 0; i < 4; ++i) {
                    const PlayerController2* pc = g.pc[i];
                    const glm::vec3 p = pc->object()->position();
                    n += std::snprintf(line + n, sizeof line - size_t(n), " %s z%6.2f y%4.2f %c%c",
                                       RhythmMatch::kNames[i] + (i < 2 ? 4 : 3), p.z, p.y,
                                       pc->leftLegOnGround || pc->rightLegOnGround ? 'g' : 'a',
                                       pc->isStunnedKafaPunch ? 'X' : pc->isShootingNow ? 'k' : '-');
                }
                past.push_back(line);
                if (past.size() > 8) past.pop_front();
            }
            if (m->blueTeamScore != blue || m->redTeamScore != red) {
                std::printf("seed %d goal %s at %.1f, last touch %s\n", first + k, m->blueTeamScore != blue ? "BLUE" : "red",
                            t, g.ball->balllastHitTagName.c_str());
                for (const auto& l : past) std::printf("%s\n", l.c_str());
                blue = m->blueTeamScore;
                red = m->redTeamScore;
            }
        }
        std::printf("seed %d ends %d-%d\n", first + k, m->blueTeamScore, m->redTeamScore);
    }
}

// The press rhythms searched against a CPU: periods 0.3 to 1.4 s, each with the holds that leave
// a moment between presses.
std::vector<std::pair<double, double>> pressRhythms() {
    std::vector<std::pair<double, double>> out;
    for (double period = 0.3; period < 1.45; period += 0.1)
        for (double hold : {0.1, 0.2, 0.3, 0.45, 0.6})
            if (hold < period - 0.05) out.push_back({period, hold});
    return out;
}

int usage() {
    std::fprintf(stderr,
                 "usage: bench_bodies_cpu_levels versus BLUE RED [seeds] [first]\n"
                 "       bench_bodies_cpu_levels script PERIOD HOLD LEVEL [seeds] [first]\n"
                 "       bench_bodies_cpu_levels search LEVEL [search seeds] [held-out seeds]\n");
    return 2;
}

CpuLevel levelArg(const char* text) {
    auto l = parseCpuLevel(text);
    if (!l) {
        std::fprintf(stderr, "unknown level %s\n", text);
        std::exit(2);
    }
    return *l;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    tuneFromEnvironment();
    const std::string what = argv[1];
    auto arg = [&](int i, int fallback) { return argc > i ? std::atoi(argv[i]) : fallback; };
    if (what == "versus" && argc >= 4) {
        const CpuLevel a = levelArg(argv[2]), b = levelArg(argv[3]);
        const int seeds = arg(4, 100), first = arg(5, 1);
        std::vector<Match> ms;
        for (int k = 0; k < seeds; ++k) {
            ms.push_back({"cpu", uint64_t(first + k), a, b, 0, 0});
            ms.push_back({"cpu", uint64_t(first + k), b, a, 0, 0});
        }
        const auto rs = playAll(ms);
        int aWins = 0, aBlue = 0, aRed = 0, unfinished = 0;
        double secs = 0;
        for (size_t i = 0; i < rs.size(); ++i) {
            const bool aIsBlue = i % 2 == 0;
            const bool aWon = rs[i].winner == (aIsBlue ? 'b' : 'r');
            aWins += aWon;
            (aIsBlue ? aBlue : aRed) += aWon;
            unfinished += rs[i].winner == '-';
            secs += rs[i].seconds;
        }
        std::printf("%s against %s, seeds %d-%d, both sides: unfinished %d, mean length %.0f s\n", argv[2], argv[3],
                    first, first + seeds - 1, unfinished, secs / double(rs.size()));
        printShare((std::string(argv[2]) + " wins").c_str(), aWins, int(rs.size()));
        std::printf("  as blue %d of %d, as red %d of %d\n", aBlue, seeds, aRed, seeds);
        return 0;
    }
    if (what == "script" && argc >= 5) {
        const double period = std::atof(argv[2]), hold = std::atof(argv[3]);
        const CpuLevel level = levelArg(argv[4]);
        const int seeds = arg(5, 100), first = arg(6, 1);
        const Tally t = againstScript(period, hold, level, seeds, first);
        std::printf("press every %.2f s, hold %.2f s, against the %s CPU, seeds %d-%d: unfinished %d, mean %.0f s\n",
                    period, hold, argv[4], first, first + seeds - 1, t.unfinished, t.seconds / t.n);
        printShare("CPU wins", t.cpuWins, t.n);
        return 0;
    }
    if (what == "goals" && argc >= 5) {
        goals(std::atof(argv[2]), std::atof(argv[3]), levelArg(argv[4]), arg(5, 3), arg(6, 1));
        return 0;
    }
    if (what == "touches" && argc >= 5) {
        touches(std::atof(argv[2]), std::atof(argv[3]), levelArg(argv[4]), arg(5, 10), arg(6, 1));
        return 0;
    }
    if (what == "panel" && argc >= 3) {
        const CpuLevel level = levelArg(argv[2]);
        const int seeds = arg(3, 6), first = arg(4, 1001);
        const auto rhythms = pressRhythms();
        std::vector<Match> ms;
        for (auto [period, hold] : rhythms)
            for (int k = 0; k < seeds; ++k)
                ms.push_back({"single", uint64_t(first + k), CpuLevel::Normal, level, period, hold});
        const auto rs = playAll(ms);
        std::vector<std::pair<int, size_t>> wins(rhythms.size());
        int total = 0;
        for (size_t i = 0; i < rhythms.size(); ++i) {
            wins[i] = {0, i};
            for (int k = 0; k < seeds; ++k) wins[i].first += rs[i * size_t(seeds) + size_t(k)].winner == 'r';
            total += wins[i].first;
        }
        std::sort(wins.begin(), wins.end());
        printShare("CPU wins", total, int(ms.size()));
        std::printf("  worst:");
        for (size_t i = 0; i < 5 && i < wins.size(); ++i)
            std::printf(" %.2f/%.2f %d", rhythms[wins[i].second].first, rhythms[wins[i].second].second,
                        wins[i].first);
        std::printf(" (of %d)\n", seeds);
        return 0;
    }
    if (what == "search" && argc >= 3) {
        const CpuLevel level = levelArg(argv[2]);
        const int searchSeeds = arg(3, 20), heldOut = arg(4, 200);
        double bestP = 0, bestH = 0;
        int bestCpu = 1 << 30, tried = 0;
        for (auto [period, hold] : pressRhythms()) {
            const Tally t = againstScript(period, hold, level, searchSeeds, 1001);
            ++tried;
            std::printf("  every %.2f hold %.2f: CPU wins %d of %d\n", period, hold, t.cpuWins, t.n);
            std::fflush(stdout);
            if (t.cpuWins < bestCpu) bestCpu = t.cpuWins, bestP = period, bestH = hold;
        }
        std::printf("%d rhythms tried; best against the %s CPU: every %.2f s, hold %.2f s (CPU won %d of %d)\n", tried,
                    argv[2], bestP, bestH, bestCpu, searchSeeds);
        const Tally t = againstScript(bestP, bestH, level, heldOut, 5001);
        std::printf("held-out seeds 5001-%d: unfinished %d\n", 5000 + heldOut, t.unfinished);
        printShare("CPU wins", t.cpuWins, t.n);
        return 0;
    }
    return usage();
}
