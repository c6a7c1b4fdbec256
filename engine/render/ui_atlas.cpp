#include "engine/render/ui_atlas.h"

#include "engine/gfx/flags.h"
#include "engine/render/font_raster.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/vec3.hpp>
#include <string>

namespace bp {

namespace {

// Signed distance to a rounded rectangle centred in a w x h picture (negative inside).
float roundedRectDistance(float px, float py, float w, float h, float r) {
    float qx = std::abs(px - w / 2) - (w / 2 - r), qy = std::abs(py - h / 2) - (h / 2 - r);
    float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

float coverage(float d) { return std::clamp(0.5f - d, 0.f, 1.f); }

// A rounded box with a vertical gradient and an outline, the look of buttons and panels.
Image roundedBox(int w, int h, float radius, glm::vec4 top, glm::vec4 bottom, glm::vec4 outline, float line) {
    Image img(w, h);
    img.alpha = AlphaMode::Blend;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float d = roundedRectDistance(x + 0.5f, y + 0.5f, float(w), float(h), radius);
            float a = coverage(d);
            if (a <= 0) continue;
            glm::vec4 c = glm::mix(top, bottom, (y + 0.5f) / h);
            if (line > 0) c = glm::mix(c, outline, std::clamp(d + line + 0.5f, 0.f, 1.f));
            c.a *= a;
            img.set(x, y, c);
        }
    return img;
}

Image disc(int n, glm::vec4 inner, glm::vec4 outer, glm::vec4 ring, float ringWidth) {
    Image img(n, n);
    img.alpha = AlphaMode::Blend;
    float r = n / 2.f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = x + 0.5f - r, dy = y + 0.5f - r, d = std::sqrt(dx * dx + dy * dy);
            float a = coverage(d - (r - 1));
            if (a <= 0) continue;
            glm::vec4 c = glm::mix(inner, outer, std::clamp(dy / r * 0.5f + 0.5f, 0.f, 1.f));
            if (ringWidth > 0 && d > r - 1 - ringWidth) c = ring;
            c.a *= a;
            img.set(x, y, c);
        }
    return img;
}

// White bold text with a dark outline, stamped centred onto img.
void stampText(Image& img, const std::string& text, int pixels, glm::vec4 fill, glm::vec4 outline, int cy) {
    FontRaster& fr = FontRaster::instance();
    Image t = fr.render(text, pixels, true);
    if (t.empty()) return;
    int ox = (img.width - t.width) / 2, oy = cy - t.height / 2;
    const int o = std::max(2, pixels / 14);
    for (int dy = -o; dy <= o; ++dy)
        for (int dx = -o; dx <= o; ++dx) {
            if (dx * dx + dy * dy > o * o) continue;
            for (int y = 0; y < t.height; ++y)
                for (int x = 0; x < t.width; ++x) {
                    float a = t.at(x, y)[3] / 255.f;
                    if (a > 0) img.blend(ox + x + dx, oy + y + dy, glm::vec4(glm::vec3(outline), outline.a * a));
                }
        }
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) {
            float a = t.at(x, y)[3] / 255.f;
            if (a > 0) img.blend(ox + x, oy + y, glm::vec4(glm::vec3(fill), fill.a * a));
        }
}

Image banner(const std::string& text, glm::vec4 colour, int w, int h) {
    glm::vec4 light = glm::mix(colour, glm::vec4(1.f), 0.35f), dark = glm::mix(colour, glm::vec4(0, 0, 0, 1), 0.35f);
    light.a = dark.a = 1.f;
    Image img = roundedBox(w, h, h * 0.3f, light, dark, rgb(0xffffff), 6.f);
    stampText(img, text, int(h * 0.55f), rgb(0xffffff), rgb(0x101018, 0.9f), h / 2);
    return img;
}

