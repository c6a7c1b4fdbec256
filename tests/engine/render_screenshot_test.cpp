// What the window draws, read back from screenshots under a private X server (Xvfb with Mesa's
// software renderer): markup colours on their words, panel alpha, the camera that draws, a tiny
// window, the layout on square and wide windows, the focus ring, and the message when there is
// no display at all.
#include "engine/core/engine.h"
#include "engine/gfx/renderable.h"
#include "engine/input/input.h"
#include "engine/ui/widgets.h"
#include "engine/window/virtual_display.h"
#include "engine/window/window_app.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "tests/gl_test_support.h"

using namespace bp;
namespace fs = std::filesystem;

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    glm::ivec3 at(int x, int y) const {
        const unsigned char* p = &rgb[(size_t(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

Picture load(const fs::path& file) {
    Picture p;
    int n = 0;
    unsigned char* data = stbi_load(file.string().c_str(), &p.width, &p.height, &n, 3);
    if (data) {
        p.rgb.assign(data, data + size_t(p.width) * p.height * 3);
        stbi_image_free(data);
    }
    return p;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Big enough for the widest window shot here, so no part of it is off the screen.
        BP_OPEN_DISPLAY_OR_SKIP(display, 2600, 1440);
        dir = fs::temp_directory_path() / ("bp_render_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Draws the engine's scene and returns the frame at simulated time `at`.
    Picture shoot(int w, int h, double at = 0.05) {
        WindowOptions o;
        o.width = w;
        o.height = h;
        o.screenshotPath = (dir / "shot.png").string();
        o.screenshotAt = at;
        EXPECT_EQ(runWindowed(e, o), 0);
        return load(o.screenshotPath);
    }

    Object& ui(const std::string& name, glm::vec2 at, Object* parent = nullptr) {
        Object& o = e.scene().create(name, parent);
        o.setLocalPosition({at, 0.f});
        return o;
    }

    std::unique_ptr<VirtualDisplay> display;
    fs::path dir;
    Engine e;
};

TEST_F(RenderTest, MarkupColoursLandOnTheirWordsAndPanelsFadeTheirChildren) {
    Label& l = ui("score", {0, 100}).add<Label>();
    l.text = "[ff0000]RED[-] [00ff00]GREEN[-]";
    l.fontSize = 110;
    l.size = {1100, 160};
    Object& half = ui("half", {0, 0});
    half.add<Panel>().alpha = 0.5f;
    Sprite& s = ui("patch", {-300, -220}, &half).add<Sprite>();
    s.frame = "white";
    s.size = {160, 100};
    Sprite& blue = ui("blue", {300, -220}).add<Sprite>();
    blue.frame = "white";
    blue.tint = {0.f, 0.f, 1.f, 1.f};
    blue.size = {160, 100};

    Picture p = shoot(1280, 720);
    ASSERT_EQ(p.width, 1280);
    ASSERT_EQ(p.height, 720);
    int reds = 0, greens = 0, minRed = 9999, maxRed = -1, minGreen = 9999, maxGreen = -1;
    for (int y = 180; y < 340; ++y)
        for (int x = 0; x < p.width; ++x) {
            glm::ivec3 c = p.at(x, y);
            if (c.r > 200 && c.g < 70 && c.b < 70) {
                ++reds;
                minRed = std::min(minRed, x);
                maxRed = std::max(maxRed, x);
            }
            if (c.g > 200 && c.r < 70 && c.b < 70) {
                ++greens;
                minGreen = std::min(minGreen, x);
                maxGreen = std::max(maxGreen, x);
            }
        }
    EXPECT_GT(reds, 800);
    EXPECT_GT(greens, 800);
    // "RED" is drawn left of the centre, "GREEN" right of "RED", reaching past the centre.
    EXPECT_LT(maxRed, minGreen);
    EXPECT_LT(maxRed, 640);
    EXPECT_GT(maxGreen, 700);

    // Half a white patch over the dark backdrop; the blue patch is at full strength.
    glm::ivec3 patch = p.at(640 - 300, 360 + 220);
    EXPECT_NEAR(patch.r, 134, 12);
    EXPECT_NEAR(patch.g, 135, 12);
    glm::ivec3 b = p.at(640 + 300, 360 + 220);
    EXPECT_LT(b.r, 10);
    EXPECT_GT(b.b, 245);
}

TEST_F(RenderTest, TheLiveCameraOfHighestDepthDrawsAndRightIsRight) {
    auto camera = [&](const char* name, int depth, glm::vec3 clear, bool active) {
        Object& o = e.scene().create(name);
        Camera& c = o.add<Camera>();
        c.depth = depth;
        c.clearColor = glm::vec4(clear, 1.f);
        c.drawSky = false;
        o.setActive(active);
    };
    camera("low", 0, {1, 0, 0}, true);
    camera("high", 5, {0, 1, 0}, true);
    camera("off", 9, {0, 0, 1}, false);
    // Looking along +z from the origin: +x must appear on the right, as the game's world is laid out.
    Object& box = e.scene().create("box");
    box.setLocalPosition({3.f, 0.f, 10.f});
    MeshRenderer& mr = box.add<MeshRenderer>();
    mr.unlit = true;
    mr.color = {1.f, 1.f, 1.f, 1.f};
    mr.size = glm::vec3(2.f);

    Picture p = shoot(320, 180);
    ASSERT_EQ(p.width, 320);
    glm::ivec3 corner = p.at(5, 5);
    EXPECT_LT(corner.r, 10);
    EXPECT_GT(corner.g, 245);
    EXPECT_LT(corner.b, 10);
    int whiteRight = 0, whiteLeft = 0;
    for (int x = 0; x < p.width; ++x) {
        glm::ivec3 c = p.at(x, 90);
        if (c.r > 240 && c.g > 240 && c.b > 240) (x > 160 ? whiteRight : whiteLeft)++;
    }
    EXPECT_GT(whiteRight, 10);
    EXPECT_EQ(whiteLeft, 0);
}

// Shrinks the window to a single pixel a few frames in.
class Shrinker : public BehaviourOf<Shrinker> {
public:
    void update() override {
        if (++frames == 3)
            if (SDL_Window* w = SDL_GL_GetCurrentWindow()) SDL_SetWindowSize(w, 1, 1);
    }
    int frames = 0;
};

TEST_F(RenderTest, TinyWindowsStillDraw) {
    Object& cam = e.scene().create("cam");
    cam.add<Camera>();
    cam.setLocalPosition({0, 2, -6});
    Object& ball = e.scene().create("ball");
    ball.add<MeshRenderer>().mesh = MeshKind::Sphere;
    ball.get<MeshRenderer>()->texture = "ball";
    Label& l = ui("label", {0, 0}).add<Label>();
    l.text = "[ff0000]tiny[-]";
    l.shadow = true;
    Sprite& s = ui("coin", {100, 0}).add<Sprite>();
    s.frame = "gold3";
    e.scene().create("shrink").add<Shrinker>();

    Picture p = shoot(8, 8, 0.2);
    EXPECT_GE(p.width, 1);
    EXPECT_LE(p.width, 8);
}

std::string str(glm::ivec3 c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

bool near(glm::ivec3 c, glm::ivec3 want, int tolerance = 40) {
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance && std::abs(c.b - want.b) <= tolerance;
}

// The match's layout on windows that are not 16:9: a dark backdrop over the whole window, the
// corner buttons in the corners, and a switched-off button's icon not drawn.
TEST_F(RenderTest, CornerButtonsSitInTheCornersAndBackdropsFillSquareAndWideWindows) {
    auto patch = [&](const char* name, Object* parent, glm::vec2 at, glm::vec2 size, glm::vec3 colour, Anchor a) {
        Object& o = ui(name, at, parent);
        Sprite& sp = o.add<Sprite>();
        sp.frame = "white";
        sp.size = size;
        sp.tint = glm::vec4(colour, 1.f);
        sp.anchor = a;
        return &o;
    };
    auto squareButton = [&](const char* name, Object* parent, glm::vec2 at, glm::vec3 colour, Anchor a) {
        Object& o = ui(name, at, parent);
        Button& b = o.add<Button>();
        b.frame = "white";
        b.size = {80, 80};
        b.tint = glm::vec4(colour, 1.f);
        b.anchor = a;
        return &b;
    };
    Object& root = ui("UI Root", {0, 0});
    root.add<Panel>();
    patch("backdrop", &root, {0, 0}, {1280, 720}, {0.1f, 0.4f, 0.1f}, Anchor::Center);
    Object& hud = ui("InGameHUD", {0, 0}, &root);
    hud.add<Panel>();
    squareButton("pauseButton", &hud, {-590, 310}, {1, 0, 0}, Anchor::TopLeft);
    squareButton("cameraButton", &hud, {590, 310}, {0, 0, 1}, Anchor::TopRight);
    patch("kickLeft", &hud, {-500, -230}, {190, 190}, {1, 1, 0}, Anchor::BottomLeft);
    patch("kickRight", &hud, {500, -230}, {190, 190}, {0, 1, 1}, Anchor::BottomRight);
    // Switched off as the match does it: faded to nothing and untouchable; its icon goes with it.
    Button* off = squareButton("offButton", &hud, {0, 0}, {1, 1, 1}, Anchor::Center);
    off->alpha = 0.f;
    off->touchable = false;
    patch("offButtonIcon", off->object(), {0, 0}, {44, 44}, {1, 0, 1}, Anchor::Center);

    for (glm::ivec2 size : {glm::ivec2(800, 800), glm::ivec2(2560, 1080)}) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        Picture p = shoot(size.x, size.y);
        ASSERT_EQ(p.width, size.x);
        ASSERT_EQ(p.height, size.y);
        const float k = std::min(size.x / 1280.f, size.y / 720.f);
        auto px = [&](float fromLeft, float fromTop) { return p.at(int(fromLeft * k), int(fromTop * k)); };
        auto pxR = [&](float fromRight, float fromBottom) {
            return p.at(p.width - 1 - int(fromRight * k), p.height - 1 - int(fromBottom * k));
        };
        // The buttons keep their 50 units to their corners (their centres, 40 units across the middle).
        EXPECT_TRUE(near(px(50, 50), {255, 0, 0})) << str(px(50, 50));
        EXPECT_TRUE(near(px(20, 20), {255, 0, 0}));
        EXPECT_TRUE(near(pxR(20, p.height / k - 20), {0, 0, 255}));
        EXPECT_TRUE(near(pxR(p.width / k - 50, 40), {255, 255, 0}));  // left kick, 40 above the bottom
        EXPECT_TRUE(near(pxR(60, 40), {0, 255, 255}));
        // The backdrop reaches every edge: no bars.
        for (glm::ivec2 edge : {glm::ivec2(2, p.height / 2), glm::ivec2(p.width - 3, p.height / 2),
                                glm::ivec2(p.width / 2, 2), glm::ivec2(p.width / 2, p.height - 3)})
            EXPECT_TRUE(near(p.at(edge.x, edge.y), {26, 102, 26}, 20)) << edge.x << "," << edge.y;
        // Nothing of the switched-off button, icon included.
        EXPECT_TRUE(near(p.at(p.width / 2, p.height / 2), {26, 102, 26}, 20)) << str(p.at(p.width / 2, p.height / 2));
    }
}

// A camera framed for 16:9 with markers just inside its view's edges: on a square window the
// left and right ones are still in (the pitch's width is kept), on a wide one the top and bottom.
TEST_F(RenderTest, TheCameraKeepsItsWidthOnTallWindowsAndItsHeightOnWideOnes) {
    Object& cam = e.scene().create("cam");
    Camera& c = cam.add<Camera>();
    c.fieldOfView = 50.f;  // as the match's cameras
    c.drawSky = false;
    c.clearColor = {0, 0, 0, 1};
    const float z = 10.f, halfH = std::tan(glm::radians(25.f)) * z, halfW = halfH * 1280.f / 720.f;
    auto marker = [&](const char* name, glm::vec3 at) {
        Object& o = e.scene().create(name);
        o.setLocalPosition(at);
        MeshRenderer& mr = o.add<MeshRenderer>();
        mr.unlit = true;
        mr.color = {1, 1, 1, 1};
        mr.size = glm::vec3(0.4f);
    };
    marker("left", {-halfW * 0.92f, 0, z});
    marker("right", {halfW * 0.92f, 0, z});
    marker("top", {0, halfH * 0.9f, z});
    marker("bottom", {0, -halfH * 0.9f, z});
    auto whiteIn = [](const Picture& p, int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x) n += near(p.at(x, y), {255, 255, 255}, 20);
        return n;
    };
    Picture sq = shoot(800, 800);
    ASSERT_EQ(sq.width, 800);
    EXPECT_GT(whiteIn(sq, 0, 100, 350, 450), 20);    // left marker, near the left edge
    EXPECT_GT(whiteIn(sq, 700, 800, 350, 450), 20);  // right marker
    Picture wide = shoot(2560, 1080);
    ASSERT_EQ(wide.width, 2560);
    EXPECT_GT(whiteIn(wide, 1230, 1330, 0, 120), 20);    // top marker, near the top edge
    EXPECT_GT(whiteIn(wide, 1230, 1330, 960, 1080), 20);  // bottom marker
    // Wide: the side markers sit well inside, the view having grown at the sides.
    EXPECT_EQ(whiteIn(wide, 0, 300, 0, 1080), 0);
}

// Presses the arrow key once, a frame in, as a player would to start browsing the menu.
class ArrowPress : public BehaviourOf<ArrowPress> {
public:
    void update() override {
        if (++frames == 1) {
            Input::keyPressed(SDLK_DOWN);
            Input::keyReleased(SDLK_DOWN);
        }
    }
    int frames = 0;
};

TEST_F(RenderTest, TheFocusedButtonWearsARing) {
    for (float y : {120.f, -120.f}) {
        Object& o = ui(y > 0 ? "upper" : "lower", {0, y});
        Button& b = o.add<Button>();
        b.size = {320, 84};
        b.onRelease = [] {};
    }
    e.scene().create("arrow").add<ArrowPress>();
    Picture p = shoot(1280, 720, 0.1);
    ASSERT_EQ(p.width, 1280);
    // Both buttons are the same distance from the centre; the first in the tree wins: the upper.
    // Count ring-coloured pixels just outside each button's edge.
    auto ringAround = [&](int cy) {
        int n = 0;
        for (int x = 400; x < 880; ++x)
            for (int y : {cy - 42 - 10, cy + 42 + 10}) n += near(p.at(x, y), {255, 219, 64}, 60);
        return n;
    };
    EXPECT_GT(ringAround(360 - 120), 100);
    EXPECT_EQ(ringAround(360 + 120), 0);
}

TEST_F(RenderTest, NoDisplayGivesAClearMessage) {
    std::string saved = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ::testing::internal::CaptureStderr();
    WindowOptions o;
    o.maxFrames = 3;  // should a window open after all, the test still ends
    int code = runWindowed(e, o);
    std::string err = ::testing::internal::GetCapturedStderr();
    if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_NE(code, 0);
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
}

}  // namespace
