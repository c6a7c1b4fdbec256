// How the game plays, measured over many seeded headless matches: whether matches end, how long
// they last, whether one side is favoured, and how a fixed press rhythm fares against the CPU.
//
//   bench_bodies_play_stats <what> [--seeds N] [--first S] [--max-seconds T] [--jobs J]
//                           [--script PERIOD/HOLD] [--cpu LEVEL[,LEVEL]] [--verbose] [--trace]
//   what:
//     cpu     CPU against CPU: ended share, match length, blue's share with its 95% interval, and
//             how the kick-offs went (which side the dropped ball met first, who scored next)
//     mirror  two players on one device, both sides holding their one kick button to the same
//             rhythm (period and hold drawn from the seed), each at a phase of its own; every seed
//             is played twice with the two phases swapped between the sides, so only the side can
//             tip the total.
//             --seeds counts matches (two per seed)
//     script  one player against the CPU: blue holds its kick HOLD s every PERIOD s (--script,
//             default 0.75/0.25); blue's win share against the easy, normal and hard CPU in turn,
//             or against the level --cpu names
// --cpu takes the game's own form: one level for every CPU, or "blue,red" for CPU against CPU.
//     search  the same for a grid of rhythms on seeds first.., then the best one on as many
//             held-out seeds after them
//     all     cpu, mirror and script in turn
// A match still running after --max-seconds (default 900) of match time is stuck; each is listed
// with where the ball and the players were (--trace: every ten seconds of every match). --jobs (default 4) plays matches in that many
// processes at once; the figures do not depend on it. Exit code 1 when a match got stuck.
// Environment: TUNE_<name>=value overrides a scene value for the run (STRIKER_Y/Z, GK_Y/Z,
// TEKME_Y/Z, TP_Z, SPAM, UP_HI, DOWN_LO, KBOOT_DEPTH: the kicking boot's depth, PART_BOUNCE and
// PART_FRICTION: the body parts' but the heads' material, BOOT_BOUNCE and SHIN_BOUNCE: the lower
// legs', BALL_DRAG, BALL_ANGULAR_DRAG), for trying tunings without rebuilding.
#include "engine/core/behaviour.h"
#include "engine/core/collision.h"
#include "engine/core/engine.h"
#include "engine/physics_scene/components.h"
#include "engine/physics_scene/physics_scene.h"
#include "engine/random/random.h"
#include "engine/store/settings_store.h"
#include "extras/cpu_level.h"
#include "extras/power_ups.h"
#include "match/ball_start.h"
#include "match/main_script.h"
#include "match/match_runner.h"
#include "match/player_controller2.h"
#include "scenes/scenes.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace bp;

