// The cheaper ways of drawing on a software rasteriser must show the same picture: the pitch and
// net drawn as strokes rather than sampled, and the world drawn at a lower resolution and
// stretched; and the automatic world scale follows the frame budget.
#include "engine/core/engine.h"
#include "engine/gfx/renderable.h"
#include "engine/gfx/texture_library.h"
#include "engine/window/virtual_display.h"
#include "engine/window/window_app.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <memory>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "tests/gl_test_support.h"

using namespace bp;
namespace fs = std::filesystem;

namespace {

// The colour a flat form gives the pixel centre p: its pieces painted in order over the base.
glm::vec4 flatColourAt(const FlatForm& f, glm::vec2 p) {
    glm::vec4 c = f.base;
    for (const FlatForm::Piece& piece : f.pieces) {
        glm::vec2 d = piece.b - piece.a;
        const float len = glm::length(d);
        const glm::vec2 dir = len > 1e-6f ? d / len : glm::vec2(1.f, 0.f);
        const float along = glm::dot(p - piece.a, dir), across = std::abs(glm::dot(p - piece.a, glm::vec2(-dir.y, dir.x)));
        const float reach = piece.squareEnds ? piece.halfWidth : 0.f;
        if (across <= piece.halfWidth && along >= -reach && along <= len + reach) c = piece.color;
    }
    return c;
}

float difference(glm::vec4 a, glm::vec4 b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

}  // namespace

// Every pixel of the picture against its flat form: the markings fall on the same pixels (a
// line's soft edge may go either way) and the grass and lines have the picture's colours, bar
// its grain.
TEST(FlatForms, ShowTheSameMarkingsAsTheirPictures) {
    struct Case {
        const char* name;
        Image picture;
        FlatForm form;
        float tolerance;  // the picture's grain
    };
    Case cases[] = {{"pitch", makePitchTexture(), makePitchFlatForm(), 0.06f},
                    {"net", makeNetTexture(), makeNetFlatForm(), 0.01f}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.form.width, c.picture.width);
        ASSERT_EQ(c.form.height, c.picture.height);
        int agree = 0, total = 0, markedInPicture = 0, markedInForm = 0;
        for (int y = 0; y < c.picture.height; ++y)
            for (int x = 0; x < c.picture.width; ++x) {
                const glm::vec4 want = c.picture.get(x, y), got = flatColourAt(c.form, {x + 0.5f, y + 0.5f});
                ++total;
                agree += difference(want, got) <= c.tolerance;
                // A marking: white-ish and opaque (the net's strings, the pitch's lines).
                markedInPicture += want.a > 0.5f && want.r > 0.8f;
                markedInForm += got.a > 0.5f && got.r > 0.8f;
            }
        EXPECT_GT(double(agree) / total, 0.97) << agree << " of " << total << " pixels agree";
        ASSERT_GT(markedInPicture, 0);
        EXPECT_NEAR(double(markedInForm) / markedInPicture, 1.0, 0.2);
    }
}

