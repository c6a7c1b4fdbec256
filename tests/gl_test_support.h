// For a test program that opens a window: the GL stack's own lifetime allocations are not ours
// to free, so the leak checker is told to leave them; the GL libraries are pinned in memory so
// that it can still name them at exit, after SDL has let go of them. Include it in one file of
// the program.
#pragma once
#include <dlfcn.h>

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
