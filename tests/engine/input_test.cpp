// Input mapping from SDL events to button holds and releases, with no display: the events are
// made here exactly as SDL would deliver them.
#include "engine/core/engine.h"
#include "engine/input/default_bindings.h"
#include "engine/input/input.h"
#include "engine/ui/widgets.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

using namespace bp;

namespace {

struct Counts {
    int presses = 0, releases = 0;
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::reset();
        Input::setScreen(ScreenFit::of(1280, 720));  // window units = virtual units
        canvas = &e.scene().create("Canvas");
        canvas->add<Panel>();
        e.scene().awake();
    }
    void TearDown() override { Input::reset(); }

    Button& button(const std::string& name, glm::vec2 at, glm::vec2 size, Counts& c, Object* parent = nullptr) {
        Object& o = e.scene().create(name, parent ? parent : canvas);
        o.setLocalPosition({at, 0.f});
        Button& b = o.add<Button>();
        b.size = size;
        b.onPress = [&c] { ++c.presses; };
        b.onRelease = [&c] { ++c.releases; };
        return b;
    }

    // Virtual-screen point to the window coordinates SDL reports (origin top left, y down).
    static SDL_Event mouse(Uint32 type, glm::vec2 ui) {
        SDL_Event ev{};
        ev.type = type;
        ev.button.which = 0;
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.x = int(640 + ui.x);
        ev.button.y = int(360 - ui.y);
        return ev;
    }
    static SDL_Event finger(Uint32 type, SDL_FingerID id, glm::vec2 ui) {
        SDL_Event ev{};
        ev.type = type;
        ev.tfinger.fingerId = id;
        ev.tfinger.x = (640 + ui.x) / 1280.f;
        ev.tfinger.y = (360 - ui.y) / 720.f;
        return ev;
    }
    static SDL_Event key(Uint32 type, SDL_Keycode k, bool repeat = false) {
        SDL_Event ev{};
        ev.type = type;
        ev.key.keysym.sym = k;
        ev.key.repeat = repeat;
        return ev;
    }

    Engine e;
    Object* canvas = nullptr;
};

TEST_F(InputTest, MouseHoldsUntilReleasedEvenOffTheButton) {
    Counts c;
    Button& b = button("kick", {300, -200}, {200, 120}, c);
    Input::handle(mouse(SDL_MOUSEBUTTONDOWN, {320, -180}));
    EXPECT_TRUE(b.pressed());
    EXPECT_EQ(c.presses, 1);
    Input::handle(mouse(SDL_MOUSEBUTTONDOWN, {0, 0}));  // a second down without an up changes nothing
    EXPECT_EQ(c.presses, 1);
    // The pointer wandered off before letting go: the kick is still released.
    SDL_Event up = mouse(SDL_MOUSEBUTTONUP, {-500, 300});
    Input::handle(up);
    EXPECT_FALSE(b.pressed());
    EXPECT_EQ(c.releases, 1);
    // A press beside the button presses nothing.
    Input::handle(mouse(SDL_MOUSEBUTTONDOWN, {450, -200}));
    EXPECT_EQ(c.presses, 1);
    // Mouse events that SDL made up from a finger are ignored (the finger itself counts).
    SDL_Event fake = mouse(SDL_MOUSEBUTTONDOWN, {300, -200});
    fake.button.which = SDL_TOUCH_MOUSEID;
    Input::handle(mouse(SDL_MOUSEBUTTONUP, {0, 0}));
    Input::handle(fake);
    EXPECT_EQ(c.presses, 1);
}

TEST_F(InputTest, TwoFingersHoldTwoButtonsAtOnce) {
    Counts blue, red;
    Button& left = button("blueKick", {-400, -250}, {200, 150}, blue);
    Button& right = button("redKick", {400, -250}, {200, 150}, red);
    Input::handle(finger(SDL_FINGERDOWN, 11, {-400, -250}));
    Input::handle(finger(SDL_FINGERDOWN, 12, {410, -240}));
    EXPECT_TRUE(left.pressed());
    EXPECT_TRUE(right.pressed());
    // A third finger on a held button does not steal it, and its lift does not release it.
    Input::handle(finger(SDL_FINGERDOWN, 13, {-390, -250}));
    Input::handle(finger(SDL_FINGERUP, 13, {-390, -250}));
    EXPECT_TRUE(left.pressed());
    Input::handle(finger(SDL_FINGERUP, 11, {0, 0}));
    EXPECT_FALSE(left.pressed());
    EXPECT_TRUE(right.pressed());
    Input::handle(finger(SDL_FINGERUP, 12, {0, 0}));
    EXPECT_FALSE(right.pressed());
    EXPECT_EQ(blue.presses, 1);
    EXPECT_EQ(blue.releases, 1);
    EXPECT_EQ(red.presses, 1);
    EXPECT_EQ(red.releases, 1);
}

