#include "match/match_runner.h"

#include "engine/audio/recording_backend.h"
#include "engine/core/engine.h"
#include "engine/gfx/screen_fit.h"
#include "engine/input/input.h"
#include "engine/physics_scene/physics_scene.h"
#include "engine/random/random.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "foundation/settings_keys.h"
#include "match/main_script.h"
#include "match/main_script_ui.h"
#include "match/fresh_match.h"
#include "match/goal_replay.h"
#include "match/player_button_controls.h"
#include "match/replay_input.h"
#include "match/replay_recorder.h"
#include "monetisation/ads_manager.h"
#include "frontend/main_menu_script.h"
#include "scenes/scenes.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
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

std::string shortened(std::string_view text, size_t maxChars) {
    size_t cut = 0, chars = 0;
    while (cut < text.size() && chars < maxChars) {
        ++cut;
        // A character has at most three continuation bytes: a longer run is not UTF-8, and counted
        // as one character it would carry a whole hostile line into the message.
        for (int k = 0; k < 3 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++k) ++cut;
        ++chars;
    }
    if (cut >= text.size()) return std::string(text);
    return std::string(text.substr(0, cut)) + "...";
}

std::string shortQuote(std::string_view text) { return "'" + shortened(text) + "'"; }

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The next word of `rest` (up to a space or a comment), taken off its front.
std::string_view nextWord(std::string_view& rest) {
    while (!rest.empty() && isSpace(rest.front())) rest.remove_prefix(1);
    size_t n = 0;
    while (n < rest.size() && !isSpace(rest[n]) && rest[n] != '#') ++n;
    std::string_view w = rest.substr(0, n);
    rest.remove_prefix(n);
    return w;
}

}  // namespace

bool parseInputScript(std::istream& in, std::string_view sourceName, std::vector<ScriptedPress>& out,
                      std::string& error) {
    out.clear();
    std::string text;
    int number = 0;
    double last = 0;
    auto fail = [&](const std::string& why) {
        error = std::string(sourceName) + ":" + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, text)) {
        ++number;
        std::string_view line = text;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // written on Windows
        std::string_view rest = line;
        std::string_view time = nextWord(rest);
        if (time.empty()) continue;  // blank or comment only
        std::string_view action = nextWord(rest);
        if (action.empty())
            return fail("expected '<seconds> <action>' (press, release, tap, await, back or type), got " +
                        shortQuote(line));

        double t = 0;
        auto [end, ec] = std::from_chars(time.data(), time.data() + time.size(), t);
        if (ec != std::errc() || end != time.data() + time.size() || !std::isfinite(t))
            return fail(shortQuote(time) + " is not a number of seconds");
        if (t < 0) return fail("the time " + std::string(time) + " is negative");
        if (t > kMaxRunSeconds)
            return fail("the time " + shortQuote(time) + " is past the longest run, one simulated day (86400 s)");
        if (t < last) return fail("the time " + std::string(time) + " comes before the line above it");

        ScriptedPress p;
        p.time = t;
        p.line = number;
        p.press = false;
        if (action == "type") {
            // The text is everything after one separating space: quotes, '#' and all.
            if (!rest.empty() && isSpace(rest.front())) rest.remove_prefix(1);
            p.action = ScriptAction::Type;
            p.operation = std::string(rest);
        } else {
            if (auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
            rest = trimmed(rest);
            if (action == "press" || action == "release") {
                std::string_view op = nextWord(rest);
                if (op.empty())
                    return fail("expected '<seconds> press|release <operation>', got " + shortQuote(line));
                if (std::string_view extra = nextWord(rest); !extra.empty())
                    return fail("unexpected " + shortQuote(extra) + " after the operation name");
                if (!kickOps().count(op)) {
                    std::string names;
                    for (auto& n : kickOperationNames()) names += (names.empty() ? "" : ", ") + n;
                    return fail("unknown kick operation " + shortQuote(op) + "; the operations are " + names);
                }
                p.action = action == "press" ? ScriptAction::Press : ScriptAction::Release;
                p.press = action == "press";
                p.operation = std::string(op);
            } else if (action == "tap" || action == "await") {
                if (rest.empty())
                    return fail("expected '<seconds> " + std::string(action) +
                                " <button name or operation>', got " + shortQuote(line));
                p.action = action == "tap" ? ScriptAction::Tap : ScriptAction::Await;
                p.operation = std::string(rest);
            } else if (action == "back") {
                if (!rest.empty()) return fail("unexpected " + shortQuote(rest) + " after back");
                p.action = ScriptAction::Back;
            } else {
                return fail("unknown action " + shortQuote(action) + "; use press, release, tap, await, back or type");
            }
        }
        last = t;
        out.push_back(std::move(p));
    }
    return true;
}

