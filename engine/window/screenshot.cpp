/*
 * Copies the back buffer of the current GL window into memory, turns it the right way up and
 * writes it as a PNG, logging the outcome and returning false on failure.
 */
#include "engine/window/screenshot.h"

#include "engine/log/log.h"
#include "engine/render/gl.h"

#include <SDL2/SDL.h>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace bp {

bool writeScreenshot(const std::filesystem::path& file) {
    SDL_Window* win = SDL_GL_GetCurrentWindow();
    if (!win) {
        log::line("Screenshot not written: no window");
        return false;
    }
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(win, &w, &h);
    if (w <= 0 || h <= 0) {
        log::line("Screenshot not written: the window has no size");
        return false;
    }
    std::vector<unsigned char> px(size_t(w) * size_t(h) * 3), flipped(px.size());
    // Rows are packed without padding; at the default alignment of 4, a 3-pixel row would take 12
    // bytes instead of 9 and overrun px.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    const size_t row = size_t(w) * 3;
    // GL delivers the bottom row first and PNG wants the top one: at height 720, output row 0
    // comes from row 719.
    for (int y = 0; y < h; ++y) std::copy_n(&px[size_t(h - 1 - y) * row], row, &flipped[size_t(y) * row]);
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!stbi_write_png(file.string().c_str(), w, h, 3, flipped.data(), int(row))) {
        log::line("Screenshot not written: cannot write " + file.string());
        return false;
    }
    log::line("Screenshot written: " + file.string());
    return true;
}

}  // namespace bp
