// The project's own world textures, drawn in code so nothing is borrowed: grass with the markings,
// the ball's panels, the goal net, crowd rows, the soft blob under players, the kits and the
// outfit pieces.
#include "engine/gfx/texture_library.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace bp {

namespace {

// A tiny deterministic hash so the noise never changes between runs or machines.
uint32_t hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
float noise01(int x, int y, uint32_t seed) {
    return float(hash32(uint32_t(x) * 73856093U ^ uint32_t(y) * 19349663U ^ seed) & 0xffff) / 65535.f;
}

float segmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    glm::vec2 ab = b - a;
    float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.f, 1.f);
    return glm::length(p - (a + t * ab));
}

}  // namespace

namespace {

// The pitch's markings in its picture's pixels, shared by the picture and its flat form so the
// two always show the same pitch.
struct PitchLayout {
    static constexpr int W = 512, H = 1024;
    static constexpr int kStripes = 14;
    static constexpr float kLineHalf = 2.2f;  // line half width in pixels
    static constexpr float kSpot = 4.f;       // spot radius before the line's width
    std::vector<std::pair<glm::vec2, glm::vec2>> segs;
    glm::vec2 centre{0.f};
    float circleR = 0;
    std::vector<glm::vec2> spots;

    PitchLayout() {
        // u runs across the pitch (x), v along it (z); v = 0 is blue's end.
        const float margin = 0.035f;
        const float x0 = W * margin, x1 = W * (1 - margin), y0 = H * margin, y1 = H * (1 - margin);
        const float fw = x1 - x0, fl = y1 - y0;
        auto rect = [&](float ax, float ay, float bx, float by) {
            segs.push_back({{ax, ay}, {bx, ay}});
            segs.push_back({{bx, ay}, {bx, by}});
            segs.push_back({{bx, by}, {ax, by}});
            segs.push_back({{ax, by}, {ax, ay}});
        };
        rect(x0, y0, x1, y1);
        segs.push_back({{x0, H * 0.5f}, {x1, H * 0.5f}});
        const float cx = W * 0.5f;
        const float boxW = fw * 0.56f, boxD = fl * 0.15f, smallW = fw * 0.28f, smallD = fl * 0.055f;
        rect(cx - boxW / 2, y0, cx + boxW / 2, y0 + boxD);
        rect(cx - boxW / 2, y1 - boxD, cx + boxW / 2, y1);
        rect(cx - smallW / 2, y0, cx + smallW / 2, y0 + smallD);
        rect(cx - smallW / 2, y1 - smallD, cx + smallW / 2, y1);
        circleR = fw * 0.16f;
        centre = {cx, H * 0.5f};
        spots = {centre, {cx, y0 + fl * 0.105f}, {cx, y1 - fl * 0.105f}};
    }
    static glm::vec4 stripe(int band) { return (band % 2) ? rgb(0x4c9a3b) : rgb(0x58a845); }
    static glm::vec4 lineOver(glm::vec4 grass) {
        glm::vec4 c = glm::mix(grass, rgb(0xf4f6ee), 0.92f);
        c.a = 1.f;
        return c;
    }
};

}  // namespace

Image makePitchTexture() {
    const PitchLayout L;
    const int W = L.W, H = L.H;
    Image img(W, H);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            glm::vec2 p(x + 0.5f, y + 0.5f);
            // Mowing stripes across the length, with a little per-pixel grain.
            int band = int(p.y / (H / float(L.kStripes)));
            glm::vec4 grass = L.stripe(band);
            float n = noise01(x, y, 17) * 0.08f - 0.04f;
            grass += glm::vec4(n, n * 1.3f, n * 0.6f, 0.f);
            float d = 1e9f;
            for (auto& s : L.segs) d = std::min(d, segmentDistance(p, s.first, s.second));
            d = std::min(d, std::abs(glm::length(p - L.centre) - L.circleR));
            for (glm::vec2 s : L.spots) d = std::min(d, std::max(0.f, glm::length(p - s) - L.kSpot));
            float line = std::clamp(L.kLineHalf + 0.5f - d, 0.f, 1.f);
            glm::vec4 c = glm::mix(grass, rgb(0xf4f6ee), line * 0.92f);
            c.a = 1.f;
            img.set(x, y, c);
        }
    }
    return img;
}

