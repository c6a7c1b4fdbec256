/*
 * Packs named pictures onto fixed-size pages in shelves, left to right and then downwards, and
 * hands out their rectangles. A look-up that misses asks the maker; what it makes goes through the
 * same add path, while a refusal is remembered by name and not asked again. Frames sit in a map,
 * so references to them survive later additions, but adding a name again overwrites the rectangle
 * they show.
 */
#include "engine/gfx/atlas.h"

#include <algorithm>

namespace bp {

// A shelf is as high as its tallest piece: after pieces 50 and 80 high, the next shelf starts 80
// lower.
bool Atlas::place(Page& p, int w, int h, int& x, int& y) {
    if (w > kPageSize || h > kPageSize) return false;
    if (p.cursorX + w > kPageSize) {  // next shelf
        p.shelfY += p.shelfH;
        p.shelfH = 0;
        p.cursorX = 0;
    }
    if (p.shelfY + h > kPageSize) return false;
    x = p.cursorX;
    y = p.shelfY;
    p.cursorX += w;
    p.shelfH = std::max(p.shelfH, h);
    return true;
}

const AtlasFrame& Atlas::add(const std::string& name, const Image& image, int border) {
    const int pad = kPadding;
    // Larger pictures are cropped, not scaled, to 2044 pixels a side; with the padding that is
    // exactly 2048, so placing on a fresh page succeeds.
    int w = std::min(image.width, kPageSize - 2 * pad), h = std::min(image.height, kPageSize - 2 * pad);
    int x = 0, y = 0, pageIndex = -1;
    for (size_t i = 0; i < pages_.size() && pageIndex < 0; ++i)
        if (place(pages_[i], w + 2 * pad, h + 2 * pad, x, y)) pageIndex = int(i);
    if (pageIndex < 0) {
        pages_.push_back({Image(kPageSize, kPageSize), 0, 0, 0, 1});
        pageIndex = int(pages_.size() - 1);
        place(pages_.back(), w + 2 * pad, h + 2 * pad, x, y);
    }
    Page& p = pages_[size_t(pageIndex)];
    // The frame plus its edge pixels smeared into the padding, so filtering never picks up a neighbour.
    for (int dy = -pad; dy < h + pad; ++dy)
        for (int dx = -pad; dx < w + pad; ++dx) {
            int sx = std::clamp(dx, 0, w - 1), sy = std::clamp(dy, 0, h - 1);
            std::copy_n(image.at(sx, sy), 4, p.image.at(x + pad + dx, y + pad + dy));
        }
    ++p.version;
    AtlasFrame f{pageIndex, x + pad, y + pad, w, h, border};
    return frames_[name] = f;
}

const AtlasFrame* Atlas::find(std::string_view name) {
    auto it = frames_.find(name);
    if (it != frames_.end()) return &it->second;
    if (!maker_ || name.empty()) return nullptr;
    if (std::find(declined_.begin(), declined_.end(), name) != declined_.end()) return nullptr;
    Image img;
    int border = 0;
    if (!maker_(name, img, border) || img.empty()) {
        declined_.emplace_back(name);
        return nullptr;
    }
    return &add(std::string(name), img, border);
}

std::vector<std::string> Atlas::frameNames() const {
    std::vector<std::string> out;
    for (auto& [n, f] : frames_) out.push_back(n);
    return out;
}

}  // namespace bp
