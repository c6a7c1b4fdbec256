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

// The match's corner buttons as the game lays them out: a full-screen root and HUD, pause and
// camera anchored to the top corners with their icons, the kick buttons to the bottom corners.
struct Hud {
    Counts pause, camera, left, right;
    Button *pauseButton = nullptr, *leftKick = nullptr, *rightKick = nullptr;
};

TEST_F(InputTest, CornerButtonsAreHitInTheCornersOfAnyWindowShape) {
    Hud h;
    Object& hud = e.scene().create("InGameHUD", canvas);
    hud.add<Panel>();
    h.pauseButton = &button("pauseButton", {-590, 310}, {80, 80}, h.pause, &hud);
    h.pauseButton->anchor = Anchor::TopLeft;
    e.scene().create("pauseButtonIcon", h.pauseButton->object()).add<Sprite>().size = {44, 44};
    button("cameraButton", {590, 310}, {80, 80}, h.camera, &hud).anchor = Anchor::TopRight;
    Object& kicks = e.scene().create("twoPlayers_oneButtonMode", canvas);
    kicks.add<Panel>();
    h.leftKick = &button("blueKick", {-500, -230}, {190, 190}, h.left, &kicks);
    h.leftKick->anchor = Anchor::BottomLeft;
    h.rightKick = &button("redKick", {500, -230}, {190, 190}, h.right, &kicks);
    h.rightKick->anchor = Anchor::BottomRight;

    for (glm::ivec2 size : {glm::ivec2(800, 800), glm::ivec2(2560, 1080), glm::ivec2(1280, 720)}) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        const ScreenFit fit = ScreenFit::of(size.x, size.y);
        Input::setScreen(fit);
        h = Hud{{}, {}, {}, {}, h.pauseButton, h.leftKick, h.rightKick};
        // Clicks in window pixels, `in` virtual units in from a corner (the scale converts).
        auto click = [&](glm::vec2 windowPx) {
            SDL_Event down{}, up{};
            down.type = SDL_MOUSEBUTTONDOWN;
            down.button.button = SDL_BUTTON_LEFT;
            down.button.x = int(windowPx.x);
            down.button.y = int(windowPx.y);
            up = down;
            up.type = SDL_MOUSEBUTTONUP;
            Input::handle(down);
            Input::handle(up);
        };
        const float k = fit.scale, W = float(size.x), H = float(size.y);
        click({50 * k, 50 * k});           // 50 in from the top-left corner: the pause button's centre
        click({W - 40 * k, 20 * k});       // near the top-right corner: the camera button
        EXPECT_EQ(h.pause.releases, 1);
        EXPECT_EQ(h.camera.releases, 1);
        // Where the button would sit had the 16:9 layout only been scaled: nothing there unless 16:9.
        glm::vec2 letterboxed = fit.toWindow({-590, 310});
        click({letterboxed.x, H - letterboxed.y});
        EXPECT_EQ(h.pause.releases, size == glm::ivec2(1280, 720) ? 2 : 1);
        // Two thumbs in the bottom corners.
        SDL_Event f1{}, f2{};
        f1.type = f2.type = SDL_FINGERDOWN;
        f1.tfinger.fingerId = 1;
        f1.tfinger.x = 140 * k / W;
        f1.tfinger.y = 1.f - 130 * k / H;
        f2.tfinger.fingerId = 2;
        f2.tfinger.x = 1.f - 100 * k / W;
        f2.tfinger.y = 1.f - 100 * k / H;
        Input::handle(f1);
        Input::handle(f2);
        EXPECT_TRUE(h.leftKick->pressed());
        EXPECT_TRUE(h.rightKick->pressed());
        f1.type = f2.type = SDL_FINGERUP;
        Input::handle(f1);
        Input::handle(f2);
        // The tap point a script would use is the drawn corner too.
        glm::vec2 tap;
        ASSERT_TRUE(Input::tapPoint(e.scene(), *h.pauseButton, tap));
        EXPECT_NEAR(tap.x, -fit.visible().x / 2 + 50, 0.01f);
        EXPECT_NEAR(tap.y, fit.visible().y / 2 - 50, 0.01f);
        EXPECT_EQ(Input::buttonAt(e.scene(), tap), h.pauseButton);
    }
}

