// On a software rasteriser the window puts each of the rasteriser's threads on a core of its own
// among those the game may run on, so that a frame's tiles are never drawn by one core while the
// other waits.
#include "engine/core/engine.h"
#include "engine/gfx/renderable.h"
#include "engine/window/virtual_display.h"
#include "engine/window/window_app.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sched.h>
#include <string>
#include <vector>

#include "tests/gl_test_support.h"

using namespace bp;
namespace fs = std::filesystem;

namespace {

std::vector<int> coresOf(pid_t tid) {
    cpu_set_t set;
    std::vector<int> cores;
    if (sched_getaffinity(tid, sizeof set, &set) != 0) return cores;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) cores.push_back(c);
    return cores;
}

// The rasteriser's threads of this process by name ("llvmpipe-0", ...), each with its cores.
std::map<std::string, std::vector<int>> rasteriserThreads() {
    std::map<std::string, std::vector<int>> found;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/self/task", ec)) {
        std::ifstream in(task.path() / "comm");
        std::string name;
        std::getline(in, name);
        if (name.rfind("llvmpipe-", 0) == 0) found[name] = coresOf(pid_t(std::atol(task.path().filename().c_str())));
    }
    return found;
}

}  // namespace

TEST(RasteriserThreads, EachOnACoreOfItsOwnAmongTheGamesCores) {
    const std::vector<int> mine = coresOf(0);
    if (mine.size() < 2) GTEST_SKIP() << "one core allowed: nothing to spread over";
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    // The game on two cores, as the frame benchmark runs it, with two rasteriser threads.
    cpu_set_t two;
    CPU_ZERO(&two);
    CPU_SET(mine[0], &two);
    CPU_SET(mine[1], &two);
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    setenv("LP_NUM_THREADS", "2", 1);
    std::unique_ptr<VirtualDisplay> display;
    BP_OPEN_DISPLAY_OR_SKIP(display, 640, 360);

    Engine e;
    Object& cam = e.scene().create("cam");
    cam.setLocalPosition({0.f, 3.f, -8.f});
    cam.add<Camera>();
    e.scene().create("sun").add<Light>();
    e.scene().create("box").add<MeshRenderer>();
    std::map<std::string, std::vector<int>> seen;
    WindowOptions o;
    o.width = 640;
    o.height = 360;
    o.maxFrames = 3;
    o.onFrame = [&](const FrameTiming&) {
        if (seen.empty()) seen = rasteriserThreads();
    };
    ASSERT_EQ(runWindowed(e, o), 0);
    if (seen.empty()) GTEST_SKIP() << "not Mesa's llvmpipe: no rasteriser threads of its own";

    ASSERT_EQ(seen.size(), 2u);
    std::vector<int> taken;
    for (const auto& [name, cores] : seen) {
        SCOPED_TRACE(name);
        ASSERT_EQ(cores.size(), 1u);
        EXPECT_TRUE(cores[0] == mine[0] || cores[0] == mine[1]) << "on core " << cores[0];
        taken.push_back(cores[0]);
    }
    EXPECT_NE(taken[0], taken[1]);
    // The game's own thread keeps both.
    EXPECT_EQ(coresOf(0).size(), 2u);
    sched_setaffinity(0, sizeof allowed, &allowed);
}
