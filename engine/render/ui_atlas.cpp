#include "engine/render/ui_atlas.h"

#include "engine/gfx/background_jobs.h"
#include "engine/gfx/flags.h"
#include "engine/gfx/texture_library.h"
#include "engine/render/font_raster.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <functional>
#include <memory>
#include <vector>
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

// White bold text (already rasterised, `t`) with a dark outline, stamped centred onto img. The
// outline is the text grown by a disc: every pixel takes the outline colour with the coverage
// the stamps of the text at each offset of the disc would build up one over another.
void stampText(Image& img, const Image& t, int pixels, glm::vec4 fill, glm::vec4 outline, int cy) {
    if (t.empty()) return;
    const int ox = (img.width - t.width) / 2, oy = cy - t.height / 2;
    const int o = std::max(2, pixels / 14);
    std::vector<std::pair<int, int>> disc;
    for (int dy = -o; dy <= o; ++dy)
        for (int dx = -o; dx <= o; ++dx)
            if (dx * dx + dy * dy <= o * o) disc.push_back({dx, dy});
    // What shows through after every stamp: the product of (1 - alpha) over the disc.
    const int gw = t.width + 2 * o, gh = t.height + 2 * o;
    std::vector<float> clear(size_t(gw) * gh, 1.f);
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) {
            const float a = t.at(x, y)[3] / 255.f * outline.a;
            if (a <= 0) continue;
            for (auto [dx, dy] : disc) clear[size_t(y + o + dy) * gw + size_t(x + o + dx)] *= 1.f - a;
        }
    for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x) {
            const float a = 1.f - clear[size_t(y) * gw + size_t(x)];
            if (a > 0) img.blend(ox + x - o, oy + y - o, glm::vec4(glm::vec3(outline), a));
        }
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) {
            float a = t.at(x, y)[3] / 255.f;
            if (a > 0) img.blend(ox + x, oy + y, glm::vec4(glm::vec3(fill), fill.a * a));
        }
}

// The banners' text, rasterised where the font may be used (the font library is not shared
// between threads).
Image bannerText(const std::string& text, int h) { return FontRaster::instance().render(text, int(h * 0.55f), true); }

Image banner(const Image& text, glm::vec4 colour, int w, int h) {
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

// A picture made of a shape given as an inside test on (u, v) pixel coordinates (v down), edges
// supersampled; `paint` gives the colour of an inside point.
template <class Inside, class Paint>
Image shapeImage(int w, int h, Inside inside, Paint paint) {
    Image img(w, h);
    img.alpha = AlphaMode::Blend;
    const int ss = 3;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int hits = 0;
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) hits += inside(x + (sx + 0.5f) / ss, y + (sy + 0.5f) / ss);
            if (!hits) continue;
            glm::vec4 c = paint(x + 0.5f, y + 0.5f);
            c.a *= float(hits) / (ss * ss);
            img.set(x, y, c);
        }
    return img;
}

bool inRoundRect(float u, float v, float cx, float cy, float hw, float hh, float r) {
    return roundedRectDistance(u - cx + hw, v - cy + hh, 2 * hw, 2 * hh, std::min({r, hw, hh})) <= 0;
}

glm::vec4 darker(glm::vec4 c, float k) { return glm::vec4(glm::vec3(c) * k, c.a); }

// The preview figure's hair, on a 128 x 160 picture whose head is the square x 14..114,
// y 44..144: the cap over the top of the head, and behind the head the outline, which is the
// cap grown a little plus, for long hair, the locks beside the face.
bool hairInside(int style, float u, float v, float grow) {
    const float g = grow;
    switch (style) {
        case 1: {  // spiky
            if (inRoundRect(u, v, 64, 60, 54 + g, 16 + g, 12)) return true;
            for (int k = 0; k < 5; ++k) {
                const float cx = 20 + 22 * k, apex = 14 - g, base = 62;
                if (v >= apex && v <= base && std::abs(u - cx) <= (v - apex) / (base - apex) * (13 + g)) return true;
            }
            return false;
        }
        case 3: return inRoundRect(u, v, 64, 42, 15 + g, 36 + g, 14);  // mohawk
        default: return inRoundRect(u, v, 64, 50, 56 + g, 24 + g, 24);  // short and long share the cap
    }
}

