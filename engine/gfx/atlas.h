// A sprite atlas: named frames packed onto RGBA pages. Frames can be added at any time (flags are
// drawn the first time a country code is asked for); a page that changed has a new version.
#pragma once
#include "engine/gfx/image.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace bp {

struct AtlasFrame {
    int page = 0;
    int x = 0, y = 0, width = 0, height = 0;  // pixels on the page, top-left origin
    int border = 0;                           // nine-slice inset in pixels; 0 stretches the whole frame
};

class Atlas {
public:
    static constexpr int kPageSize = 2048;
    static constexpr int kPadding = 2;  // edge pixels repeated around each frame against bleeding

    // Makes frames for names that are not there yet; returns false to decline.
    using Maker = std::function<bool(std::string_view name, Image& out, int& border)>;

    // Replaces a frame of the same name (the old pixels stay unused on their page).
    const AtlasFrame& add(const std::string& name, const Image& image, int border = 0);
    // Known frames, then the maker for a name it accepts; null when neither has it.
    const AtlasFrame* find(std::string_view name);
    bool has(std::string_view name) const { return frames_.count(name) != 0; }
    void setMaker(Maker m) { maker_ = std::move(m); }

    int pageCount() const { return int(pages_.size()); }
    const Image& page(int i) const { return pages_[size_t(i)].image; }
    uint64_t pageVersion(int i) const { return pages_[size_t(i)].version; }
    std::vector<std::string> frameNames() const;

private:
    struct Page {
        Image image;
        int shelfY = 0, shelfH = 0, cursorX = 0;
        uint64_t version = 1;
    };
    bool place(Page& p, int w, int h, int& x, int& y);
    std::map<std::string, AtlasFrame, std::less<>> frames_;
    std::vector<Page> pages_;
    std::vector<std::string> declined_;
    Maker maker_;
};

}  // namespace bp