namespace {

bool gTrace = false;  // --trace: where everything is every ten seconds of every match
const char* const kPlayers[4] = {"BluePlayer1", "BluePlayer2", "RedPlayer1", "RedPlayer2"};

// A side holding its kick `hold` seconds every `period` seconds, the first hold `phase` seconds
// into the match. A period of 0 is nobody at the buttons.
struct Rhythm {
    double period = 0, hold = 0, phase = 0;
    bool held(double t) const {
        if (period <= 0 || t < phase) return false;
        return std::fmod(t - phase, period) < hold;
    }
};

// What the ball lies on when a match is given up: the objects it touched in the last step.
class BallContacts : public BehaviourOf<BallContacts> {
public:
    std::vector<std::string> touching;
    void fixedUpdate() override { touching.clear(); }
    void onCollisionStay(const Collision& c) override { touching.push_back(c.otherName); }
};

enum class Kind { Cpu, Two, Single };

struct Job {
    Kind kind = Kind::Cpu;
    int seed = 1;
    Rhythm blue, red;  // Two: both; Single: blue
    CpuLevelOverride levels;  // the CPUs' levels, as --cpu sets them on the game's command line
};

struct Result {
    int index = 0;
    int blue = 0, red = 0;
    bool ended = false;
    double seconds = 0;   // match time played
    double wall = 0;      // wall seconds
    char note[480] = {};  // where everything was when a stuck match was given up
    // Goals by the side that had the kick-off before them ([kicked off red][scored red]), and
    // those scored within 8 s of the kick-off ball's release.
    int afterKickoff[2][2] = {}, quick[2][2] = {};
    // Kick-offs by side ([red]) and how many of them the kicking-off side touched first.
    int kickoffsPlayed[2] = {}, ownFirst[2] = {};
    // At the ball's release, by kick-off (blue's first of the match, blue's after a goal, red's):
    // the ball's distance in front of the kicking-off striker and his forward lean, summed.
    double gap[3] = {}, lean[3] = {}, toeY[3] = {}, toeZ[3] = {};
    int gapN[3] = {};
};

void tune(Scene& s) {
    auto env = [](const char* n, float& v) {
        if (const char* e = std::getenv(n)) v = float(std::atof(e));
    };
    auto* ball = s.find("SoccerBall")->get<ballStart>();
    env("TUNE_STRIKER_Y", ball->strikerCritShootVector.y);
    env("TUNE_STRIKER_Z", ball->strikerCritShootVector.z);
    env("TUNE_GK_Y", ball->gkCritShootVector.y);
    env("TUNE_GK_Z", ball->gkCritShootVector.z);
    float angularDrag = ball->r->angularDrag, drag = ball->r->drag;
    env("TUNE_BALL_ANGULAR_DRAG", angularDrag);
    env("TUNE_BALL_DRAG", drag);
    ball->r->setAngularDrag(angularDrag);
    ball->r->setDrag(drag);
    for (const char* n : kPlayers) {
        auto* pc = s.find(n)->get<PlayerController2>();
        env("TUNE_TEKME_Y", pc->tekmeYemeFactor.y);
        env("TUNE_TEKME_Z", pc->tekmeYemeFactor.z);
        env("TUNE_TP_Z", pc->transformPower.z);
        env("TUNE_SPAM", pc->spammingBalanceForce);
        env("TUNE_UP_HI", pc->balanceUpLimits.y);
        env("TUNE_DOWN_LO", pc->balanceDownLimits.x);
        // Body parts against the ball: the boots' depth and every part's material but the head's.
        const bool blue = n[0] == 'B';
        std::vector<Object*> parts{s.find(n)};
        for (size_t i = 0; i < parts.size(); ++i)
            for (Object* c : parts[i]->children()) parts.push_back(c);
        for (Object* part : parts) {
            auto boxes = part->getAll<BoxCollider>();
            for (BoxCollider* c : boxes) {
                if (part->name() == "Head_jnt") continue;
                env("TUNE_PART_BOUNCE", c->material.bounciness);
                env("TUNE_PART_FRICTION", c->material.friction);
                float rule = float(int(c->material.bounceCombine));
                env("TUNE_PART_COMBINE", rule);  // 0 Average, 1 Minimum, 2 Multiply, 3 Maximum
                c->material.bounceCombine = Combine(int(rule));
            }
            if (part->name().find("LowerLeg_") != std::string::npos && boxes.size() == 2) {
                env("TUNE_SHIN_BOUNCE", boxes[0]->material.bounciness);
                env("TUNE_BOOT_BOUNCE", boxes[1]->material.bounciness);
            }
            const std::string kicking = std::string(n) + (blue ? "LowerLeg_Right_jnt" : "LowerLeg_Left_jnt");
            if (part->name() == kicking && boxes.size() == 2) {
                BoxCollider* boot = boxes[1];
                float depth = boot->size.z;
                env("TUNE_KBOOT_DEPTH", depth);
                boot->size.z = depth;
                boot->center.z = (blue ? 0.5f : -0.5f) * depth;
            }
        }
    }
}

void press(Engine& e, const char* op, bool down) {
    ScriptedPress p;
    p.press = down;
    p.operation = op;
    p.action = down ? ScriptAction::Press : ScriptAction::Release;
    runKickOperation(e, p);
}

// Where the ball and the players are, what the ball lies on, how many pickups float about.
void describe(Scene& s, const BallContacts& contacts, char* note, size_t noteSize) {
    Object* ball = s.find("SoccerBall");
    const glm::vec3 bp = ball->position(), bv = ball->get<RigidBody>()->velocity();
    auto* bs = ball->get<ballStart>();
    int n = std::snprintf(note, noteSize, "ball (%.1f %.1f %.1f) v (%.1f %.1f)%s last %s", bp.x, bp.y, bp.z,
                          bv.y, bv.z, bs->r->isKinematic ? " hanging" : "", bs->balllastHitTagName.c_str());
    for (const std::string& t : contacts.touching)
        if (n < int(noteSize)) n += std::snprintf(note + n, noteSize - size_t(n), " on %s", t.c_str());
    for (const char* name : kPlayers) {
        Object* p = s.find(name);
        auto* pc = p->get<PlayerController2>();
        const glm::vec3 pp = p->position();
        if (n < int(noteSize))
            n += std::snprintf(note + n, noteSize - size_t(n), " | %c%c z %.1f y %.1f at %.0f%s%s%s", name[0],
                               name[std::strlen(name) - 1], pp.z, pp.y, pc->angleAboutX(),
                               pc->leftLegOnGround || pc->rightLegOnGround ? " leg down" : "",
                               pc->r->isKinematic ? " frozen" : "", pc->isShootingNow ? " kick" : "");
    }
    if (auto* u = ball->get<powerUps_>(); u && n < int(noteSize)) {
        int alive = 0;
        for (auto& o : u->currentPowerUpList) alive += o.get() != nullptr;
        std::snprintf(note + n, noteSize - size_t(n), " | pickups %d", alive);
    }
}

Result play(const Job& job, const std::filesystem::path& dir, double maxSeconds) {
    Result r;
    const auto t0 = std::chrono::steady_clock::now();
    auto store = SettingsStore::open(dir / ("s" + std::to_string(::getpid()) + ".db"));
    store->deleteAll();
    Engine e;
    e.store = store.get();
    e.setPhysics(std::make_unique<PhysicsScene>());
    rng().seed(uint64_t(job.seed));
    cpuLevelOverride() = job.levels;
    registerScenes(e);
    e.loadSceneNow(1);
    e.runFrames(12);  // the controller finishes its start-up 0.1 s into the scene
    Scene& s = e.scene();
    tune(s);
    auto* m = s.find("MainObj")->get<MainScript>();
    startMatchMode(*m, job.kind == Kind::Cpu ? "cpu" : job.kind == Kind::Two ? "two" : "single");
    auto& contacts = s.find("SoccerBall")->add<BallContacts>();
    const char* blueOp = job.kind == Kind::Single ? "oneplayer_onebuttonmodeKick" : "twoplayersBlue_onebuttonmodeKick";
    const char* redOp = "twoplayersRed_onebuttonmodeKick";
    bool blueHeld = false, redHeld = false;
    const double start = e.clock().time();
    auto* bs = s.find("SoccerBall")->get<ballStart>();
    bool hanging = true, kickoffRed = false, firstOpen = false;
    double released = 0;
    int scored[2] = {0, 0};
    // A celebration runs at 0.75 of normal time; a frozen clock would never reach the cap.
    const long frameCap = long((maxSeconds / 0.75 + 10) * 60);
    for (long f = 0; f < frameCap && !m->gameEndFlag && e.clock().time() - start < maxSeconds; ++f) {
        const double t = e.clock().time() - start;
        if (job.kind != Kind::Cpu) {
            const bool b = job.blue.held(t);
            if (b != blueHeld) press(e, blueOp, blueHeld = b);
        }
        if (job.kind == Kind::Two) {
            const bool rd = job.red.held(t);
            if (rd != redHeld) press(e, redOp, redHeld = rd);
        }
        e.runFrame(1.0 / 60.0);
        if (hanging && !bs->r->isKinematic) {
            released = e.clock().time() - start, kickoffRed = m->sira_Red;
            // How far in front of the kicking-off striker the ball hangs as it is let go, and how
            // he leans: whether it lands on his boot turns on a few hundredths of a unit.
            const int kind = kickoffRed ? 2 : (scored[0] + scored[1] == 0 ? 0 : 1);
            Object* striker = s.find(kickoffRed ? "RedPlayer2" : "BluePlayer2");
            const double gap = (bs->object()->position().z - striker->position().z) * (kickoffRed ? -1 : 1);
            double lean = striker->get<PlayerController2>()->angleAboutX();
            if (lean > 180) lean -= 360;
            r.gap[kind] += gap, r.lean[kind] += kickoffRed ? -lean : lean, ++r.gapN[kind];
            // The kicking knee's bend: the boot's height and reach from the knee, seen from his front.
            auto* pc = striker->get<PlayerController2>();
            const glm::vec3 knee = pc->shooterLeg->position();
            const glm::vec3 toe = pc->shooterLeg->rotation() * glm::vec3(0.f, -1.f, kickoffRed ? -1.f : 1.f);
            r.toeY[kind] += toe.y, r.toeZ[kind] += kickoffRed ? -toe.z : toe.z;
            (void)knee;
        }
        hanging = bs->r->isKinematic;
        if (firstOpen && !bs->ilkCarpis) {
            firstOpen = false;
            ++r.kickoffsPlayed[kickoffRed];
            const std::string& t = bs->balllastHitTagName;
            r.ownFirst[kickoffRed] += kickoffRed ? t.rfind("player2_", 0) == 0 : t.rfind("player1_", 0) == 0;
        }
        if (!hanging && bs->ilkCarpis) firstOpen = true;
        for (int side = 0; side < 2; ++side) {
            const int now = side ? m->redTeamScore : m->blueTeamScore;
            if (now == scored[side]) continue;
            scored[side] = now;
            ++r.afterKickoff[kickoffRed][side];
            if (e.clock().time() - start - released < 8.0) ++r.quick[kickoffRed][side];
        }
        if (gTrace && f % 600 == 0) {
            char note[480];
            describe(s, contacts, note, sizeof note);
            std::printf("  %6.1f s %d-%d %s\n", t, m->blueTeamScore, m->redTeamScore, note);
        }
    }
    r.blue = m->blueTeamScore;
    r.red = m->redTeamScore;
    r.ended = m->gameEndFlag;
    r.seconds = e.clock().time() - start;
    if (!r.ended) describe(s, contacts, r.note, sizeof r.note);
    r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return r;
}

// Plays every job, `jobs` processes at once; results come back in job order.
std::vector<Result> playAll(const std::vector<Job>& list, double maxSeconds, int jobs) {
    const auto dir = std::filesystem::temp_directory_path() / ("bp_play_stats_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<Result> out(list.size());
    jobs = std::max(1, std::min<int>(jobs, int(list.size())));
    std::vector<int> fds;
    std::vector<pid_t> kids;
    for (int w = 0; w < jobs; ++w) {
        int fd[2];
        if (::pipe(fd) != 0) std::abort();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fd[0]);
            for (size_t i = size_t(w); i < list.size(); i += size_t(jobs)) {
                Result r = play(list[i], dir, maxSeconds);
                r.index = int(i);
                if (::write(fd[1], &r, sizeof r) != ssize_t(sizeof r)) std::_Exit(2);
            }
            ::close(fd[1]);
            std::_Exit(0);
        }
        ::close(fd[1]);
        fds.push_back(fd[0]);
        kids.push_back(pid);
    }
    for (int fd : fds) {
        Result r;
        for (;;) {
            size_t got = 0;
            while (got < sizeof r) {
                const ssize_t k = ::read(fd, reinterpret_cast<char*>(&r) + got, sizeof r - got);
                if (k <= 0) break;
                got += size_t(k);
            }
            if (got < sizeof r) break;
            out[size_t(r.index)] = r;
        }
        ::close(fd);
    }
    for (pid_t k : kids) ::waitpid(k, nullptr, 0);
    std::filesystem::remove_all(dir);
    return out;
}

