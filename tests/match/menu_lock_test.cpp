// The scene a menu match is played in opens on the main menu the player just left, and launches
// its match 12 frames in. That menu is not drawn, so it cannot be pressed either: a click, a key
// or a controller's button at a menu button in the scene's first frames does nothing, the match
// launches as it would have without it, and its replay plays the same match.
#include "engine/core/engine.h"
#include "engine/gfx/screen_fit.h"
#include "engine/input/input.h"
#include "match/fresh_match.h"
#include "match/main_script.h"
#include "match/match_runner.h"
#include "match/replay_file.h"
#include "match/replay_input.h"
#include "match/replay_recorder.h"
#include "scenes/scenes.h"
#include "tests/match/played_match.h"

#include <SDL2/SDL_gamecontroller.h>
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace bp;

namespace {

// The centre of the first main-menu button drawn now that runs `operation`.
bool menuButtonAt(Scene& s, std::string_view operation, glm::vec2& at) {
    bool found = false;
    walkUi(s, Input::screen(), [&](Object& o, const UiNode& n) {
        auto* b = o.get<Button>();
        if (found || !b || b->operation != operation || n.drawnAlpha(*b) < 0.5f) return;
        at = glm::vec2(n.matrix * glm::vec4(0.f, 0.f, 0.f, 1.f));
        found = true;
    });
    return found;
}

// What a player does in one frame of the rebuilt scene: the inputs, given and recorded as a
// window's events are.
using Act = std::function<std::vector<ReplayEvent>(Scene&, uint32_t frame)>;

struct Played {
    nlohmann::json summary;
    std::string replay;
    std::string err;
    int code = -1;
    bool acted = false;
    bool menuTook = false;  // a button was under a click, or took the focus, as the inputs came
};

nlohmann::json outcome(nlohmann::json j) {
    j.erase("wallSeconds");
    j.erase("seed");
    return j;
}

// The CPU match of the menus, with `act` in each of the rebuilt scene's frames; `unlocked`: the
// menu is opened by hand for those inputs, to show what they would do to a menu that took them.
Played play(const Act& act, bool unlocked = false) {
    ScratchGame g;
    EXPECT_TRUE(g.ok()) << g.error();
    Engine& e = g.engine();
    Played r;
    bool wrapped = false;
    e.endOfFrame.push_back([&] {
        FreshMatches* f = FreshMatches::of(e);
        if (wrapped || !f || !f->matchSeed() || !liveRecorder(e)) return;
        // The scene built for the match: its input step gets the act after the journey's own.
        wrapped = true;
        e.pollInput = [&e, &r, &act, unlocked, inner = e.pollInput] {
            if (inner) inner();
            ReplayRecorder* rec = liveRecorder(e);
            if (!rec || !act) return;
            const std::vector<ReplayEvent> events = act(e.scene(), rec->frame());
            if (events.empty()) return;
            r.acted = true;
            if (unlocked) Input::setClosed(nullptr);
            for (const ReplayEvent& ev : events) {
                if (ev.kind == ReplayInput::PointerDown) r.menuTook |= Input::buttonAt(e.scene(), {ev.x, ev.y}) != nullptr;
                applyReplayInput(e, ev);
                r.menuTook |= Input::focusedObject() != nullptr;
                rec->input(ev);
            }
        };
    });
    MatchOptions o;
    o.mode = "";
    o.seed = 4;
    o.maxSeconds = 6;
    o.summary = true;
    o.inputsFile = std::string(BP_SOURCE_DIR) + "/journeys/menu_cpu.txt";
    std::ostringstream out, err;
    r.code = runHeadlessMatch(e, o, out, err);
    r.err = err.str();
    r.summary = nlohmann::json::parse(out.str(), nullptr, false);
    r.replay = finishFreshMatchNow(e);
    return r;
}

// Down in frame 2 of the rebuilt scene (well before the launch), up in the next.
Act clickOn(std::string operation) {
    return [operation](Scene& s, uint32_t frame) -> std::vector<ReplayEvent> {
        glm::vec2 at;
        if (frame == 2 && menuButtonAt(s, operation, at))
            return {{.kind = ReplayInput::PointerDown, .a = Input::kMousePointer, .x = at.x, .y = at.y}};
        if (frame == 3) return {{.kind = ReplayInput::PointerUp, .a = Input::kMousePointer}};
        return {};
    };
}

// The arrows or the d-pad move the focus onto a menu button, Enter or the controller's A clicks it.
Act browse(bool controller) {
    return [controller](Scene&, uint32_t frame) -> std::vector<ReplayEvent> {
        auto key = [](int k, bool down) {
            return ReplayEvent{.kind = down ? ReplayInput::KeyDown : ReplayInput::KeyUp, .a = k};
        };
        auto pad = [](int b, bool down) {
            return ReplayEvent{.kind = ReplayInput::PadButton, .a = 0, .b = b | (down ? 0x10000 : 0)};
        };
        if (frame < 1 || frame > 8) return {};
        const bool down = frame % 2 == 1;
        if (frame < 7)
            return {controller ? pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN, down) : key(SDLK_DOWN, down)};
        return {controller ? pad(SDL_CONTROLLER_BUTTON_A, down) : key(SDLK_RETURN, down)};
    };
}