Image coinFrame(int k) {
    // Frame k of a half turn: gold8 faces the viewer, gold4 is nearly edge-on.
    const int n = 96;
    float angle = float(8 - k) * 3.14159265f / 8.f;
    float squash = std::max(0.12f, std::abs(std::cos(angle)));
    Image img(n, n);
    img.alpha = AlphaMode::Blend;
    float r = n / 2.f - 2;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = (x + 0.5f - n / 2.f) / squash, dy = y + 0.5f - n / 2.f;
            float d = std::sqrt(dx * dx + dy * dy);
            float a = coverage((d - r) * squash);
            if (a <= 0) continue;
            glm::vec4 c = glm::mix(rgb(0xffe066), rgb(0xd49a1a), std::clamp((dy / r + 1) / 2, 0.f, 1.f));
            if (d > r - 8) c = rgb(0xb57a10);                                 // rim
            else if (squash > 0.5f && std::abs(d - r * 0.55f) < 3.f) c = rgb(0xc58a18);  // inner ring
            c.a = a;
            img.set(x, y, c);
        }
    return img;
}

Image glyphIcon(int n, const char* kind) {
    Image img(n, n);
    img.alpha = AlphaMode::Blend;
    std::string k = kind;
    auto inside = [&](float u, float v) -> bool {  // u, v in [-1, 1], v down
        if (k == "pause") return std::abs(v) < 0.6f && (std::abs(u + 0.3f) < 0.14f || std::abs(u - 0.3f) < 0.14f);
        if (k == "play") return u > -0.45f && u < 0.55f && std::abs(v) < (0.55f - u) * 0.6f + 0.0f;
        if (k == "close") return std::abs(u - v) < 0.2f * 1.41f && std::abs(u) < 0.6f ? true
                                 : std::abs(u + v) < 0.2f * 1.41f && std::abs(u) < 0.6f;
        if (k == "arrowLeft") return (u > -0.6f && u < 0.1f && std::abs(v) < (u + 0.6f) * 0.9f) ||
                                     (u >= 0.1f && u < 0.6f && std::abs(v) < 0.18f);
        if (k == "arrowRight") return (u < 0.6f && u > -0.1f && std::abs(v) < (0.6f - u) * 0.9f) ||
                                      (u <= -0.1f && u > -0.6f && std::abs(v) < 0.18f);
        if (k == "camera") return (std::abs(u + 0.1f) < 0.45f && std::abs(v) < 0.32f) ||
                                  (u > 0.35f && u < 0.7f && std::abs(v) < (u - 0.35f) * 0.9f + 0.1f);
        if (k == "star") {
            float a = std::atan2(v, u), r = std::sqrt(u * u + v * v);
            float lobe = 0.42f + 0.33f * std::cos(5.f * (a + 3.14159265f / 2.f));
            return r < lobe;
        }
        if (k == "cup") return (v > -0.7f && v < 0.1f && std::abs(u) < 0.55f - (v + 0.7f) * 0.25f) ||
                               (v >= 0.1f && v < 0.45f && std::abs(u) < 0.1f) ||
                               (v >= 0.45f && v < 0.65f && std::abs(u) < 0.4f);
        return false;
    };
    const int ss = 3;  // supersampled edges
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            int hits = 0;
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    float u = ((x + (sx + 0.5f) / ss) / n) * 2 - 1, v = ((y + (sy + 0.5f) / ss) / n) * 2 - 1;
                    hits += inside(u, v);
                }
            if (hits) img.set(x, y, glm::vec4(1, 1, 1, float(hits) / (ss * ss)));
        }
    return img;
}

Image checkMark(int n, glm::vec4 c) {
    Image img(n, n);
    img.alpha = AlphaMode::Blend;
    auto seg = [](float px, float py, float ax, float ay, float bx, float by) {
        float abx = bx - ax, aby = by - ay;
        float t = std::clamp(((px - ax) * abx + (py - ay) * aby) / (abx * abx + aby * aby), 0.f, 1.f);
        float dx = px - (ax + t * abx), dy = py - (ay + t * aby);
        return std::sqrt(dx * dx + dy * dy);
    };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float u = (x + 0.5f) / n, v = (y + 0.5f) / n;
            float d = std::min(seg(u, v, 0.2f, 0.52f, 0.42f, 0.74f), seg(u, v, 0.42f, 0.74f, 0.8f, 0.28f));
            float a = std::clamp((0.085f - d) * n, 0.f, 1.f);
            if (a > 0) img.set(x, y, glm::vec4(glm::vec3(c), a));
        }
    return img;
}