// Wilson's 95% interval of a share k of n.
void interval(int k, int n, double& lo, double& hi) {
    if (n == 0) {
        lo = 0, hi = 1;
        return;
    }
    const double z = 1.96, p = double(k) / n, d = 1 + z * z / n;
    const double c = (p + z * z / (2 * n)) / d, h = z * std::sqrt(p * (1 - p) / n + z * z / (4.0 * n * n)) / d;
    lo = c - h, hi = c + h;
}

struct Options {
    CpuLevelOverride levels;  // cpu: one a side; script: none is every level in turn
    bool levelGiven = false;
    int seeds = 200, first = 1, jobs = 4;
    double maxSeconds = 900;
    Rhythm script{0.75, 0.25, 0};
    bool verbose = false;
};

int stuckReport(const std::vector<Job>& list, const std::vector<Result>& res) {
    int stuck = 0;
    for (size_t i = 0; i < res.size(); ++i)
        if (!res[i].ended) {
            ++stuck;
            std::printf("  stuck: seed %d (blue %.2f/%.2f at %.2f, red at %.2f) %d-%d after %.0f s: %s\n", list[i].seed,
                        list[i].blue.period, list[i].blue.hold, list[i].blue.phase, list[i].red.phase, res[i].blue,
                        res[i].red, res[i].seconds, res[i].note);
        }
    return stuck;
}

