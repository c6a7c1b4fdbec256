#include "match/match_runner.h"

#include "engine/audio/recording_backend.h"
#include "engine/core/engine.h"
#include "engine/physics_scene/physics_scene.h"
#include "engine/random/random.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "foundation/settings_keys.h"
#include "match/main_script.h"
#include "match/main_script_ui.h"
#include "match/player_button_controls.h"
#include "monetisation/ads_manager.h"
#include "frontend/main_menu_script.h"
#include "scenes/scenes.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace bp {

// ---- Kick operations by name --------------------------------------------------------------------

namespace {

using KickFn = void (PlayerButtonControls::*)();
struct KickOp {
    KickFn hold, release;
};

const std::map<std::string, KickOp, std::less<>>& kickOps() {
#define BP_OP(name) {#name, {&PlayerButtonControls::name##Hold, &PlayerButtonControls::name##Release}}
    static const std::map<std::string, KickOp, std::less<>> ops = {
        BP_OP(oneplayer_onebuttonmodeKick),
        BP_OP(oneplayerRed_twobuttonsmode1Kick),
        BP_OP(oneplayerRed_twobuttonsmode2Kick),
        BP_OP(twoplayersBlue_onebuttonmodeKick),
        BP_OP(twoplayersRed_onebuttonmodeKick),
        BP_OP(twoplayersBlue_twobuttonsmode1Kick),
        BP_OP(twoplayersBlue_twobuttonsmode2Kick),
        BP_OP(twoplayersRed_twobuttonsmode1Kick),
        BP_OP(twoplayersRed_twobuttonsmode2Kick),
        BP_OP(multiplayer_onebuttonBluemodeKick),
        BP_OP(multiplayerBlue_twobuttonsmode1Kick),
        BP_OP(multiplayerBlue_twobuttonsmode2Kick),
        BP_OP(multiplayer_onebuttonRedmodeKick),
        BP_OP(multiplayerRed_twobuttonsmode1Kick),
        BP_OP(multiplayerRed_twobuttonsmode2Kick),
    };
#undef BP_OP
    return ops;
}

}  // namespace

const std::vector<std::string>& kickOperationNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (auto& [name, op] : kickOps()) v.push_back(name);
        return v;
    }();
    return names;
}

bool parseInputScript(std::istream& in, std::string_view sourceName, std::vector<ScriptedPress>& out,
                      std::string& error) {
    out.clear();
    std::string line;
    int number = 0;
    double last = 0;
    auto fail = [&](const std::string& why) {
        error = std::string(sourceName) + ":" + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string time, action, op, extra;
        if (!(words >> time)) continue;  // blank or comment only
        if (!(words >> action >> op))
            return fail("expected '<seconds> press|release <operation>', got '" + line + "'");
        if (words >> extra) return fail("unexpected '" + extra + "' after the operation name");
        double t = 0;
        size_t used = 0;
        try {
            t = std::stod(time, &used);
        } catch (...) {
            used = 0;
        }
        if (used != time.size() || !std::isfinite(t)) return fail("'" + time + "' is not a number of seconds");
        if (t < 0) return fail("the time " + time + " is negative");
        if (t < last) return fail("the time " + time + " comes before the line above it");
        if (action != "press" && action != "release")
            return fail("unknown action '" + action + "'; use press or release");
        if (!kickOps().count(op)) {
            std::string names;
            for (auto& n : kickOperationNames()) names += (names.empty() ? "" : ", ") + n;
            return fail("unknown kick operation '" + op + "'; the operations are " + names);
        }
        last = t;
        out.push_back({t, action == "press", op});
    }
    return true;
}

bool runKickOperation(Engine& engine, const ScriptedPress& p) {
    auto it = kickOps().find(p.operation);
    if (it == kickOps().end()) return false;
    Object* panel = engine.scene().find("ControlButtonsPanel");
    auto* b = panel ? panel->get<PlayerButtonControls>() : nullptr;
    if (!b) return false;
    (b->*(p.press ? it->second.hold : it->second.release))();
    return true;
}

// ---- Starting a mode ----------------------------------------------------------------------------

namespace {
bool knownMode(std::string_view mode) { return mode == "cpu" || mode == "single" || mode == "two"; }
}  // namespace