FlatForm makePitchFlatForm() {
    const PitchLayout L;
    FlatForm f;
    f.width = L.W;
    f.height = L.H;
    f.base = glm::mix(L.stripe(0), L.stripe(1), 0.5f);
    // The stripes: each band one piece across the whole width (the grain is left out; at the size
    // a pitch is drawn it shows as nothing but the price of sampling it).
    const float band = L.H / float(L.kStripes);
    for (int b = 0; b < L.kStripes; ++b)
        f.pieces.push_back({{0.f, (b + 0.5f) * band}, {float(L.W), (b + 0.5f) * band}, band * 0.5f, L.stripe(b), false, 0});
    // Lines over the grass; the line colour is mixed with the stripes' mean, as the picture mixes it.
    const glm::vec4 line = L.lineOver(f.base);
    const float h = L.kLineHalf;
    for (auto& s : L.segs) f.pieces.push_back({s.first, s.second, h, line});
    const int arcs = 64;
    for (int i = 0; i < arcs; ++i) {
        const float a0 = 6.2831853f * i / arcs, a1 = 6.2831853f * (i + 1) / arcs;
        const glm::vec2 p0 = L.centre + L.circleR * glm::vec2(std::cos(a0), std::sin(a0));
        const glm::vec2 p1 = L.centre + L.circleR * glm::vec2(std::cos(a1), std::sin(a1));
        // Each chord reaches a little past its ends (square ends), which closes the ring.
        f.pieces.push_back({p0, p1, h, line});
    }
    // A spot: four bars at 45 degrees from each other make a regular octagon of the round spot's size.
    const float apothem = L.kSpot + h, half = apothem * 0.41421356f;
    for (glm::vec2 s : L.spots)
        for (int k = 0; k < 4; ++k) {
            const float a = 0.78539816f * k;
            const glm::vec2 d = apothem * glm::vec2(std::cos(a), std::sin(a));
            f.pieces.push_back({s - d, s + d, half, line, false});
        }
    return f;
}

