/*
 * Opens DejaVu Sans through SDL_ttf at the sizes asked for, and turns single lines of text into
 * white RGBA images or measurements. Drawing and measuring go through font(), which first asks
 * available(), so the library starts on first use. Opened fonts are shared in a map keyed by size
 * and weight.
 */
#include "engine/render/font_raster.h"

#include "engine/log/log.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <algorithm>
#include <filesystem>

namespace bp {

const char* FontRaster::regularPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }
const char* FontRaster::boldPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"; }

FontRaster& FontRaster::instance() {
    static FontRaster f;
    return f;
}

FontRaster::~FontRaster() {
    // Fonts are closed only while SDL_ttf is still up; at process exit it may already be gone.
    if (TTF_WasInit())
        for (auto& [k, f] : fonts_) TTF_CloseFont(f);
}

bool FontRaster::available() {
    if (state_ != 0) return state_ > 0;
    // Marked as failed before trying, so the early returns leave it that way and later calls
    // neither retry nor log again.
    state_ = -1;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        log::line(std::string("Text cannot be drawn: ") + TTF_GetError());
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::exists(regularPath(), ec) || !std::filesystem::exists(boldPath(), ec)) {
        log::line(std::string("Text cannot be drawn: the DejaVu Sans fonts are missing (") + regularPath() +
                  "); install fonts-dejavu-core");
        return false;
    }
    state_ = 1;
    return true;
}

TTF_Font* FontRaster::font(int pixels, bool bold) {
    if (!available()) return nullptr;
    pixels = std::clamp(pixels, 2, 512);
    // The key uses the clamped size, so requests for 600 and 512 pixels share one font.
    auto key = std::make_pair(pixels, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    if (fonts_.size() > 48) {  // window resizes make new sizes; keep the set bounded
        // This closes fonts handed out earlier, so a pointer from font() must not be kept across
        // another call to it.
        for (auto& [k, f] : fonts_) TTF_CloseFont(f);
        fonts_.clear();
    }
    TTF_Font* f = TTF_OpenFont(bold ? boldPath() : regularPath(), pixels);
    if (!f) {
        log::line(std::string("Font cannot be opened: ") + TTF_GetError());
        return nullptr;
    }
    fonts_[key] = f;
    return f;
}

Image FontRaster::render(std::string_view text, int pixels, bool bold) {
    TTF_Font* f = font(pixels, bold);
    if (!f || text.empty()) return {};
    // SDL_ttf reads up to a terminating zero, which a string_view does not promise.
    std::string s(text);
    SDL_Surface* surf = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surf) return {};
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surf);
    if (!conv) return {};
    Image img(conv->w, conv->h);
    SDL_LockSurface(conv);
    // Rows are copied one by one because the surface's pitch may be larger than its width times 4
    // bytes.
    for (int y = 0; y < conv->h; ++y)
        std::copy_n(static_cast<const uint8_t*>(conv->pixels) + size_t(y) * conv->pitch, size_t(conv->w) * 4,
                    img.at(0, y));
    SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
    img.alpha = AlphaMode::Blend;
    return img;
}

int FontRaster::width(std::string_view text, int pixels, bool bold) {
    TTF_Font* f = font(pixels, bold);
    if (!f || text.empty()) return 0;
    int w = 0, h = 0;
    std::string s(text);
    TTF_SizeUTF8(f, s.c_str(), &w, &h);
    return w;
}

int FontRaster::lineSkip(int pixels, bool bold) {
    TTF_Font* f = font(pixels, bold);
    // Without a font the pixel size stands in, so line layout still gets a usable height.
    return f ? TTF_FontLineSkip(f) : pixels;
}

int FontRaster::ascent(int pixels, bool bold) {
    TTF_Font* f = font(pixels, bold);
    return f ? TTF_FontAscent(f) : pixels;
}

}  // namespace bp