bool startMatchMode(MainScript& m, std::string_view mode) {
    if (!knownMode(mode)) return false;
    Scene& s = m.scene();
    SettingsStore& st = *m.engine().store;
    st.setInt(keys::sira_customizePanel, mode == "single" ? 0 : 2);

    m.matchSettingsInitialize();
    if (auto* a = ms::ads(s)) a->requestIntAd();
    ms::fade(s.find("MainMenuButtonsPanel"), 0.f, 0.1, true);

    Object* blueName = s.find("playerinfo_Blue");
    Object* redName = s.find("playerinfo_Red");
    int team = 0;
    if (mode == "single") {
        if (m.oneButtonMode) m.oneplayer_onebuttonIn();
        else m.oneplayer_twobuttonsIn();
        m._1player = true;
        m._2players = m._penaltymode = false;
        m.newRound();
        m.cpuMode = true;
        std::string nick = st.getString(keys::myUserNickName);
        ms::setText(redName, "CPU");
        ms::setText(blueName, nick.empty() ? "YOU" : nick);
        team = 1;
    } else if (mode == "two") {
        m._cpuvscpumode = false;
        if (m.oneButtonMode) m.twoplayers_onebuttonIn();
        else m.twoplayers_twobuttonsIn();
        m._2players = true;
        m._1player = m._penaltymode = false;
        m.newRound();
        ms::setText(redName, "");
        ms::setText(blueName, "");
        team = 2;
    } else {
        m.cpuvscpuIn();
        m._2players = m._1player = m._penaltymode = false;
        m._cpuvscpumode = m.cpuMode = true;
        m.newRound();
        ms::setText(redName, "CPU");
        ms::setText(blueName, "CPU");
    }
    if (team)
        if (auto* mm = ms::mainMenu(s)) mm->arrowActivatorTrig(team);
    if (auto* b = ms::buttons(s)) {
        b->twoplayersRed_onebuttonmodeKickRelease();
        b->twoplayersBlue_onebuttonmodeKickRelease();
    }
    return true;
}

// ---- Watching a match ---------------------------------------------------------------------------

namespace {

using Json = nlohmann::ordered_json;

// A body outside this box has left the world (fallen through the pitch or flown off).
constexpr float kWorldHalfWidth = 60.f;
constexpr float kWorldFloor = -10.f;
constexpr float kWorldCeiling = 80.f;
const float kUprightCos = std::cos(glm::radians(30.f));

constexpr const char* kPlayers[4] = {"BluePlayer1", "BluePlayer2", "RedPlayer1", "RedPlayer2"};

// Whole thousandths (or ten-thousandths) print as short decimals in the summary.
double rounded(double v, double unit) { return std::round(v / unit) / std::round(1.0 / unit); }

// Counts the ball's contact begins with each side's body parts.
class BallTouchCounter : public BehaviourOf<BallTouchCounter> {
public:
    int blue = 0, red = 0;
    void onCollisionEnter(const Collision& c) override {
        if (c.otherTag == "player1_1" || c.otherTag == "player1_2") ++blue;
        else if (c.otherTag == "player2_1" || c.otherTag == "player2_2") ++red;
    }
};

std::string pathOf(const Object& o) {
    std::string p = o.name();
    for (const Object* a = o.parent(); a; a = a->parent()) p = a->name() + "/" + p;
    return p;
}

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct Watch {
    Watch(Engine& engine, MainScript& controller) : e(engine), m(controller) {}
    Engine& e;
    MainScript& m;
    double t0 = 0;
    uint64_t steps0 = 0;
    int lastBlue = 0, lastRed = 0;
    bool lastAut = true;
    int frames = 0;
    int upright[4] = {0, 0, 0, 0};
    Json goals = Json::array(), outs = Json::array(), faults = Json::array();
    std::map<std::string, bool> faulted;
    BallTouchCounter* touches = nullptr;

    double now() const { return e.clock().time() - t0; }

    void begin() {
        t0 = e.clock().time();
        steps0 = e.clock().fixedStepCount();
        lastBlue = m.blueTeamScore;
        lastRed = m.redTeamScore;
        lastAut = m.canAutTrig;
        if (m._Top) touches = &m._Top->add<BallTouchCounter>();
    }

    void afterFrame() {
        ++frames;
        double t = rounded(now(), 0.001);
        if (m.blueTeamScore > lastBlue) goals.push_back({{"side", "blue"}, {"time", t}});
        if (m.redTeamScore > lastRed) goals.push_back({{"side", "red"}, {"time", t}});
        lastBlue = m.blueTeamScore;
        lastRed = m.redTeamScore;
        if (lastAut && !m.canAutTrig) outs.push_back({{"kickOff", outSide()}, {"time", t}});
        lastAut = m.canAutTrig;

        Scene& s = e.scene();
        for (int i = 0; i < 4; ++i)
            if (Object* p = s.find(kPlayers[i]))
                if (p->up().y >= kUprightCos) ++upright[i];

        if (auto* ps = PhysicsScene::of(e)) {
            for (RigidBody* rb : ps->bodies()) {
                if (!rb->object() || !rb->isLive()) continue;
                glm::vec3 p = rb->position(), v = rb->velocity();
                const char* fault = nullptr;
                if (!finite(p) || !finite(v) || !finite(rb->angularVelocity())) fault = "not finite";
                else if (std::abs(p.x) > kWorldHalfWidth || std::abs(p.z) > kWorldHalfWidth || p.y < kWorldFloor ||
                         p.y > kWorldCeiling)
                    fault = "left the world";
                if (!fault) continue;
                std::string name = pathOf(*rb->object());
                if (faulted[name]) continue;
                faulted[name] = true;
                faults.push_back({{"body", name}, {"fault", fault}, {"time", t}});
            }
        }
    }

    // The out routine that just began names the side that kicks off next.
    std::string outSide() const {
        if (!m._Top) return "unknown";
        for (auto* b : m._Top->getAll<Behaviour>()) {
            if (b->isRoutineRunning("blueAut_InFunction")) return "blue";
            if (b->isRoutineRunning("redAut_InFunction")) return "red";
        }
        return "unknown";
    }

    Json summary(const MatchOptions& o, double wall, bool ended) const {
        Json j;
        j["mode"] = o.mode;
        j["seed"] = o.seed;
        std::string winner = "none";
        if (m.gameEndFlag) winner = m.blueTeamScore > m.redTeamScore ? "blue" : "red";
        j["winner"] = winner;
        j["blueGoals"] = m.blueTeamScore;
        j["redGoals"] = m.redTeamScore;
        j["goals"] = goals;
        j["outs"] = outs;
        j["ended"] = ended;
        j["simulatedSeconds"] = rounded(now(), 0.001);
        j["wallSeconds"] = rounded(wall, 0.001);
        j["physicsSteps"] = e.clock().fixedStepCount() - steps0;
        j["touches"] = {{"blue", touches ? touches->blue : 0}, {"red", touches ? touches->red : 0}};
        Json up;
        for (int i = 0; i < 4; ++i) up[kPlayers[i]] = frames ? rounded(double(upright[i]) / frames, 0.0001) : 0.0;
        j["upright"] = up;
        j["faults"] = faults;
        return j;
    }
};

}  // namespace