Image hairFrame(int i, bool outline) {
    const OutfitLook look = outfitLook(OutfitItem::Hair, i);
    if (outline)
        return shapeImage(
            128, 160,
            [&](float u, float v) {
                return hairInside(look.style, u, v, 5) || (look.style == 2 && inRoundRect(u, v, 64, 96, 62, 58, 22));
            },
            [&](float, float) { return darker(look.accent, 0.8f); });
    return shapeImage(
        128, 160, [&](float u, float v) { return hairInside(look.style, u, v, 0); },
        [&](float u, float v) {
            const bool strand = look.style == 1 ? int(u + v / 2) % 16 < 3 : int(u * 3 + v) % 13 < 2;
            return strand ? glm::mix(look.main, look.accent, 0.6f) : look.main;
        });
}

// A T-shirt seen from the front on a 160 x 128 picture: shoulders and sleeves across the top,
// the body below, a round neck; the outline is the same shirt grown by a few pixels.
bool shirtInside(float u, float v, float g) {
    const bool body = inRoundRect(u, v, 80, 68, 46 + g, 58 + g, 10);
    const bool sleeves = inRoundRect(u, v, 80, 32, 74 + g, 22 + g, 12);
    const float nx = u - 80, ny = v - 4;
    const bool neck = nx * nx + ny * ny < (18 - g) * (18 - g);
    return (body || sleeves) && !neck;
}

Image shirtFrame(int i, bool outline) {
    const OutfitLook look = outfitLook(OutfitItem::Shirt, i);
    if (outline)
        return shapeImage(
            160, 128, [&](float u, float v) { return shirtInside(u, v, 5); },
            [&](float, float) { return darker(look.accent, 0.75f); });
    return shapeImage(
        160, 128, [&](float u, float v) { return shirtInside(u, v, 0); },
        [&](float u, float v) {
            if (u < 20 || u > 140) return look.accent;  // cuffs
            if (look.style == 1 && int(v / 14) % 2 == 1) return look.accent;
            return look.main;
        });
}

// A boot from the side, toe to the right, on a 96 x 56 picture.
Image shoeFrame(int i) {
    const OutfitLook look = outfitLook(OutfitItem::Shoes, i);
    auto upper = [](float u, float v) {
        return inRoundRect(u, v, 36, 26, 32, 18, 8) || inRoundRect(u, v, 66, 35, 27, 10, 10);
    };
    return shapeImage(
        96, 56, [&](float u, float v) { return upper(u, v) || inRoundRect(u, v, 48, 47, 46, 7, 5); },
        [&](float u, float v) {
            if (v >= 41) return look.accent;  // sole
            if (!upper(u - 3, v) || !upper(u + 3, v) || !upper(u, v - 3)) return darker(look.main, 0.55f);
            if (look.style == 1 && std::abs(u - v * 1.2f - 8) < 6) return look.accent;
            if (v < 22 && u > 40 && u < 64 && int(u) % 8 < 3) return glm::mix(look.main, glm::vec4(1.f), 0.7f);
            return look.main;
        });
}

Image padlock(int n) {
    const float k = n / 96.f;
    return shapeImage(
        n, n,
        [&](float u, float v) {
            u /= k;
            v /= k;
            const float dx = u - 48, dy = v - 40;
            const float d = std::sqrt(dx * dx + dy * dy);
            const bool shackle = v < 44 && d < 26 && d > 15;
            return shackle || inRoundRect(u, v, 48, 62, 30, 24, 7);
        },
        [&](float u, float v) {
            u /= k;
            v /= k;
            const float kx = u - 48, ky = v - 58;
            if (kx * kx + ky * ky < 36 || (std::abs(u - 48) < 3 && v > 58 && v < 74)) return rgb(0x3b2f12);
            return v < 44 ? rgb(0xc8ccd4) : rgb(0xf5c542);
        });
}

