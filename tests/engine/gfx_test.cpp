// The renderer's headless parts: mesh winding, atlas packing and flags, particle bursts, and the
// pictures made in the background.
#include "engine/gfx/atlas.h"
#include "engine/gfx/background_jobs.h"
#include "engine/gfx/flags.h"
#include "engine/gfx/mesh_data.h"
#include "engine/gfx/particle_system.h"
#include "engine/gfx/texture_library.h"

#include <atomic>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <thread>

using namespace bp;

TEST(Gfx, MeshTrianglesFaceTheWayTheirNormalsPoint) {
    // A flipped triangle is culled and leaves a hole in the mesh.
    for (MeshKind k : {MeshKind::Box, MeshKind::Sphere, MeshKind::Cylinder, MeshKind::Plane, MeshKind::Quad,
                       MeshKind::Stand, MeshKind::Capsule}) {
        for (float aspect : {1.f, 3.f}) {
            MeshData m = makeMesh(k, aspect);
            ASSERT_FALSE(m.indices.empty());
            int wrong = 0;
            glm::vec3 lo(1e9f), hi(-1e9f);
            for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
                const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                                 &c = m.vertices[m.indices[i + 2]];
                glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
                if (glm::length(n) < 1e-7f) continue;  // the poles' slivers
                if (glm::dot(n, a.normal + b.normal + c.normal) <= 0.f) ++wrong;
            }
            for (auto& v : m.vertices) {
                lo = glm::min(lo, v.position);
                hi = glm::max(hi, v.position);
            }
            EXPECT_EQ(wrong, 0) << int(k) << " aspect " << aspect;
            // Everything fits the unit cube, so MeshRenderer::size is the drawn size.
            EXPECT_GE(lo.x, -0.5001f);
            EXPECT_LE(hi.y, 0.5001f);
            if (k != MeshKind::Plane && k != MeshKind::Quad) EXPECT_NEAR(hi.y - lo.y, 1.f, 1e-4f) << int(k);
        }
    }
}

TEST(Gfx, AtlasFramesNeverOverlapAndFlagsAppearOnDemand) {
    Atlas a;
    a.setMaker([](std::string_view name, Image& out, int& border) { return makeFlag(name, out); });
    for (int i = 0; i < 300; ++i) a.add("f" + std::to_string(i), Image(100 + i % 50, 90 + i % 70, rgb(0xff0000)));
    a.add("big", Image(1500, 1500));  // forces a second page
    std::vector<AtlasFrame> frames;
    for (auto& n : a.frameNames()) frames.push_back(*a.find(n));
    for (size_t i = 0; i < frames.size(); ++i)
        for (size_t j = i + 1; j < frames.size(); ++j) {
            const AtlasFrame &p = frames[i], &q = frames[j];
            if (p.page != q.page) continue;
            bool apart = p.x + p.width <= q.x || q.x + q.width <= p.x || p.y + p.height <= q.y || q.y + q.height <= p.y;
            ASSERT_TRUE(apart) << i << " " << j;
        }
    EXPECT_GE(a.pageCount(), 2);

    // Country codes become flags the first time they are asked for; other names stay missing.
    const AtlasFrame* tur = a.find("TUR");
    ASSERT_NE(tur, nullptr);
    EXPECT_EQ(tur->width, kFlagWidth);
    glm::vec4 field = a.page(tur->page).get(tur->x + 4, tur->y + 4);
    EXPECT_GT(field.r, 0.8f);
    EXPECT_LT(field.g, 0.2f);
    EXPECT_NE(a.find("XQZ"), nullptr);  // unknown code: a made-up flag, never an empty frame
    EXPECT_EQ(a.find("not a flag"), nullptr);
    EXPECT_EQ(a.find(""), nullptr);
}

TEST(Gfx, BuiltInTexturesExistForEveryKit) {
    auto& lib = TextureLibrary::instance();
    for (int i = 0; i < TextureLibrary::kKitCount; ++i) EXPECT_TRUE(lib.has(kitTextureName(i))) << i;
    for (const char* n : {"pitch", "ball", "net", "crowd", "crowdBlue", "crowdRed", "shadow", kRedDefaultKit, "white"})
        EXPECT_TRUE(lib.has(n)) << n;
    const Image* red = lib.find(kRedDefaultKit);
    ASSERT_NE(red, nullptr);
    glm::vec4 middle = red->get(red->width / 2, red->height / 2);
    EXPECT_GT(middle.r, 0.6f);
    EXPECT_LT(middle.b, 0.3f);
    EXPECT_EQ(lib.find("shadow")->alpha, AlphaMode::Blend);
    EXPECT_EQ(lib.find("net")->alpha, AlphaMode::Cutout);
}

