// A match started from the menus in a real window: the clicks go through the window's own event
// queue and its frames take whatever time the machine gives them, yet the match's replay, played
// headless, ends in the very state the windowed match ended in.
#include "app/options.h"
#include "app/window_replay.h"
#include "engine/core/engine.h"
#include "engine/gfx/screen_fit.h"
#include "engine/input/input.h"
#include "engine/physics_scene/physics_scene.h"
#include "engine/store/settings_store.h"
#include "match/fresh_match.h"
#include "match/main_script.h"
#include "match/match_runner.h"
#include "match/replay_file.h"
#include "match/replay_recorder.h"
#include "monetisation/ad_network.h"
#include "server/sanitized_build.h"
#include "tests/gl_test_support.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace bp {
int runWindow(Engine& engine, const AppOptions& opts, const ReplayFile* replay);  // app/window_main.cpp
}

using namespace bp;
namespace fs = std::filesystem;

namespace {

// Where the match stands: the score, whether it ended, the physics steps since its kick-off and
// where the ball and the four players are, to the last bit.
struct MatchState {
    int blue = -1, red = -1;
    bool ended = false;
    long steps = -1;
    std::vector<float> bodies;
    bool operator==(const MatchState&) const = default;
};

MainScript* controller(Engine& e) {
    if (e.activeSceneIndex() != 1) return nullptr;
    Object* o = e.scene().find("MainObj");
    return o ? o->get<MainScript>() : nullptr;
}

MatchState stateOf(Engine& e, long stepsAtKickOff) {
    MatchState s;
    MainScript* m = controller(e);
    if (!m) return s;
    s.blue = m->blueTeamScore;
    s.red = m->redTeamScore;
    s.ended = m->gameEndFlag;
    s.steps = long(e.clock().fixedStepCount()) - stepsAtKickOff;
    for (const char* name : {"SoccerBall", "BluePlayer1", "BluePlayer2", "RedPlayer1", "RedPlayer2"})
        if (Object* o = e.scene().find(name)) {
            const glm::vec3 p = o->position();
            s.bodies.insert(s.bodies.end(), {p.x, p.y, p.z});
        }
    return s;
}

std::string print(const MatchState& s) {
    std::ostringstream o;
    o << s.blue << "-" << s.red << (s.ended ? " ended" : "") << ", " << s.steps << " steps, bodies";
    for (float f : s.bodies) o << " " << f;
    return o.str();
}

// The first button named `name` (or running the operation `name`) that takes a tap now, as the
// window pixel at its centre.
bool tapPixel(Scene& scene, const std::string& name, glm::vec2& px) {
    Button* found = nullptr;
    glm::vec2 ui{};
    scene.forEach(
        [&](Object& o) {
            for (Button* b : o.getAll<Button>()) {
                glm::vec2 p;
                if (!found && (o.name() == name || b->operation == name) && Input::tapPoint(scene, *b, p)) found = b, ui = p;
            }
        },
        true);
    if (!found) return false;
    const ScreenFit& fit = Input::screen();
    px = {fit.width * 0.5f + ui.x * fit.scale, fit.height * 0.5f - ui.y * fit.scale};
    return true;
}

void pushMouse(bool down, glm::vec2 px) {
    SDL_Event ev{};
    ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    ev.button.which = 0;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.button.clicks = 1;
    ev.button.x = int(px.x);
    ev.button.y = int(px.y);
    SDL_PushEvent(&ev);
}

}  // namespace