// A frame of the atlas: its name, its nine-slice border, and how to draw it.
struct FrameJob {
    std::string name;
    int border = 0;
    std::function<Image()> make;
    Image image;
};

// Every built-in frame in the order they are packed. Text is rasterised here, on the caller's
// thread; the drawing itself may run anywhere.
std::vector<FrameJob> frameJobs() {
    std::vector<FrameJob> jobs;
    auto add = [&](std::string name, std::function<Image()> make, int border = 0) {
        jobs.push_back({std::move(name), border, std::move(make), {}});
    };
    add("white", [] { return Image(8, 8, glm::vec4(1.f)); });
    add("circle", [] { return disc(128, glm::vec4(1.f), glm::vec4(1.f), glm::vec4(1.f), 0); });
    for (int k = 1; k <= 8; ++k) add("gold" + std::to_string(k), [k] { return coinFrame(k); });
    add("coin", [] { return coinFrame(8); });
    auto goal = std::make_shared<Image>(bannerText("GOAL!", 160)), out = std::make_shared<Image>(bannerText("OUT!", 160));
    auto blueWins = std::make_shared<Image>(bannerText("BLUE WINS!", 170));
    auto redWins = std::make_shared<Image>(bannerText("RED WINS!", 170));
    add("blueGoal", [goal] { return banner(*goal, rgb(0x1f5fd1), 512, 160); });
    add("redGoal", [goal] { return banner(*goal, rgb(0xd12a2a), 512, 160); });
    add("blueAut", [out] { return banner(*out, rgb(0x1f5fd1), 512, 160); });
    add("redAut", [out] { return banner(*out, rgb(0xd12a2a), 512, 160); });
    add("blueWins", [blueWins] { return banner(*blueWins, rgb(0x1f5fd1), 720, 170); });
    add("redWins", [redWins] { return banner(*redWins, rgb(0xd12a2a), 720, 170); });
    add("panel", [] { return roundedBox(96, 96, 22, rgb(0x1d2b4f, 0.92f), rgb(0x111a33, 0.92f), rgb(0xe8ecf5, 0.9f), 3); }, 30);
    add("panelLight", [] { return roundedBox(96, 96, 22, glm::vec4(1.f), glm::vec4(1.f), glm::vec4(1.f), 0); }, 30);
    add("textField", [] { return roundedBox(96, 64, 14, rgb(0xffffff), rgb(0xe6e9ef), rgb(0x3b4a6b), 3); }, 22);
    add("button", [] { return roundedBox(128, 72, 20, rgb(0xffb340), rgb(0xe0761b), rgb(0xffffff), 4); }, 28);
    add("buttonPressed", [] { return roundedBox(128, 72, 20, rgb(0xc7701a), rgb(0xa9550f), rgb(0xe0e0e0), 4); }, 28);
    add("kickButton", [] { return disc(192, rgb(0xffffff, 0.55f), rgb(0xd8dde8, 0.45f), rgb(0xffffff, 0.95f), 7); });
    add("kickButtonPressed", [] { return disc(192, rgb(0xffffff, 0.85f), rgb(0xb8c0d0, 0.8f), rgb(0xffe066), 9); });
    add("roundButton", [] { return disc(128, rgb(0x3d6fe0), rgb(0x1f3f99), rgb(0xffffff), 5); });
    // The keyboard and controller focus: outlines only, tinted when drawn.
    const glm::vec4 clear(1.f, 1.f, 1.f, 0.f);
    add("focusRing", [clear] { return roundedBox(96, 96, 26, clear, clear, glm::vec4(1.f), 7); }, 32);
    add("focusCircle", [clear] { return disc(128, clear, clear, glm::vec4(1.f), 7); });
    add("toggleBack", [] { return roundedBox(96, 96, 20, rgb(0x2f3e63), rgb(0x1b2641), rgb(0xffffff), 4); }, 26);
    add("toggleOn", [] { return checkMark(96, rgb(0x54d26b)); });
    add("toggleOff", [] {
        Image off = glyphIcon(96, "close");
        for (int y = 0; y < off.height; ++y)
            for (int x = 0; x < off.width; ++x) {
                glm::vec4 c = off.get(x, y);
                off.set(x, y, glm::vec4(rgb(0xe5484d).r, rgb(0xe5484d).g, rgb(0xe5484d).b, c.a));
            }
        return off;
    });
    for (const char* icon : {"pause", "play", "close", "arrowLeft", "arrowRight", "camera", "star", "cup"})
        add(icon, [icon] { return glyphIcon(96, icon); });
    add("padlock", [] { return padlock(96); });
    for (int i = 0; i < kHairCount; ++i) {
        add(outfitName(OutfitItem::Hair, i), [i] { return hairFrame(i, false); });
        add(outfitName(OutfitItem::HairOutline, i), [i] { return hairFrame(i, true); });
    }
    for (int i = 0; i < kShirtCount; ++i) {
        add(outfitName(OutfitItem::Shirt, i), [i] { return shirtFrame(i, false); });
        add(outfitName(OutfitItem::ShirtOutline, i), [i] { return shirtFrame(i, true); });
    }
    for (int i = 0; i < kShoeCount; ++i) add(outfitName(OutfitItem::Shoes, i), [i] { return shoeFrame(i); });
    return jobs;
}

