/*
 * Lays a text out into lines and coloured segments, draws the lines in white into one image and
 * uploads it as a texture. get() answers repeats from the map and stamps them with the current
 * frame; endFrame() advances the frame and drops stale entries, so a pointer from get() must not
 * be kept past it. layout() needs no GL and can be used alone.
 */
#include "engine/render/label_cache.h"

#include "engine/render/font_raster.h"
#include "engine/render/gpu_textures.h"
#include "engine/ui/markup.h"

#include <algorithm>

namespace bp {

LabelCache::~LabelCache() {
    for (auto& [k, e] : entries_)
        if (e.texture) glDeleteTextures(1, &e.texture);
}

LabelRaster LabelCache::layout(const std::string& text, int pixels, bool bold, bool markup,
                               std::vector<std::string>* linesOut) {
    FontRaster& fr = FontRaster::instance();
    LabelRaster r;
    auto runs = markup ? parseMarkup(text, glm::vec4(1.f)) : std::vector<TextRun>{{text, glm::vec4(1.f)}};
    const int skip = fr.lineSkip(pixels, bold);
    std::vector<std::string> lines(1);
    int lineIndex = 0;
    for (size_t ri = 0; ri < runs.size(); ++ri) {
        const std::string& t = runs[ri].text;
        size_t start = 0;
        // A run ending in a newline comes round once more with an empty piece, which adds no
        // segment; its new line is already in place.
        while (start <= t.size()) {
            size_t nl = t.find('\n', start);
            std::string piece = t.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            if (!piece.empty()) {
                // The whole line is measured before and after adding the piece, so spacing across
                // a run boundary is counted. Widths of 30 and then 52 give a segment from 30 to
                // 52.
                int x0 = fr.width(lines[size_t(lineIndex)], pixels, bold);
                lines[size_t(lineIndex)] += piece;
                int x1 = fr.width(lines[size_t(lineIndex)], pixels, bold);
                r.segments.push_back({x0, lineIndex * skip, x1, lineIndex * skip + skip, int(ri)});
            }
            if (nl == std::string::npos) break;
            lines.emplace_back();
            ++lineIndex;
            start = nl + 1;
        }
    }
    for (auto& l : lines) r.width = std::max(r.width, fr.width(l, pixels, bold));
    // Blank lines have no segment but still count towards the height.
    r.height = int(lines.size()) * skip;
    // The last segment of each line runs to the raster's edge, so overhanging ink keeps its colour.
    for (size_t i = 0; i < r.segments.size(); ++i) {
        // Segments are stored line by line, so a change of y0 marks a line boundary.
        bool lastOnLine = i + 1 == r.segments.size() || r.segments[i + 1].y0 != r.segments[i].y0;
        if (lastOnLine) r.segments[i].x1 = std::max(r.segments[i].x1, r.width);
        bool firstOnLine = i == 0 || r.segments[i - 1].y0 != r.segments[i].y0;
        if (firstOnLine) r.segments[i].x0 = 0;
    }
    if (linesOut) *linesOut = std::move(lines);
    return r;
}

const LabelRaster* LabelCache::get(const std::string& text, int pixels, bool bold, bool markup) {
    if (text.empty()) return nullptr;
    // Size, weight and markup flag follow a separator, so "Go" at 24 pixels, bold, with markup
    // ends in "24bm".
    std::string key = text;
    key += '\x1f';
    key += std::to_string(pixels);
    key += bold ? 'b' : 'r';
    key += markup ? 'm' : 'p';
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        it->second.lastUsed = frame_;
        // Texts that draw nothing are cached too, which saves laying them out on each request.
        return it->second.texture ? &it->second : nullptr;
    }
    FontRaster& fr = FontRaster::instance();
    std::vector<std::string> lines;
    LabelRaster r = layout(text, pixels, bold, markup, &lines);
    r.lastUsed = frame_;
    if (r.width > 0 && r.height > 0 && fr.available()) {
        const int skip = fr.lineSkip(pixels, bold);
        // The blank area is white with alpha 0, so linear filtering at glyph edges brings in no
        // dark colour.
        Image img(std::min(r.width, 8192), std::min(r.height, 8192), glm::vec4(1, 1, 1, 0));
        for (size_t i = 0; i < lines.size(); ++i) {
            Image line = fr.render(lines[i], pixels, bold);
            if (!line.empty()) img.blit(line, 0, int(i) * skip);
        }
        r.width = img.width;
        r.height = img.height;
        r.texture = GpuTextures::upload(img, false, false);
    }
    // Pointers to unordered_map elements survive rehashing, so later insertions do not disturb the
    // result.
    auto& stored = entries_[key] = std::move(r);
    return stored.texture ? &stored : nullptr;
}

void LabelCache::endFrame() {
    ++frame_;
    if (entries_.size() < 512) return;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // An entry last used in frame 10 goes once the counter reaches 101.
        if (frame_ - it->second.lastUsed > 90) {
            // The raster holds just the texture's id, so the texture must be deleted before the
            // entry is erased.
            if (it->second.texture) glDeleteTextures(1, &it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace bp