bool readInputScript(const std::filesystem::path& file, std::vector<ScriptedPress>& out, std::string& error) {
    namespace fs = std::filesystem;
    const std::string name = file.string();
    std::error_code ec;
    auto status = fs::status(file, ec);
    if (ec || !fs::exists(status)) {
        error = "cannot read the inputs script " + shortQuote(name) + ": there is no such file";
        return false;
    }
    if (fs::is_directory(status)) {
        error = "the inputs script " + shortQuote(name) + " is a folder, not a file";
        return false;
    }
    if (!fs::is_regular_file(status)) {
        error = "the inputs script " + shortQuote(name) + " is not a regular file (a device or a pipe)";
        return false;
    }
    std::ifstream f(file, std::ios::binary);
    if (!f) {
        error = "cannot read the inputs script " + shortQuote(name);
        return false;
    }
    // Read one byte past the bound rather than trust the size: the file may grow while we read.
    std::string text(kMaxScriptBytes + 1, '\0');
    f.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(f.gcount()));
    if (text.size() > kMaxScriptBytes) {
        error = "the inputs script " + shortQuote(name) + " is larger than 1 MiB; a journey script is far smaller";
        return false;
    }
    std::istringstream in(text);
    return parseInputScript(in, name, out, error);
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

    // No one launches a match through the first start's daily-reward panel: it is closed first,
    // as the player would, and stays unseen, so the next start at the menu offers it again.
    if (m.dailyRewardOpenFlag) {
        if (auto* mm = ms::mainMenu(s)) mm->closeDailyFull();
        else m.dailyRewPanelClose();
    }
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

    // The player of that name as a find would give it, without looking it up by name every
    // frame while the one found last is still live and active.
    ObjectId playerIds[4] = {0, 0, 0, 0};
    Object* player(int i) {
        Object* p = resolveObject(playerIds[i]);
        if (p && !p->destroyed() && p->activeInHierarchy()) return p;
        p = e.scene().find(kPlayers[i]);
        playerIds[i] = p ? p->id() : 0;
        return p;
    }

    // Which side the human plays: blue alone, red or blue online as drawn, both with two players.
    std::string playerSide = "none";
    // The seed the match's own scene was built from, when it was not the run's (a match started
    // from the menus, or a replay of one).
    std::optional<uint64_t> matchSeed;

    void begin() {
        if (m._1player) {
            const SettingsStore* st = e.store;
            const bool online = st && st->getInt(keys::isMultiplayer_) == 1;
            const int side = st ? st->getInt(keys::currentSide) : 1;
            playerSide = !online ? "blue" : side == 0 ? "red" : side == 1 ? "blue" : "none";
        } else if (m._2players) {
            playerSide = "both";
        }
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

        for (int i = 0; i < 4; ++i)
            if (Object* p = player(i))
                if (p->up().y >= kUprightCos) ++upright[i];

        if (auto* ps = PhysicsScene::of(e)) {
            for (RigidBody* rb : ps->bodies()) {
                if (!rb->object() || !rb->isLive()) continue;
                // One look-up for all three: the same figures rb->position() and the velocities give.
                glm::vec3 p{0.f}, v{0.f}, w{0.f};
                if (const auto m = rb->body().motion()) {
                    p = m->position;
                    v = m->velocity;
                    w = m->angularVelocity;
                } else {
                    p = rb->object()->position();
                }
                const char* fault = nullptr;
                if (!finite(p) || !finite(v) || !finite(w)) fault = "not finite";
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
        j["playerSide"] = playerSide;
        if (matchSeed) j["matchSeed"] = *matchSeed;
        return j;
    }
};

}  // namespace

// ---- Journeys -----------------------------------------------------------------------------------

