// What the window draws, read back from screenshots under a private X server (Xvfb with Mesa's
// software renderer): markup colours on their words, panel alpha, the camera that draws, a tiny
// window, and the message when there is no display at all.
#include "engine/core/engine.h"
#include "engine/gfx/renderable.h"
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

// Mesa and X keep a few allocations for the life of the process; they are not ours to free.
// The GL libraries are pinned in memory so that the leak checker can still name them at exit,
// after SDL has let go of them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libGLX_mesa\nleak:libgallium\nleak:swrast_dri\nleak:libLLVM\nleak:libX11\nleak:libxcb\n"
           "leak:libdbus\nleak:libEGL_mesa\nleak:libglapi\nleak:libGL.so\nleak:libGLX.so\nleak:libGLdispatch\n";
}
namespace {
const bool kPinnedGl = [] {
    for (const char* lib : {"libGL.so.1", "libGLX.so.0", "libGLX_mesa.so.0", "libGLdispatch.so.0",
                            "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
    return true;
}();
}  // namespace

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
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card needed, and no driver noise
        if (!std::getenv("DISPLAY")) {
            if (!VirtualDisplay::installed()) GTEST_SKIP() << "no display and no Xvfb";
            std::string why;
            display = VirtualDisplay::start(1280, 720, &why);
            if (!display) GTEST_SKIP() << why;
        }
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
