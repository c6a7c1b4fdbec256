/*
 * Draws small flags pixel by pixel from a pattern and up to three colours. A code is checked for
 * shape, folded to upper case and looked up in a fixed table; when it is not there, a hash of the
 * letters picks the colours and the band direction instead. Both routes end in the same drawing
 * routine, and a dark edge then goes over the result. Nothing is cached here, so each call draws
 * afresh.
 */
#include "engine/gfx/flags.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>

namespace bp {

namespace {

// Picks the per-pixel test in draw(). A pattern without a case there would come out as a plain
// field of colour a.
enum class Pattern {
    H3,      // three horizontal bands
    V3,      // three vertical bands
    H2,      // two horizontal bands
    V2,      // two vertical bands
    Nordic,  // off-centre cross
    Cross,   // centred cross
    Swiss,   // a short centred cross that stops short of the edges
    Saltire, // diagonal cross
    Disc,    // a disc on a field
    Crescent,// crescent and star on a field
    Diamond, // diamond with a disc (a, b, c)
    Stripes, // stripes a/b with a canton c
    Canton,  // field a, canton b
    Triangle // two bands a/b with a hoist triangle c
};

// Colours are 0xRRGGBB, and what a, b and c paint depends on the pattern. Patterns of two colours
// leave c at 0 and never show it.
struct FlagDef {
    const char* code;
    Pattern p;
    uint32_t a, b, c;
};

// Codes must be in upper case, because the look-up compares them exactly with an already folded
// string. The search is linear and the first match wins.
constexpr FlagDef kFlags[] = {
    {"TUR", Pattern::Crescent, 0xe30a17, 0xffffff, 0},
    {"GER", Pattern::H3, 0x000000, 0xdd0000, 0xffce00},
    {"FRA", Pattern::V3, 0x0055a4, 0xffffff, 0xef4135},
    {"ITA", Pattern::V3, 0x009246, 0xffffff, 0xce2b37},
    {"ESP", Pattern::H3, 0xaa151b, 0xf1bf00, 0xaa151b},
    {"ENG", Pattern::Cross, 0xffffff, 0xce1124, 0},
    {"POR", Pattern::V2, 0x006600, 0xff0000, 0},
    {"NED", Pattern::H3, 0xae1c28, 0xffffff, 0x21468b},
    {"BEL", Pattern::V3, 0x000000, 0xfae042, 0xed2939},
    {"BRA", Pattern::Diamond, 0x009c3b, 0xffdf00, 0x002776},
    {"ARG", Pattern::H3, 0x74acdf, 0xffffff, 0x74acdf},
    {"URU", Pattern::Stripes, 0xffffff, 0x0038a8, 0xffffff},
    {"MEX", Pattern::V3, 0x006847, 0xffffff, 0xce1126},
    {"USA", Pattern::Stripes, 0xb22234, 0xffffff, 0x3c3b6e},
    {"JPN", Pattern::Disc, 0xffffff, 0xbc002d, 0},
    {"KOR", Pattern::Disc, 0xffffff, 0xcd2e3a, 0},
    {"AUS", Pattern::Canton, 0x012169, 0xc8102e, 0},
    {"RUS", Pattern::H3, 0xffffff, 0x0039a6, 0xd52b1e},
    {"POL", Pattern::H2, 0xffffff, 0xdc143c, 0},
    {"SWE", Pattern::Nordic, 0x006aa7, 0xfecc00, 0},
    {"DEN", Pattern::Nordic, 0xc60c30, 0xffffff, 0},
    {"NOR", Pattern::Nordic, 0xba0c2f, 0xffffff, 0},
    {"FIN", Pattern::Nordic, 0xffffff, 0x003580, 0},
    {"ISL", Pattern::Nordic, 0x02529c, 0xffffff, 0},
    {"SUI", Pattern::Swiss, 0xd52b1e, 0xffffff, 0},
    {"AUT", Pattern::H3, 0xed2939, 0xffffff, 0xed2939},
    {"CRO", Pattern::H3, 0xff0000, 0xffffff, 0x171796},
    {"SRB", Pattern::H3, 0xc6363c, 0x0c4076, 0xffffff},
    {"GRE", Pattern::Stripes, 0x0d5eaf, 0xffffff, 0x0d5eaf},
    {"CZE", Pattern::Triangle, 0xffffff, 0xd7141a, 0x11457e},
    {"UKR", Pattern::H2, 0x0057b7, 0xffd700, 0},
    {"ROU", Pattern::V3, 0x002b7f, 0xfcd116, 0xce1126},
    {"HUN", Pattern::H3, 0xce2939, 0xffffff, 0x477050},
    {"IRL", Pattern::V3, 0x169b62, 0xffffff, 0xff883e},
    {"SCO", Pattern::Saltire, 0x0065bd, 0xffffff, 0},
    {"WAL", Pattern::H2, 0xffffff, 0x00b140, 0},
    {"NGA", Pattern::V3, 0x008751, 0xffffff, 0x008751},
    {"GHA", Pattern::H3, 0xce1126, 0xfcd116, 0x006b3f},
    {"CMR", Pattern::V3, 0x007a5e, 0xce1126, 0xfcd116},
    {"SEN", Pattern::V3, 0x00853f, 0xfdef42, 0xe31b23},
    {"EGY", Pattern::H3, 0xce1126, 0xffffff, 0x000000},
    {"MAR", Pattern::Disc, 0xc1272d, 0x006233, 0},
    {"TUN", Pattern::Crescent, 0xe70013, 0xffffff, 0},
    {"ALG", Pattern::V2, 0x006233, 0xffffff, 0},
    {"KSA", Pattern::H3, 0x006c35, 0xffffff, 0x006c35},
    {"IRN", Pattern::H3, 0x239f40, 0xffffff, 0xda0000},
    {"QAT", Pattern::V2, 0xffffff, 0x8a1538, 0},
    {"CAN", Pattern::V3, 0xff0000, 0xffffff, 0xff0000},
    {"COL", Pattern::H3, 0xfcd116, 0x003893, 0xce1126},
    {"CHI", Pattern::Canton, 0xd52b1e, 0x0039a6, 0},
    {"PER", Pattern::V3, 0xd91023, 0xffffff, 0xd91023},
    {"ECU", Pattern::H3, 0xffdd00, 0x034ea2, 0xed1c24},
    {"CRC", Pattern::H3, 0x002b7f, 0xce1126, 0x002b7f},
    {"CIV", Pattern::V3, 0xf77f00, 0xffffff, 0x009e60},
    {"RSA", Pattern::H3, 0xe03c31, 0x007749, 0x001489},
    {"CHN", Pattern::Canton, 0xee1c25, 0xffde00, 0},
    {"IND", Pattern::H3, 0xff9933, 0xffffff, 0x138808},
    {"SVK", Pattern::H3, 0xffffff, 0x0b4ea2, 0xee1c25},
    {"SVN", Pattern::H3, 0xffffff, 0x005da4, 0xed1c24},
    {"BUL", Pattern::H3, 0xffffff, 0x00966e, 0xd62612},
    {"BIH", Pattern::Triangle, 0x002395, 0x002395, 0xfecb00},
    {"ALB", Pattern::Disc, 0xe41e20, 0x000000, 0},
    {"NZL", Pattern::Canton, 0x012169, 0xc8102e, 0},
    {"PAR", Pattern::H3, 0xd52b1e, 0xffffff, 0x0038a8},
    {"PAN", Pattern::Canton, 0xffffff, 0xda121a, 0},
    {"JAM", Pattern::Saltire, 0x009b3a, 0xfed100, 0},
    {"AZE", Pattern::H3, 0x00b5e2, 0xef3340, 0x509e2f},
    {"ISR", Pattern::H3, 0xffffff, 0x0038b8, 0xffffff},
    {"ARM", Pattern::H3, 0xd90012, 0x0033a0, 0xf2a800},
    {"GEO", Pattern::Cross, 0xffffff, 0xff0000, 0},
};

const FlagDef* lookup(const std::string& upper) {
    for (auto& f : kFlags)
        if (upper == f.code) return &f;
    return nullptr;
}

// 32-bit FNV-1a: xor in a byte, then multiply, with unsigned wrap-around. Unlike std::hash, its
// result is fixed by the algorithm, so a made-up flag looks the same on every run. The cast keeps
// a negative char from spreading its sign bits over the hash.
uint32_t fnv(const std::string& s) {
    uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ uint8_t(c)) * 16777619u;
    return h;
}

// The cast matters: std::toupper is undefined for negative values other than EOF, which a plain
// char can hold.
std::string toUpper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = char(std::toupper(uint8_t(c)));
    return u;
}