TEST_F(InputTest, KeysHoldTheButtonsBoundToThem) {
    Counts blue, red;
    Button& b = button("blue", {-400, -250}, {200, 150}, blue);
    Button& r = button("red", {400, -250}, {200, 150}, red);
    applyKickBinding(b, defaultKickBinding(0, KickSlot::BothPlayers));
    applyKickBinding(r, defaultKickBinding(1, KickSlot::BothPlayers));
    EXPECT_EQ(b.keyHint, "Space");

    Input::handle(key(SDL_KEYDOWN, SDLK_SPACE));
    Input::handle(key(SDL_KEYDOWN, SDLK_SPACE, true));  // auto-repeat is not a new press
    EXPECT_TRUE(b.pressed());
    EXPECT_FALSE(r.pressed());
    Input::handle(key(SDL_KEYDOWN, SDLK_RETURN));
    EXPECT_TRUE(r.pressed());
    // Another key bound to the held button neither re-presses it nor releases it.
    Input::handle(key(SDL_KEYDOWN, SDLK_s));
    Input::handle(key(SDL_KEYUP, SDLK_s));
    EXPECT_TRUE(b.pressed());
    Input::handle(key(SDL_KEYUP, SDLK_SPACE));
    EXPECT_FALSE(b.pressed());
    EXPECT_TRUE(r.pressed());
    Input::handle(key(SDL_KEYUP, SDLK_RETURN));
    EXPECT_EQ(blue.presses, 1);
    EXPECT_EQ(blue.releases, 1);
    EXPECT_EQ(red.presses, 1);
    EXPECT_EQ(red.releases, 1);

    // The default table leaves the game's own keys alone.
    for (int side : {0, 1})
        for (KickSlot slot : {KickSlot::BothPlayers, KickSlot::Striker, KickSlot::Keeper})
            for (int k : defaultKickBinding(side, slot).keys)
                for (int reserved : {SDLK_q, SDLK_w, SDLK_k, SDLK_y, SDLK_ESCAPE, SDLK_KP_PLUS}) EXPECT_NE(k, reserved);
}

TEST_F(InputTest, ButtonsThatCannotBeSeenOrTouchedTakeNothing) {
    struct Case {
        const char* what;
        std::function<void(Button&, Object& panel)> make;
    };
    const Case cases[] = {
        {"untouchable", [](Button& b, Object&) { b.touchable = false; }},
        {"disabled", [](Button& b, Object&) { b.setEnabled(false); }},
        {"inactive", [](Button& b, Object&) { b.object()->setActive(false); }},
        {"panel faded out", [](Button&, Object& p) { p.get<Panel>()->alpha = 0.f; }},
        {"panel inactive", [](Button&, Object& p) { p.setActive(false); }},
    };
    for (const Case& c : cases) {
        Input::reset();
        Object& panel = e.scene().create(std::string("panel ") + c.what, canvas);
        panel.add<Panel>();
        Counts n;
        Button& b = button("b", {0, 0}, {300, 200}, n, &panel);
        b.keys = {SDLK_l};
        c.make(b, panel);
        Input::handle(mouse(SDL_MOUSEBUTTONDOWN, {0, 0}));
        Input::handle(mouse(SDL_MOUSEBUTTONUP, {0, 0}));
        Input::handle(finger(SDL_FINGERDOWN, 5, {0, 0}));
        Input::handle(finger(SDL_FINGERUP, 5, {0, 0}));
        Input::handle(key(SDL_KEYDOWN, SDLK_l));
        Input::handle(key(SDL_KEYUP, SDLK_l));
        EXPECT_EQ(n.presses, 0) << c.what;
        panel.setActive(false);
    }
}