// The frames drawn (in the background, or here and now) and packed in their fixed order.
Atlas* pack(std::vector<FrameJob>& jobs) {
    auto* a = new Atlas();  // lives as long as the program: sprites may be drawn until exit
    for (FrameJob& j : jobs) a->add(j.name, j.image, j.border);
    a->setMaker([](std::string_view name, Image& out, int& border) {
        border = 0;
        return makeFlag(name, out);
    });
    return a;
}

struct AtlasInTheMaking {
    std::vector<FrameJob> jobs;
    std::atomic<size_t> drawn{0};
    Atlas* packed = nullptr;
    std::shared_ptr<JobBatch> batch;
};
AtlasInTheMaking* g_making = nullptr;
bool g_atlasBuilt = false;

}  // namespace

void prepareUiAtlasInBackground() {
    if (g_making || g_atlasBuilt) return;
    g_making = new AtlasInTheMaking;
    g_making->jobs = frameJobs();
    std::vector<std::function<void()>> work;
    AtlasInTheMaking* m = g_making;
    for (FrameJob& j : m->jobs)
        work.push_back([&j, m] {
            j.image = j.make();
            m->drawn.fetch_add(1, std::memory_order_release);
        });
    // The packing last, once every frame is drawn (the others may still be finishing theirs).
    work.push_back([m] {
        while (m->drawn.load(std::memory_order_acquire) < m->jobs.size()) std::this_thread::yield();
        m->packed = pack(m->jobs);
    });
    g_making->batch = std::make_shared<JobBatch>(std::move(work), backgroundThreads());
    countBatch(g_making->batch);
}

bool uiAtlasReady() { return g_atlasBuilt || (g_making && g_making->batch && g_making->batch->done()); }

Atlas& uiAtlas() {
    static Atlas* atlas = [] {
        g_atlasBuilt = true;
        if (g_making) {
            // Started in the background: finish it (lending a hand) and pack what it drew.
            g_making->batch->wait();
            Atlas* a = g_making->packed;
            g_making->batch.reset();
            delete g_making;
            g_making = nullptr;
            return a;
        }
        std::vector<FrameJob> jobs = frameJobs();
        for (FrameJob& j : jobs) j.image = j.make();
        return pack(jobs);
    }();
    return *atlas;
}

Atlas* findAtlas(std::string_view name) {
    if (name.empty() || name == "ui") return &uiAtlas();
    return nullptr;
}

}  // namespace bp