TEST(WindowMenuReplay, AMenuMatchInAWindowPlaysAgainHeadlessToTheSameState) {
    std::unique_ptr<VirtualDisplay> display;
    BP_OPEN_DISPLAY_OR_SKIP(display, 1280, 720);
    if (kSanitizedBuild) GTEST_SKIP() << "a sanitized window barely reaches the match; the plain build plays it";
    const fs::path dir = fs::temp_directory_path() / ("bp_window_menu_replay_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::string err;
    auto store = SettingsStore::open(dir / "settings.db", &err);
    ASSERT_TRUE(store) << err;

    Engine engine;
    engine.store = store.get();
    engine.endOfFrame.push_back([s = store.get()] { s->commitFrame(); });
    engine.setPhysics(std::make_unique<PhysicsScene>());
    adNetwork().install(AdViewer::Watch, true);
    auto fresh = std::make_unique<FreshMatches>(engine, dir);
    auto windowInputs = std::make_unique<WindowMatchRecorder>(engine, nullptr);

    // A player's clicks through the menus to a CPU-against-CPU match, each on the button as it is
    // drawn, then two and a half seconds of the match, and the window is closed.
    const std::vector<std::string> taps = {"closeDailyFull", "cpuvscpuPlayerStart", "readyToGoMatchSettingsScreen",
                                           "StartAfterMatchSettings"};
    long frame = 0, lastTap = -100, gameSceneAt = -1, kickOff = -1, stepsAtKickOff = 0;
    std::optional<glm::vec2> held;
    std::vector<double> frameTimes;
    uint64_t builtFor = 0;
    engine.endOfFrame.push_back([&] {
        ++frame;
        // The frames of the scene built for the match, from its first (the one after it was built).
        if (builtFor && builtFor == fresh->matchSeed()) frameTimes.push_back(engine.clock().unscaledDeltaTime());
        builtFor = fresh->matchSeed();
        if (frame > 60 * 40) return engine.quit();  // never reached: the test gives up
        if (held) {
            pushMouse(false, *held);
            held.reset();
            return;
        }
        if (!fresh->matchSeed()) {
            // A player takes a moment to read each screen (the daily reward only closes once it is up).
            if (engine.activeSceneIndex() != 1) return;
            if (gameSceneAt < 0) gameSceneAt = frame;
            if (frame - gameSceneAt < 60 || frame - lastTap < 40) return;
            // The furthest step that takes a tap now: a tap its screen ignored is tried again.
            for (size_t i = taps.size(); i-- > 0;) {
                glm::vec2 px;
                if (!tapPixel(engine.scene(), taps[i], px)) continue;
                pushMouse(true, px);
                held = px;
                lastTap = frame;
                break;
            }
            return;
        }
        MainScript* m = controller(engine);
        if (kickOff < 0) {
            if (m && (m->blueAttacking || m->redttacking) && m->_cpuvscpumode) {
                kickOff = frame;
                stepsAtKickOff = long(engine.clock().fixedStepCount());
            }
            return;
        }
        if (frame - kickOff >= 150) engine.quit();
    });

    AppOptions opts;
    opts.dataDir = dir.string();
    ASSERT_EQ(runWindow(engine, opts, nullptr), 0);
    ASSERT_GE(kickOff, 0) << "the menus never launched the match (" << frame << " frames)";
    const MatchState windowed = stateOf(engine, stepsAtKickOff);
    fresh.reset();  // writes the match's replay
    windowInputs.reset();
    adNetwork().uninstall();
    const std::string bytes = finishedMatchReplay(engine);
    ASSERT_FALSE(bytes.empty());

    ReplayFile f;
    ASSERT_TRUE(decodeReplay(bytes, f, err)) << err;
    EXPECT_EQ(f.launch, "menu");
    EXPECT_EQ(f.mode, "cpu");
    // The file keeps the window's own frames, which a real window never gives at exactly 1/60 s.
    EXPECT_EQ(f.frameTimes, frameTimes);
    size_t notSixtieth = 0;
    for (double t : f.frameTimes) notSixtieth += t != 1.0 / 60.0;
    EXPECT_GT(notSixtieth, f.frameTimes.size() / 2);
    size_t files = 0;
    for (auto it = fs::directory_iterator(replaysFolder(dir)); it != fs::directory_iterator(); ++it) ++files;
    EXPECT_EQ(files, 1u);

    ScratchGame again;
    ASSERT_TRUE(again.ok()) << again.error();
    MatchOptions o;
    o.replay = &f;
    o.summary = true;
    std::ostringstream out, errs;
    ASSERT_EQ(runHeadlessMatch(again.engine(), o, out, errs), 0) << errs.str();
    const nlohmann::json summary = nlohmann::json::parse(out.str(), nullptr, false);
    ASSERT_TRUE(summary.is_object()) << out.str();
    EXPECT_EQ(summary["blueGoals"], windowed.blue);
    EXPECT_EQ(summary["redGoals"], windowed.red);
    EXPECT_EQ(summary["ended"], windowed.ended);
    EXPECT_EQ(summary["physicsSteps"], windowed.steps);
    EXPECT_EQ(summary["matchSeed"], f.seed);
    const MatchState replayed = stateOf(again.engine(), long(again.engine().clock().fixedStepCount()) - windowed.steps);
    EXPECT_EQ(replayed.bodies, windowed.bodies) << "windowed: " << print(windowed) << "\nreplayed: " << print(replayed);
    fs::remove_all(dir);
}