void lengths(const std::vector<Result>& res, const char* label) {
    std::vector<double> s;
    double wall = 0, sim = 0;
    int ended = 0;
    for (auto& r : res) {
        wall += r.wall;
        sim += r.seconds;
        if (r.ended) ++ended, s.push_back(r.seconds);
    }
    std::sort(s.begin(), s.end());
    double mean = 0;
    for (double x : s) mean += x;
    if (!s.empty()) mean /= double(s.size());
    std::printf("%s: ended %d/%zu (%.1f%%)  length mean %.0f s, median %.0f, 95th %.0f, longest %.0f  (x%.0f real time)\n",
                label, ended, res.size(), 100.0 * ended / double(res.size()), mean, s.empty() ? 0 : s[s.size() / 2],
                s.empty() ? 0 : s[size_t(double(s.size() - 1) * 0.95)], s.empty() ? 0 : s.back(), sim / std::max(wall, 1e-9));
}

// Who scores after whose kick-off: a kick-off that hands its side (or the other) the next goal
// tips a race to three, since blue always kicks off first.
void kickoffs(const std::vector<Result>& res, const char* label) {
    int after[2][2] = {}, quick[2][2] = {}, played[2] = {}, own[2] = {};
    for (auto& r : res)
        for (int k = 0; k < 2; ++k) {
            played[k] += r.kickoffsPlayed[k], own[k] += r.ownFirst[k];
            for (int sc = 0; sc < 2; ++sc) after[k][sc] += r.afterKickoff[k][sc], quick[k][sc] += r.quick[k][sc];
        }
    std::printf("%s: the kick-off ball first met its own side at %d of %d blue and %d of %d red kick-offs\n", label,
                own[0], played[0], own[1], played[1]);
    double gap[3] = {}, lean[3] = {}, toeY[3] = {}, toeZ[3] = {};
    int gapN[3] = {};
    for (auto& r : res)
        for (int k = 0; k < 3; ++k)
            gap[k] += r.gap[k], lean[k] += r.lean[k], gapN[k] += r.gapN[k], toeY[k] += r.toeY[k], toeZ[k] += r.toeZ[k];
    const char* kinds[3] = {"blue's first", "blue's after a goal", "red's"};
    for (int k = 0; k < 3; ++k)
        std::printf("%s: at %s kick-offs the ball is let go %.3f in front of the striker, who leans %.2f degrees (%d)\n",
                    label, kinds[k], gap[k] / std::max(gapN[k], 1), lean[k] / std::max(gapN[k], 1), gapN[k]);
    for (int k = 0; k < 3; ++k)
        std::printf("%s: at %s kick-offs the kicking shin points (forward %.4f, up %.4f)\n", label, kinds[k],
                    toeZ[k] / std::max(gapN[k], 1), toeY[k] / std::max(gapN[k], 1));
    for (int k = 0; k < 2; ++k)
        std::printf("%s: after %s's kick-off blue scores %d, red %d (within 8 s: blue %d, red %d)\n", label,
                    k ? "red" : "blue", after[k][0], after[k][1], quick[k][0], quick[k][1]);
}

