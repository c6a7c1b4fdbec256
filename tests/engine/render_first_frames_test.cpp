// The renderer's first frames: the smaller levels of a picture are the means of the level above,
// down to one texel whatever the picture's size, and the first frames (which also carry the
// programs' first use on a software rasteriser) draw the very picture later frames do.
#include "engine/core/engine.h"
#include "engine/gfx/renderable.h"
#include "engine/render/gl.h"
#include "engine/render/gpu_textures.h"
#include "engine/window/window_app.h"

#include <filesystem>
#include <unistd.h>
#include <gtest/gtest.h>
#include <memory>
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#include <string>
#include <vector>

#include "tests/gl_test_support.h"

using namespace bp;
namespace fs = std::filesystem;

namespace {

// A picture made of 2x2 blocks, block (bx, by) coloured colours[by * blocksWide + bx].
Image blocks(int blocksWide, int blocksHigh, const std::vector<glm::vec4>& colours) {
    Image img(blocksWide * 2, blocksHigh * 2);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) img.set(x, y, colours[size_t((y / 2) * blocksWide + x / 2)]);
    return img;
}

std::vector<uint8_t> level(int l, int& w, int& h) {
    glGetTexLevelParameteriv(GL_TEXTURE_2D, l, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, l, GL_TEXTURE_HEIGHT, &h);
    std::vector<uint8_t> px(size_t(std::max(0, w)) * size_t(std::max(0, h)) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!px.empty()) glGetTexImage(GL_TEXTURE_2D, l, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

}  // namespace

TEST(FirstFrames, EachSmallerLevelIsTheMeanOfTheOneAboveDownToOneTexel) {
    std::unique_ptr<VirtualDisplay> display;
    BP_OPEN_DISPLAY_OR_SKIP(display, 640, 360);
    const glm::vec4 red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1), white(1, 1, 1, 1);
    struct Case {
        const char* name;
        int blocksWide, blocksHigh;
        std::vector<glm::vec4> colours;
        std::vector<glm::ivec2> sizes;  // of every level after the first
    };
    const Case cases[] = {
        {"square", 2, 2, {red, green, blue, white}, {{2, 2}, {1, 1}}},
        {"wide, not a power of two", 3, 1, {red, green, blue}, {{3, 1}, {1, 1}}},
        {"tall", 1, 4, {red, green, blue, white}, {{1, 4}, {1, 2}, {1, 1}}},
    };
    Engine e;
    WindowOptions o;
    o.width = 320;
    o.height = 180;
    o.maxFrames = 1;
    o.onReady = [&](Engine&) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const Image img = blocks(c.blocksWide, c.blocksHigh, c.colours);
            const GLuint id = GpuTextures::upload(img, true, true);
            glBindTexture(GL_TEXTURE_2D, id);
            int w = 0, h = 0;
            // The first smaller level is the blocks' colours, one texel each.
            const std::vector<uint8_t> one = level(1, w, h);
            ASSERT_EQ(glm::ivec2(w, h), glm::ivec2(c.blocksWide, c.blocksHigh));
            for (size_t i = 0; i < c.colours.size(); ++i)
                for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(one[i * 4 + ch], int(c.colours[i][ch] * 255.f)) << "texel " << i;
            for (size_t l = 0; l < c.sizes.size(); ++l) {
                level(int(l) + 1, w, h);
                EXPECT_EQ(glm::ivec2(w, h), c.sizes[l]) << "level " << l + 1;
            }
            // The chain ends at one texel: nothing below it.
            const std::vector<uint8_t> last = level(int(c.sizes.size()), w, h);
            if (c.colours.size() == 4 && c.blocksWide == 2) {  // the mean of all four, rounded
                EXPECT_EQ(glm::ivec4(last[0], last[1], last[2], last[3]), glm::ivec4(128, 128, 128, 255));
            }
            level(int(c.sizes.size()) + 1, w, h);
            EXPECT_EQ(w, 0);
            glDeleteTextures(1, &id);
        }
    };
    ASSERT_EQ(runWindowed(e, o), 0);
}

// A still scene with every kind of mesh pass (plain and textured, flat-faced and round, see-through,
// the sky) is drawn the same on the very first frame, which carries the first slice of the
// programs' first use, as once they are all done.
TEST(FirstFrames, TheFirstFrameDrawsThePictureLaterFramesDraw) {
    std::unique_ptr<VirtualDisplay> display;
    BP_OPEN_DISPLAY_OR_SKIP(display, 640, 360);
    const fs::path dir = fs::temp_directory_path() / ("bp_first_frames_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto shoot = [&](double at) {
        Engine e;
        Object& cam = e.scene().create("cam");
        cam.setLocalPosition({0.f, 3.f, -8.f});
        cam.setEulerAngles({12.f, 0.f, 0.f});
        cam.add<Camera>();
        e.scene().create("sun").add<Light>();
        struct Piece {
            MeshKind mesh;
            const char* texture;
            glm::vec3 at;
            float alpha;
        };
        for (const Piece& p : {Piece{MeshKind::Box, "", {-2.f, 0.f, 0.f}, 1.f}, Piece{MeshKind::Box, "kit0", {0.f, 0.f, 0.f}, 1.f},
                               Piece{MeshKind::Sphere, "ball", {2.f, 0.f, 0.f}, 1.f},
                               Piece{MeshKind::Box, "", {0.f, 1.2f, -1.f}, 0.5f}, Piece{MeshKind::Plane, "pitch", {0.f, -0.5f, 3.f}, 1.f}}) {
            Object& o = e.scene().create("piece");
            o.setLocalPosition(p.at);
            MeshRenderer& m = o.add<MeshRenderer>();
            m.mesh = p.mesh;
            m.texture = p.texture;
            m.color.a = p.alpha;
            if (p.mesh == MeshKind::Plane) m.size = {12.f, 1.f, 10.f};
        }
        WindowOptions o;
        o.width = 640;
        o.height = 360;
        o.screenshotPath = (dir / ("at" + std::to_string(int(at * 1000)) + ".png")).string();
        o.screenshotAt = at;
        EXPECT_EQ(runWindowed(e, o), 0);
        int w = 0, h = 0, n = 0;
        unsigned char* data = stbi_load(o.screenshotPath.c_str(), &w, &h, &n, 3);
        std::vector<uint8_t> px;
        if (data) px.assign(data, data + size_t(w) * size_t(h) * 3);
        stbi_image_free(data);
        return px;
    };
    const std::vector<uint8_t> first = shoot(0), later = shoot(0.5);
    std::error_code ec;
    fs::remove_all(dir, ec);
    ASSERT_EQ(first.size(), size_t(640 * 360 * 3));
    ASSERT_EQ(later.size(), first.size());
    size_t differ = 0;
    for (size_t i = 0; i < first.size(); ++i) differ += first[i] != later[i];
    EXPECT_EQ(differ, 0u);
}
