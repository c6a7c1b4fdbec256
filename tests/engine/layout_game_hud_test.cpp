// The real game scene on a square and an ultra-wide window, headless: the match's corner buttons
// are hit in the window's corners by the events a player's mouse and fingers make, and a player
// with only a keyboard pauses and resumes while Space still kicks.
#include "engine/gfx/screen_fit.h"
#include "engine/input/input.h"
#include "tests/frontend/frontend_fixture.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

using namespace bp;
using bp::testing::GameScene;

namespace {

struct Corner {
    const char* name;
    glm::vec2 fromCorner;  // authored distance of the centre to its corner, virtual units
    glm::vec2 sign;        // which corner: -1 left / bottom, +1 right / top
};

// The buttons of a two-player match, each with its corner.
const Corner kCorners[] = {
    {"pauseButton", {50, 50}, {-1, 1}},
    {"cameraButton", {50, 50}, {1, 1}},
    {"twoplayersBlue_onebuttonmodeKickButton", {140, 130}, {-1, -1}},
    {"twoplayersRed_onebuttonmodeKickButton", {140, 130}, {1, -1}},
};

class GameLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::reset();
        ASSERT_TRUE(startMatchMode(*g.m, "two"));
        g.e().runFrames(90);
    }
    void TearDown() override {
        Input::reset();
        Input::setScreen(ScreenFit::of(1280, 720));
    }
    GameScene g{bp::testing::launchedBefore};  // no first-launch panel over the match
};

TEST_F(GameLayoutTest, TheMatchsCornerButtonsAreInTheWindowsCorners) {
    for (glm::ivec2 size : {glm::ivec2(800, 800), glm::ivec2(2560, 1080)}) {
        SCOPED_TRACE(::testing::Message() << size.x << "x" << size.y);
        const ScreenFit fit = ScreenFit::of(size.x, size.y);
        Input::setScreen(fit);
        const glm::vec2 half = fit.visible() * 0.5f;
        for (const Corner& c : kCorners) {
            SCOPED_TRACE(c.name);
            Button* b = g.find(c.name)->get<Button>();
            glm::vec2 at;
            ASSERT_TRUE(Input::tapPoint(g.scene(), *b, at));
            EXPECT_NEAR(at.x, c.sign.x * (half.x - c.fromCorner.x), 0.5f);
            EXPECT_NEAR(at.y, c.sign.y * (half.y - c.fromCorner.y), 0.5f);
            // A finger 20 units in from the window's very corner, in the window's own pixels.
            const glm::vec2 px = fit.toWindow({c.sign.x * (half.x - c.fromCorner.x * 0.6f),
                                               c.sign.y * (half.y - c.fromCorner.y * 0.6f)});
            EXPECT_EQ(Input::buttonAt(g.scene(), fit.toUi(px.x, float(size.y) - px.y)), b);
        }
        // Both thumbs on the kick buttons at once, as SDL reports fingers (0..1 of the window).
        SDL_Event f[2]{};
        for (int i = 0; i < 2; ++i) {
            f[i].type = SDL_FINGERDOWN;
            f[i].tfinger.fingerId = 40 + i;
            f[i].tfinger.x = i == 0 ? 0.06f : 0.94f;
            f[i].tfinger.y = 0.9f;
            Input::handle(f[i]);
        }
        EXPECT_TRUE(g.find(kCorners[2].name)->get<Button>()->pressed());
        EXPECT_TRUE(g.find(kCorners[3].name)->get<Button>()->pressed());
        for (auto& e : f) {
            e.type = SDL_FINGERUP;
            Input::handle(e);
        }
        g.e().runFrames(30);
    }
    // A mouse click in the top-left corner pauses the match.
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 30;
    click.button.y = 30;
    Input::handle(click);
    click.type = SDL_MOUSEBUTTONUP;
    Input::handle(click);
    EXPECT_TRUE(g.m->stoppedFlag);
}

TEST_F(GameLayoutTest, TheKeyboardAlonePausesAndResumesAndSpaceStillKicks) {
    Input::setScreen(ScreenFit::of(2560, 1080));
    auto press = [](SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        Input::handle(e);
        e.type = SDL_KEYUP;
        Input::handle(e);
    };
    auto focus = [] {
        Object* o = Input::focusHighlight();
        return o ? o->name() : std::string();
    };
    // In the match: Space is blue's kick, whatever has the focus.
    press(SDLK_TAB);
    EXPECT_EQ(focus(), "pauseButton");  // first in reading order: top left
    Button* blueKick = g.find(kCorners[2].name)->get<Button>();
    SDL_Event space{};
    space.type = SDL_KEYDOWN;
    space.key.keysym.sym = SDLK_SPACE;
    Input::handle(space);
    EXPECT_TRUE(blueKick->pressed());
    EXPECT_FALSE(g.m->stoppedFlag);
    space.type = SDL_KEYUP;
    Input::handle(space);
    // Enter is red's kick in a two-player match; keypad Enter is nobody's and clicks the focus.
    press(SDLK_RETURN);
    EXPECT_FALSE(g.m->stoppedFlag);
    press(SDLK_RIGHT);
    EXPECT_EQ(focus(), "cameraButton");
    press(SDLK_LEFT);
    EXPECT_EQ(focus(), "pauseButton");
    press(SDLK_KP_ENTER);
    EXPECT_TRUE(g.m->stoppedFlag);
    g.e().runFrames(40);  // the pause panel's buttons slide in (real time)
    // The pause button went: the next arrow starts at the centre, on REMATCH; up is RESUME.
    press(SDLK_DOWN);
    EXPECT_EQ(focus(), "rematchButton");
    press(SDLK_UP);
    EXPECT_EQ(focus(), "resumeButton");
    press(SDLK_SPACE);  // the kick buttons are away while paused: Space clicks
    EXPECT_FALSE(g.m->stoppedFlag);
}

}  // namespace