namespace {

// The button a tap on `name` would click now: by object name first, then by the operation its
// click runs, each the first in scene order that a pointer at its centre would press.
Button* tapTarget(Scene& scene, std::string_view name, glm::vec2& at) {
    Button* byName = nullptr;
    Button* byOperation = nullptr;
    glm::vec2 nameAt{}, operationAt{};
    scene.forEach(
        [&](Object& o) {
            if (byName) return;
            for (Button* b : o.getAll<Button>()) {
                glm::vec2 p;
                if (!byName && o.name() == name && Input::tapPoint(scene, *b, p)) byName = b, nameAt = p;
                else if (!byOperation && b->operation == name && Input::tapPoint(scene, *b, p))
                    byOperation = b, operationAt = p;
            }
        },
        true);
    if (byName) {
        at = nameAt;
        return byName;
    }
    at = operationAt;
    return byOperation;
}

// A text field named `name` that a click at its centre would focus: live, drawn, and with no
// button under that point (none over it, and to stay on the safe side none under it either).
TextInput* tapField(Scene& scene, std::string_view name, glm::vec2& at) {
    TextInput* found = nullptr;
    walkUi(scene, Input::screen(), [&](Object& o, const UiNode& n) {
        if (found || o.name() != name) return;
        auto* t = o.get<TextInput>();
        if (!t || !t->isLive() || n.drawnAlpha(*t) < Input::kMinTouchAlpha) return;
        glm::vec2 c(n.matrix * glm::vec4(0.f, 0.f, 0.f, 1.f));
        if (Input::buttonAt(scene, c)) return;
        found = t;
        at = c;
    });
    return found;
}

// For a tap that missed: what the journey could have tapped instead.
std::string tappableNow(Scene& scene) {
    std::string names;
    int n = 0;
    scene.forEach(
        [&](Object& o) {
            for (Button* b : o.getAll<Button>()) {
                glm::vec2 p;
                if (!Input::tapPoint(scene, *b, p)) continue;
                if (++n <= 12) names += (names.empty() ? "" : ", ") + o.name();
            }
        },
        true);
    if (!n) return "no button takes a tap now";
    return "buttons that take a tap now: " + names + (n > 12 ? ", ... (" + std::to_string(n) + " in all)" : "");
}

const char* actionName(ScriptAction a) {
    switch (a) {
        case ScriptAction::Press: return "press";
        case ScriptAction::Release: return "release";
        case ScriptAction::Tap: return "tap";
        case ScriptAction::Await: return "await";
        case ScriptAction::Back: return "back";
        case ScriptAction::Type: return "type";
    }
    return "?";
}

std::string seconds(double t) {
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(2);
    s << t << " s";
    return s.str();
}

// Plays a script's lines against the game, one frame at a time, from the input step of each
// frame, as the window's events would come.
class JourneyPlayer {
public:
    JourneyPlayer(Engine& e, const std::vector<ScriptedPress>& lines, std::string source, std::ostream& err,
                  ReplayRecorder* recorder = nullptr)
        : e_(e), lines_(lines), source_(std::move(source)), err_(err), rec_(recorder) {}

    // `now`: the script's clock at the start of this frame; `frame`: frames since the first.
    void step(double now, long frame) {
        if (tapHeld_) {
            // A click: the button went down last frame and comes up in this one.
            Input::pointerUp(Input::kMousePointer);
            record({.kind = ReplayInput::PointerUp, .a = Input::kMousePointer});
            tapHeld_ = false;
        }
        while (next_ < lines_.size()) {
            const ScriptedPress& l = lines_[next_];
            if (l.time + shift_ > now + 1e-9) return;
            switch (l.action) {
                case ScriptAction::Press:
                case ScriptAction::Release:
                    if (runKickOperation(e_, l)) record(kickReplayInput(l.operation, l.press));
                    break;
                case ScriptAction::Tap: {
                    glm::vec2 at;
                    if (tapTarget(e_.scene(), l.operation, at)) {
                        Input::pointerDown(Input::kMousePointer, at);
                        record({.kind = ReplayInput::PointerDown, .a = Input::kMousePointer, .x = at.x, .y = at.y});
                        tapHeld_ = true;
                        ++next_;
                        return;  // the script holds while the button is down
                    }
                    if (TextInput* field = tapField(e_.scene(), l.operation, at)) {
                        Input::pointerDown(Input::kMousePointer, at);
                        record({.kind = ReplayInput::PointerDown, .a = Input::kMousePointer, .x = at.x, .y = at.y});
                        tapHeld_ = true;
                        if (Input::focusedTextInput() != field) fail(l, "the text field " + shortQuote(l.operation) + " did not take the focus");
                        ++next_;
                        return;
                    }
                    fail(l, "no button named or running " + shortQuote(l.operation) + " takes a tap at " + seconds(now) +
                                "; " + tappableNow(e_.scene()));
                    break;
                }
                case ScriptAction::Await: {
                    glm::vec2 at;
                    if (!awaiting_) awaiting_ = true, awaitFrom_ = frame;
                    const bool ready = tapTarget(e_.scene(), l.operation, at) != nullptr;
                    if (!ready && frame - awaitFrom_ < long(kAwaitSeconds * 60)) return;
                    if (!ready)
                        fail(l, "no button named or running " + shortQuote(l.operation) + " took a tap within 30 s (until " +
                                    seconds(now) + "); " + tappableNow(e_.scene()));
                    awaiting_ = false;
                    shift_ = std::max(shift_, now - l.time);  // later lines count from here
                    break;
                }
                case ScriptAction::Back:
                    Input::backKey();
                    record({.kind = ReplayInput::Back});
                    break;
                case ScriptAction::Type:
                    if (TextInput* t = Input::focusedTextInput()) {
                        t->text.clear();
                        t->insert(l.operation);
                        record({.kind = ReplayInput::TypeText, .text = l.operation});
                    } else {
                        fail(l, "no text field has the focus at " + seconds(now));
                    }
                    break;
            }
            ++next_;
        }
    }

