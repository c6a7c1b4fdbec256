/*
 * Stores pictures as rows of four bytes a pixel and converts to and from float colours in the
 * range 0 to 1. Single-pixel writes ignore coordinates outside the picture, and the rectangle
 * operations clip; reading through get() checks nothing, so its caller must stay in range.
 */
#include "engine/gfx/image.h"

#include <algorithm>
#include <cmath>

namespace bp {

namespace {
// Clamps before rounding, so 1.2 becomes 255 instead of wrapping; 0.5 becomes 128.
uint8_t toByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
}  // namespace

// A negative size yields an empty buffer, though width and height keep the value given.
Image::Image(int w, int h, const glm::vec4& fill) : width(w), height(h), rgba(size_t(std::max(0, w)) * std::max(0, h) * 4) {
    // One colour everywhere: its bytes worked out once (an atlas page is four million pixels).
    const uint8_t px[4] = {toByte(fill.r), toByte(fill.g), toByte(fill.b), toByte(fill.a)};
    if (px[0] == 0 && px[1] == 0 && px[2] == 0 && px[3] == 0) return;  // the vector starts at zero
    for (size_t i = 0; i < rgba.size(); i += 4) std::copy_n(px, 4, &rgba[i]);
}

glm::vec4 Image::get(int x, int y) const {
    const uint8_t* p = at(x, y);
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

void Image::set(int x, int y, const glm::vec4& c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = at(x, y);
    p[0] = toByte(c.r);
    p[1] = toByte(c.g);
    p[2] = toByte(c.b);
    p[3] = toByte(c.a);
}

void Image::blend(int x, int y, const glm::vec4& c) {
    if (x < 0 || y < 0 || x >= width || y >= height || c.a <= 0.f) return;
    glm::vec4 d = get(x, y);
    float a = c.a + d.a * (1.f - c.a);
    glm::vec4 out(0.f);
    if (a > 0.f) {
        // Colours are not premultiplied, hence the division by the new alpha. Half-transparent
        // over half-transparent gives alpha 0.75, with the new colour weighing 2/3 and the old one
        // 1/3.
        for (int i = 0; i < 3; ++i) out[i] = (c[i] * c.a + d[i] * d.a * (1.f - c.a)) / a;
    }
    out.a = a;
    set(x, y, out);
}

void Image::fillRect(int x0, int y0, int x1, int y1, const glm::vec4& c) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width);
    y1 = std::min(y1, height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) set(x, y, c);
}

void Image::blit(const Image& src, int x, int y) {
    for (int sy = 0; sy < src.height; ++sy) {
        int dy = y + sy;
        if (dy < 0 || dy >= height) continue;
        for (int sx = 0; sx < src.width; ++sx) {
            int dx = x + sx;
            if (dx < 0 || dx >= width) continue;
            // Replaces all four bytes, alpha included; nothing is blended.
            std::copy_n(src.at(sx, sy), 4, at(dx, dy));
        }
    }
}

glm::vec4 rgb(uint32_t hex, float a) {
    return {((hex >> 16) & 0xff) / 255.f, ((hex >> 8) & 0xff) / 255.f, (hex & 0xff) / 255.f, a};
}

}  // namespace bp