TEST_F(InputTest, ASwitchedOffButtonTakesNothingForWhatItCarries) {
    // A small button sitting on a bigger one (an info badge on a menu button).
    Counts big, badge;
    Button& b = button("menuButton", {0, 0}, {320, 84}, big);
    Button& on = button("badge", {140, 30}, {40, 40}, badge, b.object());
    auto tapBadge = [&] {
        Input::pointerDown(Input::kMousePointer, {140, 30});
        Input::pointerUp(Input::kMousePointer);
    };
    tapBadge();
    EXPECT_EQ(badge.releases, 1);
    for (auto off : {+[](Button& x) { x.alpha = 0.f; }, +[](Button& x) { x.setEnabled(false); }}) {
        off(b);
        tapBadge();
        glm::vec2 at;
        EXPECT_FALSE(Input::tapPoint(e.scene(), on, at));
        EXPECT_EQ(badge.releases, 1);
        b.alpha = 1.f;
        b.setEnabled(true);
    }
    tapBadge();
    EXPECT_EQ(badge.releases, 2);
    EXPECT_EQ(big.presses, 0);
}

// A menu of two columns and three rows, and what the focus must pass over: a kick button bound to
// keys, a hidden one, an untouchable one, and one covered by another.
class FocusTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        const char* names[] = {"A", "B", "C", "D", "E", "F"};
        for (int i = 0; i < 6; ++i)
            menu[i] = &button(names[i], {i % 2 ? 200.f : -200.f, 150.f - 150.f * float(i / 2)}, {240, 80}, clicks[i]);
        kick = &button("kick", {0, -300}, {190, 190}, kicked);
        applyKickBinding(*kick, defaultKickBinding(0, KickSlot::BothPlayers));  // Space, A, S; controller 0 A
        Object& faded = e.scene().create("faded", canvas);
        faded.add<Panel>().alpha = 0.f;
        button("hidden", {0, 300}, {240, 80}, other, &faded);
        button("untouchable", {-500, 0}, {100, 80}, other).touchable = false;
        button("covered", {500, 0}, {100, 80}, other);
        cover = &button("cover", {500, 0}, {120, 100}, clicks[6]);
    }
    static void press(SDL_Keycode k) {
        Input::handle(key(SDL_KEYDOWN, k));
        Input::handle(key(SDL_KEYUP, k));
    }
    std::string focus() const {
        Object* o = Input::focusHighlight();
        return o ? o->name() : "";
    }
    Counts clicks[7], kicked, other;
    Button* menu[6] = {};
    Button* kick = nullptr;
    Button* cover = nullptr;
};

TEST_F(FocusTest, ArrowsAndTabMoveToTheNearestMenuButtonThatTakesTaps) {
    EXPECT_EQ(focus(), "");
    struct Step {
        SDL_Keycode key;
        const char* to;
    };
    // No focus yet: the first arrow picks the button nearest the centre, whatever its direction.
    for (const Step& s : {Step{SDLK_UP, "C"}, Step{SDLK_RIGHT, "D"}, Step{SDLK_DOWN, "F"}, Step{SDLK_LEFT, "E"},
                          Step{SDLK_DOWN, "E"},  // nothing that takes the focus below (the kick button is played)
                          Step{SDLK_UP, "C"}, Step{SDLK_UP, "A"},
                          Step{SDLK_UP, "A"},  // the faded button above takes nothing
                          Step{SDLK_LEFT, "A"},  // nor does the untouchable one
                          Step{SDLK_RIGHT, "B"}, Step{SDLK_DOWN, "D"},
                          Step{SDLK_RIGHT, "cover"},  // not the covered one under it
                          // Tab: rows from the top, left to right, round the end.
                          Step{SDLK_TAB, "E"}, Step{SDLK_TAB, "F"}, Step{SDLK_TAB, "A"}}) {
        press(s.key);
        EXPECT_EQ(focus(), s.to) << SDL_GetKeyName(s.key);
    }
    // Shift+Tab goes back, round the start.
    Input::handle(key(SDL_KEYDOWN, SDLK_LSHIFT));
    press(SDLK_TAB);
    EXPECT_EQ(focus(), "F");
    press(SDLK_TAB);
    EXPECT_EQ(focus(), "E");
    Input::handle(key(SDL_KEYUP, SDLK_LSHIFT));
    press(SDLK_TAB);
    EXPECT_EQ(focus(), "F");
    // A held arrow keeps going, a step per repeat.
    Input::handle(key(SDL_KEYDOWN, SDLK_UP));
    EXPECT_EQ(focus(), "D");
    Input::handle(key(SDL_KEYDOWN, SDLK_UP, true));
    EXPECT_EQ(focus(), "B");
    Input::handle(key(SDL_KEYUP, SDLK_UP));
    for (auto& c : clicks) EXPECT_EQ(c.presses, 0);
    EXPECT_EQ(other.presses, 0);
}

