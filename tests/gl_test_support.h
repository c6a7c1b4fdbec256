// For a test program that opens a window: the GL stack's own lifetime allocations are not ours
// to free, so the leak checker is told to leave them; the GL libraries are pinned in memory so
// that it can still name them at exit, after SDL has let go of them. Include it in one file of
// the program.
#pragma once
#include "engine/window/virtual_display.h"

#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libGLX_mesa\nleak:libgallium\nleak:swrast_dri\nleak:libLLVM\nleak:libX11\nleak:libxcb\n"
           "leak:libdbus\nleak:libEGL_mesa\nleak:libglapi\nleak:libGL.so\nleak:libGLX.so\nleak:libGLdispatch\n";
}

namespace {
[[maybe_unused]] const bool kPinnedGl = [] {
    for (const char* lib : {"libGL.so.1", "libGLX.so.0", "libGLX_mesa.so.0", "libGLdispatch.so.0",
                            "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
    return true;
}();
}  // namespace

namespace bp::test {

// Something to draw on: the display there is, or else a private Xvfb screen of the given size
// kept in `display`. Sound goes to SDL's silent driver (no sound card needed, and no driver
// noise). Returns why nothing can be drawn on, or an empty string when something can.
inline std::string openDisplay(std::unique_ptr<VirtualDisplay>& display, int width, int height) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (std::getenv("DISPLAY")) return {};
    if (!VirtualDisplay::installed()) return "no display and no Xvfb";
    std::string why;
    display = VirtualDisplay::start(width, height, &why);
    if (display) return {};
    return why.empty() ? "Xvfb did not start" : why;
}

}  // namespace bp::test

// In a fixture's SetUp (or a test): skips the test when nothing can be drawn on.
#define BP_OPEN_DISPLAY_OR_SKIP(display, width, height)                              \
    do {                                                                              \
        const std::string bpNoDisplay_ = ::bp::test::openDisplay(display, width, height); \
        if (!bpNoDisplay_.empty()) GTEST_SKIP() << bpNoDisplay_;                       \
    } while (0)
