// Text to pixels with SDL2_ttf and DejaVu Sans: white glyphs with alpha, so any colour can tint
// them. Works without a display (it only needs the font files).
#pragma once
#include "engine/gfx/image.h"

#include <map>
#include <string>
#include <string_view>

typedef struct _TTF_Font TTF_Font;

namespace bp {

class FontRaster {
public:
    static FontRaster& instance();
    ~FontRaster();

    // False (logged once) when SDL_ttf or the font files are missing; text then draws nothing.
    bool available();
    // One line of UTF-8 text at `pixels` height; an empty image for empty text.
    Image render(std::string_view text, int pixels, bool bold);
    int width(std::string_view text, int pixels, bool bold);
    int lineSkip(int pixels, bool bold);
    int ascent(int pixels, bool bold);

    static const char* regularPath();
    static const char* boldPath();

private:
    FontRaster() = default;
    TTF_Font* font(int pixels, bool bold);
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    int state_ = 0;  // 0 untried, 1 ready, -1 unavailable
};

}  // namespace bp