TEST_F(FocusTest, EnterClicksTheFocusedButtonButBoundKeysStillKick) {
    press(SDLK_DOWN);  // C
    press(SDLK_RIGHT);  // D
    // Enter and keypad Enter are a click: pressed with the key, clicked when it goes up.
    for (SDL_Keycode k : {SDLK_RETURN, SDLK_KP_ENTER}) {
        const int before = clicks[3].releases;
        Input::handle(key(SDL_KEYDOWN, k));
        EXPECT_TRUE(menu[3]->pressed());
        EXPECT_EQ(clicks[3].releases, before);
        Input::handle(key(SDL_KEYUP, k));
        EXPECT_FALSE(menu[3]->pressed());
        EXPECT_EQ(clicks[3].releases, before + 1);
    }
    EXPECT_EQ(clicks[3].presses, 2);
    EXPECT_EQ(clicks[3].releases, 2);
    // Space belongs to the visible kick button: it kicks, the focused button stays as it is.
    press(SDLK_SPACE);
    EXPECT_EQ(kicked.presses, 1);
    EXPECT_EQ(clicks[3].presses, 2);
    // With the kick button gone (its panel hidden), Space clicks the focus too.
    kick->object()->setActive(false);
    press(SDLK_SPACE);
    EXPECT_EQ(kicked.presses, 1);
    EXPECT_EQ(clicks[3].releases, 3);
}