    void finish(double now) {
        if (tapHeld_) Input::pointerUp(Input::kMousePointer);
        tapHeld_ = false;
        for (; next_ < lines_.size(); ++next_) {
            const ScriptedPress& l = lines_[next_];
            if (l.action == ScriptAction::Press || l.action == ScriptAction::Release) continue;
            fail(l, l.action == ScriptAction::Await && awaiting_
                        ? "the run ended at " + seconds(now) + " while waiting for " + shortQuote(l.operation)
                        : "never ran: the run ended at " + seconds(now) + " first");
            awaiting_ = false;
        }
    }

    int failures() const { return failures_; }

private:
    void record(ReplayEvent e) {
        // A match started from the menus records into the recorder of the scene built for it.
        if (ReplayRecorder* r = rec_ ? rec_ : liveRecorder(e_)) r->input(std::move(e));
    }
    void fail(const ScriptedPress& l, const std::string& why) {
        ++failures_;
        err_ << "brawlpitch: " << source_ << ":" << l.line << ": " << actionName(l.action) << ": " << why << "\n";
    }

    Engine& e_;
    const std::vector<ScriptedPress>& lines_;
    std::string source_;
    std::ostream& err_;
    ReplayRecorder* rec_;
    size_t next_ = 0;
    double shift_ = 0;
    bool tapHeld_ = false;
    bool awaiting_ = false;
    long awaitFrom_ = 0;
    int failures_ = 0;
};

// Feeds the player from the engine's input step for as long as it lives.
class JourneyInput {
public:
    JourneyInput(Engine& e, JourneyPlayer& p) : e_(e) {
        Input::reset();
        e.pollInput = [this, &p] {
            Input::beginFrame();
            p.step(now, frame);
        };
    }
    ~JourneyInput() {
        e_.pollInput = nullptr;
        Input::reset();
    }
    double now = 0;
    long frame = 0;

private:
    Engine& e_;
};

bool loadScript(const MatchOptions& o, std::vector<ScriptedPress>& script, std::ostream& err) {
    if (o.inputsFile.empty()) return true;
    std::string why;
    if (readInputScript(o.inputsFile, script, why)) return true;
    err << "brawlpitch: " << why << "\n";
    return false;
}

// The local match the game is playing, if one is running: its mode's name, else empty.
std::string runningMode(const MainScript& m) {
    if (!m.blueAttacking && !m.redttacking) return "";
    if (m._1player) return "single";
    if (m._2players) return "two";
    if (m._cpuvscpumode) return "cpu";
    return "";
}

// The whole game from the loading scene, the way a player starts it.
int runGame(Engine& e, const MatchOptions& o, const std::vector<ScriptedPress>& script, std::ostream& out,
            std::ostream& err) {
    auto wallStart = std::chrono::steady_clock::now();
    registerScenes(e);
    e.loadSceneNow(0);
    // Every match the menus start is played in a scene built for it, and kept as a replay.
    FreshMatches fresh(e, o.replayDataDir);

    JourneyPlayer player(e, script, o.inputsFile, err);
    JourneyInput input(e, player);
    long frameCap = long(std::ceil(o.maxSeconds * 60 - 1e-6));
    if (o.maxFrames >= 0) frameCap = std::min(frameCap, o.maxFrames);

    // The first match the journey plays is watched from its kick-off to its end (or until it is
    // left), and that is what the summary describes.
    std::unique_ptr<Watch> watch;
    ObjectRef watched;
    MatchOptions played = o;
    std::optional<Json> summary;
    auto wall = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count(); };