// The back key, twice: once for the menu's exit question, once to leave.
Act backTwice() {
    return [](Scene&, uint32_t frame) -> std::vector<ReplayEvent> {
        if (frame == 2 || frame == 6) return {{.kind = ReplayInput::Back}};
        return {};
    };
}

Played replayOf(const Played& played) {
    ReplayFile f;
    std::string why;
    EXPECT_TRUE(decodeReplay(played.replay, f, why)) << why;
    MatchOptions again;
    again.replay = &f;
    bp::testing::PlayedMatch p = bp::testing::playHeadless(again);
    Played r;
    r.code = p.code;
    r.err = p.err;
    r.summary = p.summary;
    return r;
}

}  // namespace

TEST(MenuLock, TheRebuiltScenesMenuTakesNothingBeforeTheLaunch) {
    const Played plain = play(nullptr);
    ASSERT_EQ(plain.code, 0) << plain.err;
    ASSERT_TRUE(plain.summary.is_object());
    ASSERT_EQ(plain.summary["mode"], "cpu");

    struct Case {
        const char* what;
        Act act;
    };
    const Case cases[] = {
        {"a click on the two players button", clickOn("twoPlayerStart")},
        {"a click on the CPU match's button", clickOn("cpuvscpuPlayerStart")},
        {"the arrows and Enter", browse(false)},
        {"the d-pad and A", browse(true)},
        {"the back key", backTwice()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Played played = play(c.act);
        ASSERT_EQ(played.code, 0) << played.err;
        ASSERT_TRUE(played.acted) << "the input never came";
        EXPECT_FALSE(played.menuTook) << "a menu button took the input";
        EXPECT_EQ(outcome(played.summary), outcome(plain.summary)) << "the input reached the hidden menu";
        // The recorded inputs meet the same closed menu when the replay plays them.
        const Played replayed = replayOf(played);
        ASSERT_EQ(replayed.code, 0) << replayed.err;
        EXPECT_EQ(outcome(replayed.summary), outcome(played.summary));
        // A menu that took them would have changed the run.
        // A menu that took them would have: a button under the click, a button in focus or a run
        // that went another way.
        const Played unlocked = play(c.act, true);
        EXPECT_TRUE(unlocked.menuTook || outcome(unlocked.summary) != outcome(plain.summary))
            << "this input would not reach the menu anyway; the case shows nothing";
    }
}

// A window started on a mode loads the game scene and launches its match 12 frames in, as the
// headless runner does; from its first picture it shows the match, never the menu the scene opens
// on, and what it draws changes nothing in the match.
TEST(MenuLock, AGameSceneStartedOnAModeOpensOnTheMatch) {
    struct Ran {
        std::vector<std::set<std::string>> frames;  // what each frame drew
        std::vector<float> bodies;
        int steps = 0;
    };
    auto run = [](const char* mode, bool draw) {
        ScratchGame g;
        EXPECT_TRUE(g.ok()) << g.error();
        Engine& e = g.engine();
        Ran r;
        if (draw) e.render = [&] { r.frames.push_back(bp::testing::shownUiParts(e.scene())); };
        registerScenes(e);
        e.loadSceneNow(1);
        launchModeInScene(e, mode, nullptr);
        for (int f = 0; f < 200; ++f) e.runFrame(1.0 / 60.0);
        r.steps = int(e.clock().fixedStepCount());
        for (const char* name : {"SoccerBall", "BluePlayer1", "RedPlayer2"})
            if (Object* o = e.scene().find(name)) r.bodies.insert(r.bodies.end(), {o->position().x, o->position().z});
        auto* m = e.scene().find("MainObj")->get<MainScript>();
        EXPECT_TRUE(m->blueAttacking || m->redttacking) << "the match was never launched";
        return r;
    };
    for (const char* mode : {"cpu", "single", "two"}) {
        SCOPED_TRACE(mode);
        const Ran drawn = run(mode, true);
        ASSERT_EQ(drawn.frames.size(), 200u);
        const std::set<std::string>& match = drawn.frames[kMatchStartFrames + 60];
        EXPECT_TRUE(match.count("InGameHUD")) << ::testing::PrintToString(match);
        size_t menuFrames = 0;
        for (size_t f = 0; f < drawn.frames.size(); ++f) {
            for (const std::string& part : drawn.frames[f])
                EXPECT_TRUE(match.count(part)) << "frame " << f << " shows " << part;
            menuFrames += drawn.frames[f].count("MainMenuButtonsPanel");
        }
        EXPECT_EQ(menuFrames, 0u) << "frames that show the main menu";
        const Ran plain = run(mode, false);
        EXPECT_EQ(plain.steps, drawn.steps);
        EXPECT_EQ(plain.bodies, drawn.bodies);
    }
}