TEST_F(FocusTest, AControllerMovesWithTheDPadAndStickAndClicksWithA) {
    auto pad = [](int side, int b) {
        Input::controllerButton(side, b, true);
        Input::controllerButton(side, b, false);
    };
    pad(1, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(focus(), "C");
    pad(1, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(focus(), "D");
    // The stick: one step per push, however long it is held or how it trembles past the middle.
    for (int v : {9000, 20000, 32767, 15000, 25000}) Input::controllerAxis(1, SDL_CONTROLLER_AXIS_LEFTY, v);
    EXPECT_EQ(focus(), "F");
    Input::controllerAxis(1, SDL_CONTROLLER_AXIS_LEFTY, 3000);
    Input::controllerAxis(1, SDL_CONTROLLER_AXIS_LEFTY, -30000);
    EXPECT_EQ(focus(), "D");
    Input::controllerAxis(1, SDL_CONTROLLER_AXIS_LEFTY, 0);
    Input::controllerAxis(1, SDL_CONTROLLER_AXIS_LEFTX, -30000);
    EXPECT_EQ(focus(), "C");
    // Side 1's A is bound to no kick button here: it clicks. Side 0's A kicks.
    pad(1, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(clicks[2].releases, 1);
    pad(0, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(kicked.presses, 1);
    EXPECT_EQ(clicks[2].releases, 1);
    // B is the back key where no kick button takes it; side 0's B kicks.
    Input::beginFrame();
    pad(1, SDL_CONTROLLER_BUTTON_B);
    EXPECT_TRUE(Input::backPressed());
    Input::beginFrame();
    pad(0, SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(Input::backPressed());
    EXPECT_EQ(kicked.presses, 2);
}

TEST_F(FocusTest, FocusGoesWithItsButtonAndTheMouseHidesIt) {
    press(SDLK_DOWN);
    EXPECT_EQ(focus(), "C");
    struct Case {
        const char* what;
        std::function<void(bool)> hide;
    };
    Object* a = menu[0]->object();
    for (const Case& c : {Case{"inactive", [a](bool h) { a->setActive(!h); }},
                          Case{"faded", [&](bool h) { menu[0]->alpha = h ? 0.f : 1.f; }},
                          Case{"untouchable", [&](bool h) { menu[0]->touchable = !h; }},
                          Case{"covered", [&](bool h) { cover->object()->setLocalPosition({h ? -200.f : 500.f, 150.f, 0.f}); }}}) {
        press(SDLK_UP);
        ASSERT_EQ(focus(), "A") << c.what;
        c.hide(true);
        Input::beginFrame();
        c.hide(false);  // back a frame later: the focus stays dropped
        EXPECT_EQ(Input::focusedObject(), nullptr) << c.what;
        press(SDLK_RETURN);  // nothing to click
        EXPECT_EQ(clicks[0].presses, 0) << c.what;
        press(SDLK_LEFT);  // any arrow starts again from the centre
        EXPECT_EQ(focus(), "C") << c.what;
    }
    // The mouse hides the highlight; the next arrow shows it where it was, and until then Enter
    // clicks nothing unseen.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 3;
    Input::handle(motion);
    EXPECT_EQ(focus(), "");
    EXPECT_EQ(Input::focusedObject(), menu[2]->object());
    press(SDLK_RETURN);
    EXPECT_EQ(clicks[2].presses, 0);
    press(SDLK_RIGHT);
    EXPECT_EQ(focus(), "C");
    press(SDLK_RIGHT);
    EXPECT_EQ(focus(), "D");
    // A click on a menu button is where the arrows go on from.
    Input::handle(mouse(SDL_MOUSEBUTTONDOWN, {200, -150}));
    Input::handle(mouse(SDL_MOUSEBUTTONUP, {200, -150}));
    EXPECT_EQ(focus(), "");
    press(SDLK_UP);
    EXPECT_EQ(focus(), "F");
}

TEST_F(FocusTest, ADialogOverTheMenuKeepsTheFocus) {
    press(SDLK_DOWN);
    EXPECT_EQ(focus(), "C");
    // A dialog on top with a full-screen blocker that runs nothing: the menu under it takes no
    // taps, so the focus goes into the dialog, and the blocker is no stop of its own.
    Object& dialog = e.scene().create("dialog", canvas);
    dialog.add<Panel>().depth = 10;
    Object& blocker = e.scene().create("blocker", &dialog);
    blocker.add<Button>().size = {1280, 720};
    Counts ok;
    button("ok", {150, -60}, {200, 70}, ok, &dialog);
    Input::beginFrame();
    for (SDL_Keycode k : {SDLK_UP, SDLK_LEFT, SDLK_DOWN, SDLK_TAB}) {
        press(k);
        EXPECT_EQ(focus(), "ok") << SDL_GetKeyName(k);
    }
    press(SDLK_RETURN);
    EXPECT_EQ(ok.releases, 1);
    for (auto& c : clicks) EXPECT_EQ(c.releases, 0);
}

TEST_F(FocusTest, TextFieldsTakeTheFocusAndTypingUntilLeft) {
    Object& o = e.scene().create("nickname", canvas);
    o.setLocalPosition({0, 280, 0});
    TextInput& field = o.add<TextInput>();
    field.size = {400, 60};
    press(SDLK_TAB);
    EXPECT_EQ(focus(), "nickname");
    press(SDLK_RETURN);
    ASSERT_TRUE(field.focused);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "Ada");
    Input::handle(text);
    press(SDLK_a);  // a letter while typing is no kick
    EXPECT_EQ(kicked.presses, 0);
    EXPECT_EQ(field.text, "Ada");
    press(SDLK_DOWN);
    EXPECT_FALSE(field.focused);
    EXPECT_EQ(focus(), "A");
}

}  // namespace