TEST(Gfx, BurstsPlayOnceEachTimeTheEmitterGoesLiveAndPausesFreezeThem) {
    ParticleSystem ps;
    ParticleEmitter e;
    e.count = 50;
    e.lifetime = 1.f;
    glm::mat4 at(1.f);
    auto frame = [&](double dt, bool live) {
        ps.beginFrame(dt);
        if (live) ps.visit(e, 7, 0, at);
        ps.endFrame();
    };
    frame(1 / 60.0, true);
    EXPECT_EQ(ps.particleCount(), 50u);
    frame(1 / 60.0, true);
    EXPECT_EQ(ps.particleCount(), 50u);  // no second burst while it stays live
    glm::vec4 before = ps.blended()[0].posSize;
    frame(0.0, true);                    // time scale 0
    EXPECT_EQ(ps.blended()[0].posSize, before);
    for (int i = 0; i < 120; ++i) frame(1 / 60.0, true);
    EXPECT_EQ(ps.particleCount(), 0u);   // all lived their time
    frame(1 / 60.0, false);              // deactivated ...
    frame(1 / 60.0, true);               // ... and live again: a new burst
    EXPECT_EQ(ps.particleCount(), 50u);

    // A stream emits its count per second of scaled time.
    ParticleEmitter rain;
    rain.kind = ParticleKind::Rain;
    rain.burst = false;
    rain.count = 600;
    rain.lifetime = 5.f;
    for (int i = 0; i < 60; ++i) {
        ps.beginFrame(1 / 60.0);
        ps.visit(rain, 9, 0, at);
        ps.endFrame();
    }
    EXPECT_NEAR(double(ps.particleCount()), 600.0, 2.0);
}

// Pictures made in the background are the pictures their generators make, each made once, and a
// name given a new picture meanwhile keeps the new one.
TEST(Gfx, PicturesMadeInTheBackgroundAreTheOnesTheGeneratorsMake) {
    TextureLibrary& lib = TextureLibrary::instance();
    lib.addGenerator("bgTestBall", makeBallTexture);
    lib.addGenerator("bgTestReplaced", makeNetTexture);
    const size_t before = TextureLibrary::madeCount();
    lib.prepareInBackground();
    lib.add("bgTestReplaced", Image(2, 2, glm::vec4(1.f, 0.f, 0.f, 1.f)));
    const Image* ball = lib.find("bgTestBall");
    ASSERT_NE(ball, nullptr);
    const Image direct = makeBallTexture();
    EXPECT_EQ(ball->width, direct.width);
    EXPECT_TRUE(ball->rgba == direct.rgba);
    const Image* replaced = lib.find("bgTestReplaced");
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->width, 2);
    // Everything made so far was made once: finding the pictures again makes nothing.
    const size_t made = TextureLibrary::madeCount();
    EXPECT_GT(made, before);
    for (const std::string& n : lib.names()) lib.find(n);
    EXPECT_EQ(TextureLibrary::madeCount(), made) << "every unmade picture was made in the background";
    EXPECT_EQ(backgroundProgress(), 1.f);
}

// A batch runs each job once however many threads share it, and the progress the loading scene
// reads counts it while it is under way.
TEST(Gfx, ABatchRunsEveryJobOnceAndCountsInTheProgress) {
    for (int threads : {1, 3, 8}) {
        SCOPED_TRACE(threads);
        std::atomic<bool> release{false};
        std::vector<std::atomic<int>> runs(50);
        std::vector<std::function<void()>> jobs;
        jobs.push_back([&] {
            while (!release) std::this_thread::yield();
        });
        for (auto& r : runs) jobs.push_back([&r] { ++r; });
        auto batch = std::make_shared<JobBatch>(std::move(jobs), threads);
        countBatch(batch);
        while (threads > 1 && batch->finished() < 50) std::this_thread::yield();
        EXPECT_LT(backgroundProgress(), 1.f) << "one job is held";
        release = true;
        batch->wait();
        EXPECT_TRUE(batch->done());
        for (auto& r : runs) EXPECT_EQ(r.load(), 1);
        EXPECT_EQ(backgroundProgress(), 1.f);
    }
}