// The automatic choice looks at a second of frames at a time: a missed budget halves the scale,
// only a frame well inside it brings full size back, half size that saves too little is given up
// for good, and a fixed share never moves.
TEST(RenderScale, FollowsTheFrameBudgetWithRoomToSpare) {
    const double budget = 1.0 / 60;
    struct Step {
        double frameSeconds;
        float scaleAfter;
    };
    struct Case {
        const char* name;
        float fixed;
        std::vector<Step> seconds;  // each a second of frames of that length
    };
    const Case cases[] = {
        {"keeps to the budget", 0, {{0.010, 1.f}, {0.016, 1.f}}},
        {"misses it, then has room", 0, {{0.020, 0.5f}, {0.010, 0.5f}, {0.007, 1.f}}},
        {"half size that does not pay", 0, {{0.020, 0.5f}, {0.018, 1.f}, {0.030, 1.f}}},
        {"fixed share", 0.75f, {{0.030, 0.75f}, {0.002, 0.75f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderScaleChooser chooser(c.fixed);
        for (const Step& s : c.seconds) {
            for (size_t i = 0; i + 1 < RenderScaleChooser::kWindow; ++i) chooser.frame(s.frameSeconds, budget);
            const float before = chooser.scale();
            chooser.frame(s.frameSeconds, budget);
            EXPECT_EQ(chooser.scale(), s.scaleAfter) << "after a second of " << s.frameSeconds << " s frames";
            // Nothing changes before the second is out.
            if (&s == &c.seconds.front()) {
                EXPECT_EQ(before, c.fixed > 0 ? c.fixed : 1.f);
            }
        }
    }
}

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    glm::ivec3 at(int x, int y) const {
        const unsigned char* p = &rgb[(size_t(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

class SoftwareDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        BP_OPEN_DISPLAY_OR_SKIP(display, 1280, 720);
        dir = fs::temp_directory_path() / ("bp_render_software_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // A pitch seen from the side and above, as the match camera sees it, with a net before it.
        Object& cam = e.scene().create("cam");
        cam.setLocalPosition({9.f, 8.f, -9.f});
        cam.setEulerAngles({36.f, -45.f, 0.f});
        cam.add<Camera>().drawSky = false;
        e.scene().create("sun").add<Light>();
        Object& pitch = e.scene().create("pitch");
        pitch.setLocalPosition({0.f, -0.5f, 0.f});
        MeshRenderer& ground = pitch.add<MeshRenderer>();
        ground.size = {16.f, 1.f, 24.f};
        ground.texture = "pitch";
        Object& net = e.scene().create("net");
        net.setLocalPosition({2.f, 1.f, -4.f});
        MeshRenderer& strings = net.add<MeshRenderer>();
        strings.size = {5.f, 2.f, 0.01f};
        strings.texture = "net";
        strings.color = {1.f, 1.f, 1.f, 0.55f};
    }
    void TearDown() override {
        unsetenv("BRAWLPITCH_FLAT_SURFACES");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    Picture shoot(const char* flat, float scale) {
        setenv("BRAWLPITCH_FLAT_SURFACES", flat, 1);
        WindowOptions o;
        o.width = 640;
        o.height = 360;
        o.renderScale = scale;
        o.screenshotPath = (dir / "shot.png").string();
        o.screenshotAt = 0;
        EXPECT_EQ(runWindowed(e, o), 0);
        Picture p;
        int n = 0;
        unsigned char* data = stbi_load(o.screenshotPath.c_str(), &p.width, &p.height, &n, 3);
        if (data) {
            p.rgb.assign(data, data + size_t(p.width) * p.height * 3);
            stbi_image_free(data);
        }
        return p;
    }

    std::unique_ptr<VirtualDisplay> display;
    fs::path dir;
    Engine e;
};

// The share of pixels that are white markings (lines, strings) and the mean colour difference
// from a reference picture.
struct Comparison {
    double whiteShare = 0, meanDifference = 0;
};

Comparison compare(const Picture& p, const Picture& reference) {
    Comparison c;
    if (p.rgb.size() != reference.rgb.size() || p.rgb.empty()) return {1.0, 255.0};
    size_t white = 0;
    double diff = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const glm::ivec3 a = p.at(x, y), b = reference.at(x, y);
            white += a.r > 200 && a.g > 200 && a.b > 200;
            diff += (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b)) / 3.0;
        }
    c.whiteShare = double(white) / (double(p.width) * p.height);
    c.meanDifference = diff / (double(p.width) * p.height);
    return c;
}

}  // namespace

TEST_F(SoftwareDrawing, StrokesAndAHalfSizeWorldShowThePictureTheTexturesDo) {
    const Picture sampled = shoot("0", 1.f);
    ASSERT_EQ(sampled.width, 640);
    const Comparison self = compare(sampled, sampled);
    ASSERT_GT(self.whiteShare, 0.005) << "the lines and strings show";
    struct Case {
        const char* name;
        const char* flat;
        float scale;
        double maxDifference;  // mean, in 0-255 steps
    };
    const Case cases[] = {{"strokes", "1", 1.f, 5.0}, {"strokes at half size", "1", 0.5f, 7.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Comparison got = compare(shoot(c.flat, c.scale), sampled);
        EXPECT_LT(got.meanDifference, c.maxDifference);
        EXPECT_NEAR(got.whiteShare / self.whiteShare, 1.0, 0.4);
    }
}