void verboseLines(const std::vector<Job>& list, const std::vector<Result>& res) {
    for (size_t i = 0; i < res.size(); ++i)
        std::printf("  seed %4d  blue %.2f/%.2f red %.2f/%.2f  %d-%d  %.1f s\n", list[i].seed, list[i].blue.period,
                    list[i].blue.hold, list[i].red.period, list[i].red.hold, res[i].blue, res[i].red, res[i].seconds);
}

int runCpu(const Options& o) {
    std::vector<Job> list;
    for (int k = 0; k < o.seeds; ++k) list.push_back({Kind::Cpu, o.first + k, {}, {}, o.levels});
    auto res = playAll(list, o.maxSeconds, o.jobs);
    if (o.verbose) verboseLines(list, res);
    lengths(res, "cpu against cpu");
    int blue = 0, decided = 0;
    for (auto& r : res)
        if (r.ended) ++decided, blue += r.blue > r.red;
    double lo, hi;
    interval(blue, decided, lo, hi);
    std::printf("cpu against cpu: blue wins %d of %d (%.1f%%, 95%% interval %.1f-%.1f)\n", blue, decided,
                100.0 * blue / std::max(decided, 1), 100 * lo, 100 * hi);
    kickoffs(res, "cpu against cpu");
    return stuckReport(list, res);
}

