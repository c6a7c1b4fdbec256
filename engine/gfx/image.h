// An RGBA8 picture in memory: what procedural textures, atlas pages and label rasters are made of
// before anything uploads them. Row 0 is the top row.
#pragma once
#include <cstdint>
#include <glm/vec4.hpp>
#include <vector>

namespace bp {

// How a texture's alpha is used when drawn: ignored, as a cut-out (net holes), or blended (blobs).
enum class AlphaMode { Opaque, Cutout, Blend };

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    AlphaMode alpha = AlphaMode::Opaque;

    Image() = default;
    Image(int w, int h, const glm::vec4& fill = glm::vec4(0.f));

    bool empty() const { return width <= 0 || height <= 0; }
    uint8_t* at(int x, int y) { return &rgba[(size_t(y) * width + x) * 4]; }
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
    glm::vec4 get(int x, int y) const;
    void set(int x, int y, const glm::vec4& c);
    // Source-over blend of c onto the pixel; out-of-range coordinates are ignored.
    void blend(int x, int y, const glm::vec4& c);
    void fillRect(int x0, int y0, int x1, int y1, const glm::vec4& c);  // half-open, clipped
    // Copies src with its top-left corner at (x, y), clipped.
    void blit(const Image& src, int x, int y);
};

// Colour from 0xRRGGBB.
glm::vec4 rgb(uint32_t hex, float a = 1.f);

}  // namespace bp