void draw(Image& img, const FlagDef& f) {
    const int W = img.width, H = img.height;
    glm::vec4 a = rgb(f.a), b = rgb(f.b), c = rgb(f.c);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Pixel centres as fractions of the frame, v growing downwards. At 96 by 64, pixel (0,
            // 0) gives u = 0.0052 and v = 0.0078.
            float u = (x + 0.5f) / W, v = (y + 0.5f) / H;
            glm::vec4 col = a;
            switch (f.p) {
                case Pattern::H3: col = v < 1 / 3.f ? a : v < 2 / 3.f ? b : c; break;
                case Pattern::V3: col = u < 1 / 3.f ? a : u < 2 / 3.f ? b : c; break;
                case Pattern::H2: col = v < 0.5f ? a : b; break;
                // The split is off centre: the first 38 of 96 columns take a.
                case Pattern::V2: col = u < 0.4f ? a : b; break;
                // The half-widths differ to make both bars equally thick on screen: 0.16 of 96 and
                // 0.24 of 64 are both 15.36 pixels.
                case Pattern::Nordic: col = (std::abs(u - 0.36f) < 0.08f || std::abs(v - 0.5f) < 0.12f) ? b : a; break;
                case Pattern::Cross: col = (std::abs(u - 0.5f) < 0.08f || std::abs(v - 0.5f) < 0.12f) ? b : a; break;
                case Pattern::Swiss: {
                    // Arms of equal length on screen: the frame is half as wide again as high.
                    const float du = std::abs(u - 0.5f), dv = std::abs(v - 0.5f);
                    // In pixels at 96 by 64, each arm spans 38.4 (0.4 of the width, 0.6 of the
                    // height) and is about 12.8 thick.
                    col = ((du < 0.2f && dv < 0.1f) || (du < 0.067f && dv < 0.3f)) ? b : a;
                    break;
                }
                case Pattern::Saltire: {
                    // Distances to the two diagonals are measured in fractions, not pixels, so the
                    // bars run corner to corner whatever the frame's shape.
                    float d1 = std::abs(v - u), d2 = std::abs(v - (1 - u));
                    col = (d1 < 0.1f || d2 < 0.1f) ? b : a;
                    break;
                }
                case Pattern::Disc: {
                    // Scaling by W / H puts dx in units of the height, like dy, so the disc stays
                    // round. The limit 0.09 is 0.3 squared: a radius of 19.2 pixels at a height of
                    // 64.
                    float dx = (u - 0.5f) * W / H, dy = v - 0.5f;
                    col = dx * dx + dy * dy < 0.09f ? b : a;
                    break;
                }
                case Pattern::Crescent: {
                    float dx = (u - 0.4f) * W / H, dy = v - 0.5f;
                    float ex = (u - 0.45f) * W / H;
                    // A disc of radius about 0.26 of the height with a smaller one, about 0.21,
                    // cut out of it. The cut-out's centre lies further right and its edge passes
                    // the outer one there, so the crescent opens to the right.
                    bool outer = dx * dx + dy * dy < 0.07f, inner = ex * ex + dy * dy < 0.045f;
                    float sx = (u - 0.62f) * W / H;
                    // The star is a plain dot, about 5 pixels in radius at a height of 64.
                    bool star = sx * sx + dy * dy < 0.006f;
                    col = ((outer && !inner) || star) ? b : a;
                    break;
                }
                case Pattern::Diamond: {
                    // d is 1 on the diamond's outline, whose tips lie at u = 0.08 and 0.92 and at
                    // v = 0.1 and 0.9.
                    float d = std::abs(u - 0.5f) / 0.42f + std::abs(v - 0.5f) / 0.4f;
                    float dx = (u - 0.5f) * W / H, dy = v - 0.5f;
                    // The disc is tested first, so it lies on top of the diamond.
                    col = dx * dx + dy * dy < 0.04f ? c : d < 1.f ? b : a;
                    break;
                }
                case Pattern::Stripes:
                    // Nine stripes numbered 0 to 8, even ones in a, so the top and bottom stripes
                    // match.
                    col = (int(v * 9) % 2 == 0) ? a : b;
                    // The canton ends on a stripe boundary, five stripes down.
                    if (u < 0.42f && v < 5 / 9.f) col = c;
                    break;
                case Pattern::Canton: col = (u < 0.45f && v < 0.5f) ? b : a; break;
                case Pattern::Triangle:
                    col = v < 0.5f ? a : b;
                    // The triangle reaches 0.45 of the width at mid-height and narrows to nothing
                    // at the top and bottom; at v = 0.25 it reaches 0.225.
                    if (u < 0.45f * (1 - std::abs(v - 0.5f) * 2)) col = c;
                    break;
            }
            img.set(x, y, col);
        }
}

}  // namespace