// The rhythm a seed gives one side of a mirrored pair: a person's steady pressing, from a quick
// tapper to a slow holder.
Rhythm drawRhythm(std::mt19937_64& g) {
    std::uniform_real_distribution<double> period(0.45, 1.4), share(0.15, 0.6), phase(0, 1);
    Rhythm r;
    r.period = period(g);
    r.hold = r.period * share(g);
    r.phase = r.period * phase(g);
    return r;
}

int runMirror(const Options& o) {
    std::vector<Job> list;
    const int pairs = std::max(1, o.seeds / 2);
    for (int k = 0; k < pairs; ++k) {
        std::mt19937_64 g(uint64_t(o.first + k) * 7919u + 17u);
        // The same rhythm on both sides, a beat apart: the swap gives each side the other's timing.
        const Rhythm a = drawRhythm(g);
        Rhythm b = a;
        b.phase = std::fmod(a.phase + a.period * std::uniform_real_distribution<double>(0.2, 0.8)(g), a.period);
        list.push_back({Kind::Two, o.first + k, a, b});
        list.push_back({Kind::Two, o.first + k, b, a});
    }
    auto res = playAll(list, o.maxSeconds, o.jobs);
    if (o.verbose) verboseLines(list, res);
    lengths(res, "mirrored two-player");
    int blue = 0, decided = 0, sameRhythm = 0, sameSide = 0, blueBoth = 0;
    for (int k = 0; k < pairs; ++k) {
        const Result &x = res[size_t(2 * k)], &y = res[size_t(2 * k + 1)];
        for (const Result* r : {&x, &y})
            if (r->ended) ++decided, blue += r->blue > r->red;
        if (!x.ended || !y.ended) continue;
        const bool xBlue = x.blue > x.red, yBlue = y.blue > y.red;
        if (xBlue != yBlue) ++sameRhythm;  // the rhythm won on both sides
        else ++sameSide, blueBoth += xBlue;
    }
    double lo, hi;
    interval(blue, decided, lo, hi);
    std::printf("mirrored two-player: blue wins %d of %d (%.1f%%, 95%% interval %.1f-%.1f)\n", blue, decided,
                100.0 * blue / std::max(decided, 1), 100 * lo, 100 * hi);
    kickoffs(res, "mirrored two-player");
    std::printf("mirrored two-player: of %d pairs the same timing won both %d, the same side won both %d (blue %d, red %d)\n",
                sameRhythm + sameSide, sameRhythm, sameSide, blueBoth, sameSide - blueBoth);
    return stuckReport(list, res);
}

std::vector<Job> scriptJobs(const Rhythm& r, int first, int seeds, std::optional<CpuLevel> level = {}) {
    std::vector<Job> list;
    for (int k = 0; k < seeds; ++k) list.push_back({Kind::Single, first + k, r, {}, {{}, level}});
    return list;
}

int wins(const std::vector<Result>& res) {
    int w = 0;
    for (auto& r : res) w += r.ended && r.blue > r.red;
    return w;
}

// Blue's rhythm against the CPU at each level (or the one --cpu names).
int runScript(const Options& o) {
    std::vector<CpuLevel> levels = {CpuLevel::Easy, CpuLevel::Normal, CpuLevel::Hard};
    if (o.levelGiven) levels = {o.levels.red.value_or(CpuLevel::Normal)};
    int stuck = 0;
    for (CpuLevel level : levels) {
        auto list = scriptJobs(o.script, o.first, o.seeds, level);
        auto res = playAll(list, o.maxSeconds, o.jobs);
        if (o.verbose) verboseLines(list, res);
        const std::string label = "script against the " + std::string(formatCpuLevel(level)) + " cpu";
        lengths(res, label.c_str());
        const int w = wins(res);
        double lo, hi;
        interval(w, int(res.size()), lo, hi);
        std::printf("script %.2f/%.2f against the %s cpu: wins %d of %zu (%.1f%%, 95%% interval %.1f-%.1f)\n",
                    o.script.period, o.script.hold, std::string(formatCpuLevel(level)).c_str(), w, res.size(),
                    100.0 * w / double(res.size()), 100 * lo, 100 * hi);
        stuck += stuckReport(list, res);
    }
    return stuck;
}