Image makeBallTexture() {
    // Equirectangular: u is longitude, v = 0 the top pole. Twelve dark patches sit on the
    // vertices of an icosahedron, as on a stitched ball.
    const int W = 512, H = 256;
    Image img(W, H);
    const float t = (1.f + std::sqrt(5.f)) / 2.f;
    std::vector<glm::vec3> verts = {{-1, t, 0}, {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                    {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (auto& v : verts) v = glm::normalize(v);
    const float patch = std::cos(0.33f), seam = std::cos(0.345f);
    for (int y = 0; y < H; ++y) {
        float lat = (0.5f - (y + 0.5f) / H) * 3.14159265f;
        for (int x = 0; x < W; ++x) {
            float lon = (x + 0.5f) / W * 6.2831853f;
            glm::vec3 d(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
            float best = -1;
            for (auto& v : verts) best = std::max(best, glm::dot(d, v));
            glm::vec4 c = rgb(0xf7f7f2);
            if (best > patch) c = rgb(0x1b1b22);
            else if (best > seam) c = rgb(0x8a8a90);
            img.set(x, y, c);
        }
    }
    return img;
}

namespace {
constexpr int kNetSize = 128, kNetCells = 8, kNetString = 2;  // string width in pixels
}

FlatForm makeNetFlatForm() {
    // The same strings as the picture: a grid over nothing.
    FlatForm f;
    f.width = f.height = kNetSize;
    f.base = glm::vec4(1.f, 1.f, 1.f, 0.f);
    const int step = kNetSize / kNetCells;
    const float half = kNetString * 0.5f;
    for (int k = 0; k < kNetCells; ++k) {
        const float at = float(k * step) + half;
        f.pieces.push_back({{at, 0.f}, {at, float(kNetSize)}, half, rgb(0xf2f2f2), false});
        f.pieces.push_back({{0.f, at}, {float(kNetSize), at}, half, rgb(0xf2f2f2), false});
    }
    return f;
}

Image makeNetTexture() {
    const int N = kNetSize, cells = kNetCells;
    Image img(N, N, glm::vec4(1, 1, 1, 0));
    img.alpha = AlphaMode::Cutout;
    const int step = N / cells;
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x)
            if (x % step < kNetString || y % step < kNetString) img.set(x, y, rgb(0xf2f2f2));
    return img;
}

namespace {

// Rows of spectators above a strip of concrete; `bias` tilts the shirt colours to one side's.
Image makeCrowd(uint32_t seed, int bias) {
    const int W = 512, H = 512, rows = 6, rowH = 80;
    Image img(W, H, rgb(0x3a3d44));
    img.fillRect(0, rows * rowH, W, H, rgb(0x8d8f93));  // concrete used by the stand's sides
    const uint32_t shirts[] = {0x2a62d8, 0xd63131, 0xf0f0f0, 0xf5c542, 0x2fae5b, 0x222222, 0xe67e22, 0x8e44ad};
    const uint32_t skins[] = {0xf1c27d, 0xe0ac69, 0xc68642, 0x8d5524, 0xffdbac};
    for (int r = 0; r < rows; ++r) {
        int top = r * rowH;
        img.fillRect(0, top + rowH - 10, W, top + rowH, rgb(0x55585f));  // seat edge
        for (int s = 0; s < 16; ++s) {
            uint32_t h = hash32(seed * 977U + uint32_t(r) * 131U + uint32_t(s));
            if ((h & 7) == 0) continue;  // an empty seat here and there
            int cx = s * 32 + 16 + int(h >> 8) % 7 - 3;
            uint32_t shirt = shirts[(h >> 12) % 8];
            if (bias == 1 && (h >> 20) % 3 != 0) shirt = shirts[0];
            if (bias == 2 && (h >> 20) % 3 != 0) shirt = shirts[1];
            glm::vec4 body = rgb(shirt), skin = rgb(skins[(h >> 16) % 5]);
            img.fillRect(cx - 11, top + 38, cx + 11, top + rowH - 10, body);
            for (int y = -10; y <= 10; ++y)
                for (int x = -10; x <= 10; ++x)
                    if (x * x + y * y <= 90) img.set(cx + x, top + 26 + y, skin);
        }
    }
    return img;
}

}  // namespace

Image makeCrowdTexture(int side) { return makeCrowd(uint32_t(side + 2), side + 1); }

Image makeShadowTexture() {
    const int N = 128;
    Image img(N, N);
    img.alpha = AlphaMode::Blend;
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float dx = (x + 0.5f) / N * 2 - 1, dy = (y + 0.5f) / N * 2 - 1;
            float r = std::sqrt(dx * dx + dy * dy);
            float a = std::clamp((1.f - r) / 0.6f, 0.f, 1.f);
            img.set(x, y, glm::vec4(0, 0, 0, 0.6f * a * a * (3 - 2 * a)));
        }
    return img;
}

namespace {

enum KitPattern { Plain, Stripes, Hoops, Halves, Sash, Chevron, Quarters, CentreBand, Yoke };

struct KitLook {
    uint32_t primary, secondary;
    KitPattern pattern;
};

// Kits 1 to 39, each a colour pair and a pattern chosen by hand so no two look alike from the
// stands and none passes for either side's default kit (plain blue, plain red).
constexpr uint32_t kBlue = 0x1f5fd1, kRed = 0xd12a2a, kWhite = 0xf2f2f2, kBlack = 0x1b1b1b, kYellow = 0xf5c542,
                   kGreen = 0x2e9e4f, kOrange = 0xe67e22, kPurple = 0x7d3cbf, kSky = 0x5fc3e8, kMaroon = 0x8b1e3f,
                   kPink = 0xff77aa, kNavy = 0x0b2a66, kTeal = 0x12a39a, kLime = 0xa4d23a, kGrey = 0x8a8f98,
                   kGold = 0xc9a227;
constexpr KitLook kKits[39] = {
    {kYellow, kNavy, Plain},       {kGreen, kWhite, Stripes},    {kBlack, kWhite, Stripes},
    {kSky, kWhite, Plain},         {kWhite, kRed, Sash},         {kOrange, kBlack, Plain},
    {kPurple, kYellow, Hoops},     {kNavy, kSky, Halves},        {kMaroon, kSky, Yoke},
    {kWhite, kBlack, Quarters},    {kPink, kBlack, Plain},       {kGreen, kYellow, Hoops},
    {kRed, kWhite, Stripes},       {kBlue, kWhite, Hoops},       {kBlack, kYellow, Chevron},
    {kTeal, kWhite, Plain},        {kYellow, kGreen, Quarters},  {kWhite, kNavy, CentreBand},
    {kOrange, kNavy, Stripes},     {kLime, kBlack, Sash},        {kRed, kBlack, Halves},
    {kSky, kNavy, Hoops},          {kGrey, kRed, Plain},         {kPurple, kWhite, Stripes},
    {kNavy, kRed, Sash},           {kWhite, kGreen, Hoops},      {kMaroon, kGold, Chevron},
    {kBlack, kPink, Sash},         {kPink, kWhite, Stripes},     {kGold, kBlack, Yoke},
    {kBlue, kYellow, Chevron},     {kGreen, kBlack, Quarters},   {kOrange, kWhite, Hoops},
    {kTeal, kNavy, Halves},        {kWhite, kPurple, Chevron},   {kRed, kYellow, Yoke},
    {kNavy, kWhite, Stripes},      {kLime, kNavy, Hoops},        {kBlack, kOrange, CentreBand},
};

}  // namespace

Image makeKitTexture(int index) {
    // The whole picture goes on each face of the torso, so the patterns are few and broad: five
    // stripes or hoops, not fine pinstripes that blur into one colour at match distance.
    const int N = 256, collar = 20, hem = 16;
    KitLook look{kBlue, kWhite, Plain};  // the two default kits: plain, with white trim
    if (index < 0) look.primary = kRed;
    else if (index >= 1 && index <= 39) look = kKits[index - 1];
    const glm::vec4 a = rgb(look.primary), b = rgb(look.secondary);
    Image img(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            bool alt = false;
            const int body = std::clamp((y - collar) * 5 / (N - collar - hem), 0, 4);
            switch (look.pattern) {
                case Stripes: alt = (x * 5 / N) % 2 == 1; break;
                case Hoops: alt = body % 2 == 1; break;
                case Halves: alt = x >= N / 2; break;
                case Sash: alt = std::abs(x - y) < 40; break;
                case Chevron: alt = std::abs(y - 92 - std::abs(x - 128) * 2 / 3) < 24; break;
                case Quarters: alt = (x < N / 2) != (y < N / 2 + 8); break;
                case CentreBand: alt = std::abs(x - N / 2) < 44; break;
                case Yoke: alt = y < 96; break;
                case Plain: break;
            }
            glm::vec4 c = alt ? b : a;
            if (y < collar || y >= N - hem) c = b;  // collar and hem
            const float n = noise01(x, y, uint32_t(index + 99)) * 0.05f;
            img.set(x, y, glm::vec4(glm::vec3(c) * (0.97f + n), 1.f));
        }
    return img;
}

// ---- Outfits ------------------------------------------------------------------------------------

OutfitLook outfitLook(OutfitItem item, int index) {
    struct Entry {
        uint32_t main, accent;
        int style;
    };
    static constexpr Entry hairsLooks[kHairCount] = {
        {0x2a2522, 0x110e0c, 0}, {0x6b4423, 0x3a2411, 1}, {0xe8c55a, 0xa4822a, 2}, {0xd2691e, 0x86390c, 3},
        {0xc9ccd1, 0x80848c, 0}, {0x2f7be0, 0x16458e, 1}, {0xff6fb0, 0xb33d74, 2}, {0x39c25a, 0x1b7332, 3}};
    static constexpr Entry shirtLooks[kShirtCount] = {
        {0xf2f2f2, 0x9aa0aa, 0}, {0x1b1b1b, 0xf2f2f2, 1}, {0xf5c542, 0x1b1b1b, 0}, {0x5fc3e8, 0x0b2a66, 1},
        {0xd12a2a, 0xf2f2f2, 0}, {0x2e9e4f, 0xf2f2f2, 1}, {0xe67e22, 0x1b1b1b, 0}, {0x7d3cbf, 0xf5c542, 1}};
    static constexpr Entry shoeLooks[kShoeCount] = {
        {0x1b1b1b, 0xf2f2f2, 0}, {0xf2f2f2, 0xd12a2a, 1}, {0xd12a2a, 0xf2f2f2, 0}, {0xf5c542, 0x1b1b1b, 1},
        {0x1f5fd1, 0xf2f2f2, 0}, {0x2e9e4f, 0xf5c542, 1}, {0xe67e22, 0x1b1b1b, 0}, {0xff77aa, 0xf2f2f2, 1}};
    const Entry* table = item == OutfitItem::Hair || item == OutfitItem::HairOutline   ? hairsLooks
                         : item == OutfitItem::Shirt || item == OutfitItem::ShirtOutline ? shirtLooks
                                                                                         : shoeLooks;
    const int n = outfitCount(item);
    const Entry& e = table[std::clamp(index, 0, n - 1)];
    return {rgb(e.main), rgb(e.accent), e.style};
}

Image makeOutfitTexture(OutfitItem item, int index) {
    // Small pictures for the small pieces on the players (hair on the head, sleeves and collar on
    // the torso, the boots); the texture covers every face of a piece, so they read from any side.
    const int N = 64;
    const OutfitLook look = outfitLook(item, index);
    Image img(N, N, glm::vec4(0.f));
    auto shade = [&](glm::vec4 c, int x, int y) {
        const float n = noise01(x, y, uint32_t(index * 7 + int(item) * 131 + 5)) * 0.08f;
        return glm::vec4(glm::vec3(c) * (0.94f + n), 1.f);
    };
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            glm::vec4 c = look.main;
            bool keep = true;
            switch (item) {
                case OutfitItem::Hair:
                    if (look.style == 1 && (x + y / 2) % 16 < 3) c = look.accent;           // spikes
                    else if (look.style == 3 && std::abs(x - N / 2) > 12) c = look.accent;  // shaved sides
                    else if ((x * 3 + y) % 11 == 0) c = glm::mix(look.main, look.accent, 0.6f);  // strands
                    break;
                case OutfitItem::HairOutline: {
                    c = glm::mix(look.main, look.accent, 0.45f + 0.4f * float(y) / N);
                    if (look.style == 0) keep = y < 24;
                    else if (look.style == 1) keep = y < 26 + std::abs((x % 16) - 8);
                    else if (look.style == 3) keep = std::abs(x - N / 2) < 11;
                    break;
                }
                case OutfitItem::Shirt:
                    if (y >= N - 12) c = look.accent;  // cuffs
                    else if (look.style == 1 && (y / 10) % 2 == 1) c = look.accent;
                    break;
                case OutfitItem::ShirtOutline:
                    c = std::abs(y - N / 2) < 5 ? look.main : look.accent;
                    break;
                case OutfitItem::Shoes:
                    if (y >= N - 18) c = look.accent;  // sole
                    else if (look.style == 1 && std::abs(x - y - 4) < 6) c = look.accent;
                    else if (y < 14 && x % 12 < 4) c = glm::mix(look.main, rgb(0xffffff), 0.6f);  // laces
                    break;
            }
            if (keep) img.set(x, y, shade(c, x, y));
        }
    if (item == OutfitItem::HairOutline) img.alpha = AlphaMode::Cutout;
    return img;
}

}  // namespace bp
