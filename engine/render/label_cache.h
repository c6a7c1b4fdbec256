// Rasterised label texts, one texture per (text, pixel size, weight), kept while they are drawn.
// Texts with colour markup are rasterised once in white; each colour run is a segment of that
// texture, tinted when drawn, so a label's colour can change (or tween) without re-rasterising.
#pragma once
#include "engine/render/gl.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace bp {

struct LabelRaster {
    struct Segment {
        int x0, y0, x1, y1;  // pixels in the texture, top-left origin
        int run;             // index into parseMarkup's runs (0 for plain text)
    };
    GLuint texture = 0;
    int width = 0, height = 0;
    std::vector<Segment> segments;
    uint64_t lastUsed = 0;
};

class LabelCache {
public:
    LabelCache() = default;
    ~LabelCache();
    LabelCache(const LabelCache&) = delete;
    LabelCache& operator=(const LabelCache&) = delete;

    // Null for text that draws nothing (empty, blanks only, or no fonts).
    const LabelRaster* get(const std::string& text, int pixels, bool bold, bool markup = true);
    // Once a frame: forgets what has not been drawn for a while when the cache is large.
    void endFrame();
    size_t size() const { return entries_.size(); }

    // Splits markup-free lines into segments per colour run (no GL; exposed for tests).
    static LabelRaster layout(const std::string& text, int pixels, bool bold, bool markup,
                              std::vector<std::string>* lines);

private:
    std::unordered_map<std::string, LabelRaster> entries_;
    uint64_t frame_ = 1;
};

}  // namespace bp