// ---- Running ------------------------------------------------------------------------------------

int runHeadlessMatch(Engine& e, const MatchOptions& o, std::ostream& out, std::ostream& err) {
    if (!knownMode(o.mode)) {
        err << "brawlpitch: unknown mode '" << o.mode << "'; the modes are cpu, single and two.\n";
        return 2;
    }
    if (!(o.maxSeconds > 0)) {
        err << "brawlpitch: --max-seconds must be a positive number of seconds.\n";
        return 2;
    }
    std::vector<ScriptedPress> script;
    if (!o.inputsFile.empty()) {
        std::ifstream f(o.inputsFile);
        if (!f) {
            err << "brawlpitch: cannot read the inputs script '" << o.inputsFile << "'.\n";
            return 2;
        }
        std::string why;
        if (!parseInputScript(f, o.inputsFile, script, why)) {
            err << "brawlpitch: " << why << "\n";
            return 2;
        }
    }
    if (!e.store) {
        err << "brawlpitch: the match needs a settings store.\n";
        return 1;
    }

    auto wallStart = std::chrono::steady_clock::now();
    if (!e.physics) e.setPhysics(std::make_unique<PhysicsScene>());
    rng().seed(o.seed);
    registerScenes(e);
    e.loadSceneNow(1);
    Object* mainObj = e.scene().find("MainObj");
    MainScript* m = mainObj ? mainObj->get<MainScript>() : nullptr;
    if (!m) {
        err << "brawlpitch: the game scene has no MainObj with its match controller.\n";
        return 1;
    }
    // The controller finishes its start-up 0.1 s into the scene.
    e.runFrames(12);

    startMatchMode(*m, o.mode);
    Watch w(e, *m);
    w.begin();

    // Celebrations run at 0.75 of normal time; beyond this many frames the match time is frozen
    // (a pause nobody lifts) and the run stops rather than spinning for ever.
    const long frameCap = long((o.maxSeconds / 0.75 + 10) * 60) + 600;
    size_t next = 0;
    bool ended = false;
    for (long f = 0; f < frameCap; ++f) {
        while (next < script.size() && script[next].time <= w.now() + 1e-9) runKickOperation(e, script[next++]);
        e.runFrame(1.0 / 60.0);
        w.afterFrame();
        if (m->gameEndFlag) ended = true;
        if ((o.untilEnd && ended) || w.now() >= o.maxSeconds - 1e-9) break;
    }

    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (o.summary) out << w.summary(o, wall, ended).dump() << "\n";
    return 0;
}

ScratchGame::ScratchGame() {
    namespace fs = std::filesystem;
    std::error_code ec;
    dir_ = fs::temp_directory_path(ec) /
           ("brawlpitch-match-" + std::to_string(::getpid()) + "-" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(dir_, ec);
    store_ = SettingsStore::open(dir_ / "settings.db", &error_);
    if (!store_) return;
    silent_ = std::make_unique<RecordingBackend>();
    engine_ = std::make_unique<Engine>();
    engine_->store = store_.get();
    engine_->audio = silent_.get();
    engine_->setPhysics(std::make_unique<PhysicsScene>());
}

ScratchGame::~ScratchGame() {
    engine_.reset();
    silent_.reset();
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

int runHeadlessMatch(const MatchOptions& o, std::ostream& out, std::ostream& err) {
    ScratchGame game;
    if (!game.ok()) {
        err << "brawlpitch: cannot open a store for the match: " << game.error() << "\n";
        return 1;
    }
    return runHeadlessMatch(game.engine(), o, out, err);
}

}  // namespace bp