int runSearch(const Options& o) {
    std::vector<Rhythm> grid;
    for (double period : {0.3, 0.4, 0.5, 0.6, 0.75, 0.9, 1.1, 1.4, 1.8})
        for (double share : {0.15, 0.3, 0.45, 0.6, 0.8, 0.95}) grid.push_back({period, period * share, 0});
    int best = 0, bestWins = -1, overHalf = 0, stuck = 0;
    for (size_t i = 0; i < grid.size(); ++i) {
        auto list = scriptJobs(grid[i], o.first, o.seeds, o.levels.red);
        auto res = playAll(list, o.maxSeconds, o.jobs);
        stuck += stuckReport(list, res);
        const int w = wins(res);
        overHalf += 2 * w > o.seeds;
        if (o.verbose) std::printf("  %.2f/%.2f wins %d of %d\n", grid[i].period, grid[i].hold, w, o.seeds);
        if (w > bestWins) bestWins = w, best = int(i);
    }
    auto list = scriptJobs(grid[size_t(best)], o.first + o.seeds, o.seeds, o.levels.red);
    auto res = playAll(list, o.maxSeconds, o.jobs);
    stuck += stuckReport(list, res);
    const int w = wins(res);
    double lo, hi;
    interval(w, o.seeds, lo, hi);
    std::printf("search: %d of %zu rhythms win more than half of seeds %d-%d; the best, %.2f/%.2f, won %d there and %d of "
                "%d held-out seeds (%.1f%%, 95%% interval %.1f-%.1f)\n",
                overHalf, grid.size(), o.first, o.first + o.seeds - 1, grid[size_t(best)].period, grid[size_t(best)].hold,
                bestWins, w, o.seeds, 100.0 * w / o.seeds, 100 * lo, 100 * hi);
    return stuck;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s cpu|mirror|script|search|all [--seeds N] [--first S] [--max-seconds T] "
                             "[--jobs J] [--script PERIOD/HOLD] [--cpu LEVEL[,LEVEL]] [--verbose] [--trace]\n", argv[0]);
        return 2;
    }
    const std::string what = argv[1];
    Options o;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--seeds") o.seeds = std::atoi(v), ++i;
        else if (a == "--first") o.first = std::atoi(v), ++i;
        else if (a == "--max-seconds") o.maxSeconds = std::atof(v), ++i;
        else if (a == "--jobs") o.jobs = std::atoi(v), ++i;
        else if (a == "--script") {
            if (std::sscanf(v, "%lf/%lf", &o.script.period, &o.script.hold) != 2) o.script = {};
            ++i;
        } else if (a == "--verbose") o.verbose = true;
        else if (a == "--trace") gTrace = true;
        else if (a == "--cpu") {
            bool perSide = false;
            std::string why;
            if (!parseCpuLevelOption(v, o.levels, perSide, why)) {
                std::fprintf(stderr, "--cpu: %s\n", why.c_str());
                return 2;
            }
            o.levelGiven = true;
            ++i;
        }
        else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (o.seeds < 1 || o.maxSeconds <= 0) {
        std::fprintf(stderr, "--seeds and --max-seconds take numbers above 0\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int stuck = 0;
    if (what == "cpu" || what == "all") stuck += runCpu(o);
    if (what == "mirror" || what == "all") stuck += runMirror(o);
    if (what == "script" || what == "all") stuck += runScript(o);
    if (what == "search") stuck += runSearch(o);
    if (what != "cpu" && what != "mirror" && what != "script" && what != "search" && what != "all") {
        std::fprintf(stderr, "unknown measure %s\n", what.c_str());
        return 2;
    }
    return stuck == 0 ? 0 : 1;
}