    long f = 0;
    for (; f < frameCap && !e.quitRequested; ++f) {
        input.now = double(f) / 60.0;
        input.frame = f;
        e.runFrame(1.0 / 60.0);
        if (summary || e.activeSceneIndex() != 1) continue;
        Object* mainObj = watch ? watched.get() : e.scene().find("MainObj");
        MainScript* m = mainObj ? mainObj->get<MainScript>() : nullptr;
        if (!m) {
            watch.reset();  // its scene is gone (not something the game does today): watch the next match
            continue;
        }
        if (!watch) {
            std::string mode = runningMode(*m);
            if (mode.empty()) continue;
            played.mode = mode;
            watch = std::make_unique<Watch>(e, *m);
            if (fresh.matchSeed()) watch->matchSeed = fresh.matchSeed();
            watched = mainObj;
            watch->begin();
            continue;
        }
        watch->afterFrame();
        if (m->gameEndFlag) {
            summary = watch->summary(played, wall(), true);
            if (o.untilEnd) {
                ++f;
                break;
            }
        } else if (runningMode(*m).empty()) {
            summary = watch->summary(played, wall(), false);  // left for the menu before the end
        }
    }
    player.finish(double(f) / 60.0);

    if (o.summary) {
        if (!summary && watch) summary = watch->summary(played, wall(), false);
        if (!summary) {
            Json j;
            j["mode"] = "none";  // the journey never kicked off a match
            j["seed"] = o.seed;
            j["ended"] = false;
            j["runSeconds"] = rounded(double(f) / 60.0, 0.001);
            j["wallSeconds"] = rounded(wall(), 0.001);
            summary = j;
        }
        out << summary->dump() << "\n";
    }
    return player.failures() ? 3 : 0;
}

}  // namespace

// ---- Running ------------------------------------------------------------------------------------