bool isKnownFlag(std::string_view code) { return lookup(toUpper(code)) != nullptr; }

bool makeFlag(std::string_view code, Image& out) {
    // A rejected code returns before `out` is touched, so the caller's picture stays as it was.
    if (code.size() < 2 || code.size() > 3) return false;
    for (char ch : code)
        if (!std::isalpha(uint8_t(ch))) return false;
    std::string upper = toUpper(code);
    out = Image(kFlagWidth, kFlagHeight);
    if (const FlagDef* f = lookup(upper)) {
        draw(out, *f);
    } else {
        // A made-up but stable flag: three bands in colours picked from the code.
        static const uint32_t palette[] = {0xc8102e, 0xffffff, 0x003da5, 0x009a44, 0xffd100, 0x000000, 0xff8200, 0x6cace4};
        // Hashing the folded code gives "xyz" and "XYZ" the same flag.
        uint32_t h = fnv(upper);
        // Each colour takes its own three bits of the hash, enough for the eight palette entries;
        // bit 9 is left for the band direction.
        uint32_t a = palette[h % 8], b = palette[(h >> 3) % 8], c = palette[(h >> 6) % 8];
        if (b == a) b = palette[(h % 8 + 1) % 8];
        // Neighbouring bands always differ, though the outer two may match. Picks 3, 3, 4 become
        // 3, 4, 5: b steps off a, then c clashes with the new b and moves to two past b's first
        // pick.
        if (c == b) c = palette[((h >> 3) % 8 + 2) % 8];
        FlagDef made{"", (h >> 9) % 2 ? Pattern::H3 : Pattern::V3, a, b, c};
        draw(out, made);
    }
    // A thin dark edge keeps white flags readable on white panels.
    for (int x = 0; x < out.width; ++x) {
        // Drawn last, over the flag's own outermost pixels, so the picture keeps its size.
        out.set(x, 0, rgb(0x202020));
        out.set(x, out.height - 1, rgb(0x202020));
    }
    for (int y = 0; y < out.height; ++y) {
        out.set(0, y, rgb(0x202020));
        out.set(out.width - 1, y, rgb(0x202020));
    }
    return true;
}

}  // namespace bp