void build(Atlas& a) {
    a.add("white", Image(8, 8, glm::vec4(1.f)));
    a.add("circle", disc(128, glm::vec4(1.f), glm::vec4(1.f), glm::vec4(1.f), 0));
    for (int k = 1; k <= 8; ++k) a.add("gold" + std::to_string(k), coinFrame(k));
    a.add("coin", coinFrame(8));
    a.add("blueGoal", banner("GOAL!", rgb(0x1f5fd1), 512, 160));
    a.add("redGoal", banner("GOAL!", rgb(0xd12a2a), 512, 160));
    a.add("blueAut", banner("OUT!", rgb(0x1f5fd1), 512, 160));
    a.add("redAut", banner("OUT!", rgb(0xd12a2a), 512, 160));
    a.add("blueWins", banner("BLUE WINS!", rgb(0x1f5fd1), 720, 170));
    a.add("redWins", banner("RED WINS!", rgb(0xd12a2a), 720, 170));
    a.add("panel", roundedBox(96, 96, 22, rgb(0x1d2b4f, 0.92f), rgb(0x111a33, 0.92f), rgb(0xe8ecf5, 0.9f), 3), 30);
    a.add("panelLight", roundedBox(96, 96, 22, glm::vec4(1.f), glm::vec4(1.f), glm::vec4(1.f), 0), 30);
    a.add("textField", roundedBox(96, 64, 14, rgb(0xffffff), rgb(0xe6e9ef), rgb(0x3b4a6b), 3), 22);
    a.add("button", roundedBox(128, 72, 20, rgb(0xffb340), rgb(0xe0761b), rgb(0xffffff), 4), 28);
    a.add("buttonPressed", roundedBox(128, 72, 20, rgb(0xc7701a), rgb(0xa9550f), rgb(0xe0e0e0), 4), 28);
    a.add("kickButton", disc(192, rgb(0xffffff, 0.55f), rgb(0xd8dde8, 0.45f), rgb(0xffffff, 0.95f), 7));
    a.add("kickButtonPressed", disc(192, rgb(0xffffff, 0.85f), rgb(0xb8c0d0, 0.8f), rgb(0xffe066), 9));
    a.add("roundButton", disc(128, rgb(0x3d6fe0), rgb(0x1f3f99), rgb(0xffffff), 5));
    a.add("toggleBack", roundedBox(96, 96, 20, rgb(0x2f3e63), rgb(0x1b2641), rgb(0xffffff), 4), 26);
    a.add("toggleOn", checkMark(96, rgb(0x54d26b)));
    Image off = glyphIcon(96, "close");
    for (int y = 0; y < off.height; ++y)
        for (int x = 0; x < off.width; ++x) {
            glm::vec4 c = off.get(x, y);
            off.set(x, y, glm::vec4(rgb(0xe5484d).r, rgb(0xe5484d).g, rgb(0xe5484d).b, c.a));
        }
    a.add("toggleOff", off);
    for (const char* icon : {"pause", "play", "close", "arrowLeft", "arrowRight", "camera", "star", "cup"})
        a.add(icon, glyphIcon(96, icon));
    a.setMaker([](std::string_view name, Image& out, int& border) {
        border = 0;
        return makeFlag(name, out);
    });
}

}  // namespace

Atlas& uiAtlas() {
    static Atlas* atlas = [] {
        auto* a = new Atlas();  // lives as long as the program: sprites may be drawn until exit
        build(*a);
        return a;
    }();
    return *atlas;
}

Atlas* findAtlas(std::string_view name) {
    if (name.empty() || name == "ui") return &uiAtlas();
    return nullptr;
}

}  // namespace bp