int runHeadlessMatch(Engine& e, const MatchOptions& given, std::ostream& out, std::ostream& err) {
    // A replay brings its own seed and mode; nothing else may steer the match it plays.
    const ReplayFile* replay = given.replay;
    MatchOptions o = given;
    if (replay) {
        if (!o.inputsFile.empty() || !o.recordFile.empty() || o.frameTime) {
            err << "brawlpitch: a replay takes its inputs and frame times from its file and writes none.\n";
            return 2;
        }
        if (replay->frameTimes.size() <= kMatchStartFrames) {
            err << "brawlpitch: the replay ends before its match starts.\n";
            return 2;
        }
        o.mode = replay->mode;
        o.seed = replay->seed;
    }
    if (!o.mode.empty() && !knownMode(o.mode)) {
        err << "brawlpitch: unknown mode " << shortQuote(o.mode) << "; the modes are cpu, single and two.\n";
        return 2;
    }
    if (!(o.maxSeconds > 0) || o.maxSeconds > kMaxRunSeconds) {
        err << "brawlpitch: --max-seconds takes a number of seconds above 0 and at most 86400 (one simulated day).\n";
        return 2;
    }
    if (o.maxFrames > kMaxRunFrames) {
        err << "brawlpitch: --frames takes at most " << kMaxRunFrames << " frames (one simulated day).\n";
        return 2;
    }
    std::vector<ScriptedPress> script;
    if (!loadScript(o, script, err)) return 2;
    if (!e.store) {
        err << "brawlpitch: the match needs a settings store.\n";
        return 1;
    }
    if (!e.physics) e.setPhysics(std::make_unique<PhysicsScene>());
    rng().seed(o.seed);
    if (o.mode.empty()) return runGame(e, o, script, out, err);

    auto wallStart = std::chrono::steady_clock::now();
    // A match with no picture to draw needs no lens work; the engine is the caller's, so it is
    // handed back as it came.
    struct DrawsNothing {
        Engine& e;
        bool before;
        ~DrawsNothing() { e.drawsNothing = before; }
    } drawsNothing{e, e.drawsNothing};
    if (!e.render) e.drawsNothing = true;
    // The replay's settings are the store's before the scene reads any; a played match records
    // the settings it starts with.
    ReplayRecorder recorder;
    clearFinishedMatchReplay(e);  // whatever an earlier run on this engine left is not this match's
    // The CPU's levels of the command line, like the settings, come from the replay for its run.
    const std::string cpuBefore = cpuLevelsOfRun();
    struct CpuBack {
        std::string levels;
        bool restore;
        ~CpuBack() {
            if (restore) setCpuLevelsOfRun(levels);
        }
    } cpuBack{cpuBefore, replay != nullptr};
    if (replay) {
        applyReplaySettings(*e.store, replay->settings);
        setCpuLevelsOfRun(replay->cpu);
    } else {
        recorder.start(*e.store, o.seed, o.mode, cpuBefore);
    }
    // What reaches the match from outside (the ad layer's answers) goes to its recorder too.
    struct Live {
        Engine& e;
        bool set;
        ~Live() {
            if (set) setLiveRecorder(e, nullptr);
        }
    } live{e, replay == nullptr};
    if (live.set) setLiveRecorder(e, &recorder);
    std::unique_ptr<ReplayFeed> feed;
    if (replay) feed = std::make_unique<ReplayFeed>(e, *replay);
    long sceneFrame = 0;
    MenuLock menuLock;  // the menu the scene opens on takes nothing, as in a window
    // One frame of the match; false when the goal replay had it instead (the match stood still).
    auto frame = [&] {
        const double dt = feed ? (feed->more() ? replay->frameTimes[feed->frame()] : 1.0 / 60.0)
                          : o.frameTime ? o.frameTime(sceneFrame)
                                        : 1.0 / 60.0;
        if (o.goalReplay && o.goalReplay->standIn(dt)) return false;
        if (feed) {
            feed->runFrame();
            menuLock.frameDone(e);
            return true;
        }
        e.runFrame(dt);
        menuLock.frameDone(e);
        recorder.frameDone(e.clock().unscaledDeltaTime());
        ++sceneFrame;
        return true;
    };

    registerScenes(e);
    e.loadSceneNow(1);
    menuLock.close(e);
    Object* mainObj = e.scene().find("MainObj");
    MainScript* m = mainObj ? mainObj->get<MainScript>() : nullptr;
    if (!m) {
        err << "brawlpitch: the game scene has no MainObj with its match controller.\n";
        return 1;
    }
    // The controller finishes its start-up 0.1 s into the scene.
    for (long i = 0; i < kMatchStartFrames;) i += frame();

    if (replay) launchRecordedMatch(*m, *replay);
    else startMatchMode(*m, o.mode);
    Watch w(e, *m);
    if (replay && !replay->launch.empty()) w.matchSeed = replay->seed;
    w.begin();

    JourneyPlayer player(e, script, o.inputsFile, err, &recorder);
    std::optional<JourneyInput> input;
    if (!replay) input.emplace(e, player);
    // Celebrations run at 0.75 of normal time; beyond this many frames the match time is frozen
    // (a pause nobody lifts) and the run stops rather than spinning for ever.
    long frameCap = long((o.maxSeconds / 0.75 + 10) * 60) + 600;
    if (o.maxFrames >= 0) frameCap = std::min(frameCap, std::max(0L, o.maxFrames - kMatchStartFrames));
    // A replay plays every frame it kept, and only those.
    if (replay) frameCap = long(replay->frameTimes.size()) - kMatchStartFrames;
    bool ended = false;
    for (long f = 0; f < frameCap && !e.quitRequested; ++f) {
        if (input) input->now = w.now(), input->frame = f;
        if (!frame()) {
            --f;  // a goal replay's frame: the match waits for it
            continue;
        }
        w.afterFrame();
        if (m->gameEndFlag) ended = true;
        if (!replay && ((o.untilEnd && ended) || w.now() >= o.maxSeconds - 1e-9)) break;
    }
    player.finish(w.now());
    input.reset();
    feed.reset();

    int rc = player.failures() ? 3 : 0;
    if (!replay) {
        const std::string bytes = recorder.finish(e);
        std::filesystem::path file = o.recordFile;
        if (file.empty() && !o.replayDataDir.empty()) file = newReplayPath(o.replayDataDir, o.seed, o.mode);
        std::string why;
        if (bytes.empty() && !o.recordFile.empty()) {
            err << "brawlpitch: the match outgrew what a replay file holds; " << shortQuote(o.recordFile.string())
                << " is not written.\n";
            rc = rc ? rc : 1;
        } else if (!bytes.empty() && !file.empty()) {
            if (!writeReplayFile(file, bytes, why)) {
                err << "brawlpitch: " << why << "\n";
                if (!o.recordFile.empty()) rc = rc ? rc : 1;
            } else if (o.recordFile.empty()) {
                keepNewestReplays(replaysFolder(o.replayDataDir));
            }
        }
    }

    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (o.summary) out << w.summary(o, wall, ended).dump() << "\n";
    return rc;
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
