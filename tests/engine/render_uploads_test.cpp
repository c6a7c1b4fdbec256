// The named pictures go up to the GL as soon as the background has made them, a few at a frame,
// so the first frame that draws one (the game scene's first, after the loading scene) uploads
// none of them itself.
#include "engine/core/engine.h"
#include "engine/gfx/background_jobs.h"
#include "engine/gfx/renderable.h"
#include "engine/gfx/texture_library.h"
#include "engine/render/gpu_textures.h"
#include "engine/window/virtual_display.h"
#include "engine/window/window_app.h"

#include <gtest/gtest.h>
#include <memory>

#include "tests/gl_test_support.h"

using namespace bp;

TEST(PictureUploads, TheFirstFrameThatDrawsAPictureUploadsNothing) {
    std::unique_ptr<VirtualDisplay> display;
    BP_OPEN_DISPLAY_OR_SKIP(display, 640, 360);
    Engine e;
    Object& cam = e.scene().create("cam");
    cam.setLocalPosition({0.f, 2.f, -5.f});
    cam.setEulerAngles({15.f, 0.f, 0.f});
    cam.add<Camera>();
    e.scene().create("sun").add<Light>();
    // Pictured meshes that appear later, as the players do when the game scene takes over.
    Object& later = e.scene().create("later");
    for (const char* picture : {"kit3", "crowdRed", "ball", "shoes2"}) {
        Object& o = e.scene().create(picture, &later);
        MeshRenderer& m = o.add<MeshRenderer>();
        m.texture = picture;
    }
    later.setActive(false);

    int frame = 0, quietFrames = 0, shownAt = -1;
    size_t uploads = GpuTextures::namedUploads(), beforeShown = 0, whenShown = 0;
    WindowOptions o;
    o.width = 640;
    o.height = 360;
    o.maxFrames = 2000;
    o.onFrame = [&](const FrameTiming&) {
        ++frame;
        const size_t now = GpuTextures::namedUploads();
        if (shownAt < 0) {
            // Once every picture is made and a few frames have gone by without an upload.
            quietFrames = now == uploads && backgroundProgress() >= 1.f ? quietFrames + 1 : 0;
            uploads = now;
            if (quietFrames >= 5) {
                later.setActive(true);
                shownAt = frame;
                beforeShown = now;
            }
        } else {
            whenShown = now;
            e.quit();
        }
    };
    ASSERT_EQ(runWindowed(e, o), 0);
    ASSERT_GE(shownAt, 0) << "the pictures never all went up";
    EXPECT_GE(beforeShown, 4u) << "the pictures went up before they were drawn";
    EXPECT_EQ(whenShown, beforeShown) << "the frame that first drew them uploaded some";
}