TEST_F(InputTest, TopMostButtonWins) {
    // Later siblings draw over earlier ones, and a higher depth over both: the raised panel is
    // first in the tree but drawn last.
    Object& raised = e.scene().create("raised", canvas);
    raised.add<Panel>().depth = 5;
    Counts inFront, under, over;
    button("top", {0, 0}, {100, 100}, inFront, &raised);
    button("under", {0, 0}, {400, 400}, under);
    button("over", {0, 0}, {200, 200}, over);
    auto tap = [](glm::vec2 at) {
        Input::handle(mouse(SDL_MOUSEBUTTONDOWN, at));
        Input::handle(mouse(SDL_MOUSEBUTTONUP, at));
    };
    tap({0, 0});
    EXPECT_EQ(inFront.presses, 1);
    tap({80, 80});
    EXPECT_EQ(over.presses, 1);
    tap({150, 150});
    EXPECT_EQ(under.presses, 1);
    EXPECT_EQ(inFront.presses + over.presses + under.presses, 3);
}

TEST_F(InputTest, BackKeyIsReadForOneFrame) {
    for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        Input::beginFrame();
        EXPECT_FALSE(Input::backPressed());
        Input::handle(key(SDL_KEYDOWN, k));
        EXPECT_TRUE(Input::backPressed());
        EXPECT_TRUE(Input::keyDown(k));
        Input::handle(key(SDL_KEYUP, k));
        Input::beginFrame();
        EXPECT_FALSE(Input::backPressed());
        EXPECT_FALSE(Input::keyHeld(k));
    }
    // Developer keys: down for one frame, held until released.
    Input::handle(key(SDL_KEYDOWN, SDLK_q));
    Input::beginFrame();
    EXPECT_FALSE(Input::keyDown(SDLK_q));
    EXPECT_TRUE(Input::keyHeld(SDLK_q));
}

TEST_F(InputTest, FocusedTextFieldTakesTheTypingNotTheKicks) {
    Counts kick;
    Button& b = button("kick", {400, -250}, {200, 150}, kick);
    b.keys = {SDLK_a};
    Object& field = e.scene().create("nick", canvas);
    TextInput& t = field.add<TextInput>();
    t.size = {400, 60};
    t.maxLength = 4;
    Input::handle(mouse(SDL_MOUSEBUTTONDOWN, {100, 10}));
    Input::handle(mouse(SDL_MOUSEBUTTONUP, {100, 10}));
    ASSERT_TRUE(t.focused);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "Ağa");
    Input::handle(text);
    Input::handle(key(SDL_KEYDOWN, SDLK_a));
    Input::handle(key(SDL_KEYUP, SDLK_a));
    EXPECT_EQ(kick.presses, 0);
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "xyz");
    Input::handle(text);
    EXPECT_EQ(t.text, "Ağax");  // four characters at most
    Input::handle(key(SDL_KEYDOWN, SDLK_BACKSPACE));
    EXPECT_EQ(t.text, "Ağa");
    // Tapping elsewhere ends the typing; the key kicks again.
    Input::handle(mouse(SDL_MOUSEBUTTONDOWN, {-500, 300}));
    Input::handle(mouse(SDL_MOUSEBUTTONUP, {-500, 300}));
    EXPECT_FALSE(t.focused);
    Input::handle(key(SDL_KEYDOWN, SDLK_a));
    EXPECT_EQ(kick.presses, 1);
}

TEST_F(InputTest, EachSideHasItsOwnController) {
    Counts blue, red;
    Button& b = button("blue", {-400, -250}, {200, 150}, blue);
    Button& r = button("red", {400, -250}, {200, 150}, red);
    applyKickBinding(b, defaultKickBinding(0, KickSlot::Striker));
    applyKickBinding(r, defaultKickBinding(1, KickSlot::Striker));
    Input::controllerButton(1, kPadRightTrigger, true);
    EXPECT_TRUE(r.pressed());
    EXPECT_FALSE(b.pressed());
    Input::controllerButton(0, SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(b.pressed());
    Input::controllerButton(1, kPadRightTrigger, false);
    EXPECT_FALSE(r.pressed());
    EXPECT_TRUE(b.pressed());
    // Losing the window's focus lets go of everything: the key-ups would never arrive.
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Input::handle(lost);
    EXPECT_FALSE(b.pressed());
    EXPECT_EQ(blue.releases, 1);
}

}  // namespace
