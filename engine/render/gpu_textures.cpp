#include "engine/render/gpu_textures.h"

#include "engine/gfx/texture_library.h"
#include "engine/log/log.h"

#include <algorithm>
#include <vector>

namespace bp {

GpuTextures::~GpuTextures() {
    for (auto& [n, e] : named_) glDeleteTextures(1, &e.id);
    for (auto& [k, e] : pages_) glDeleteTextures(1, &e.id);
    if (white_) glDeleteTextures(1, &white_);
}

namespace {
// Read when a mipmapped picture is uploaded, so textures already uploaded keep their old filter
// until their next upload.
bool g_cheapMinification = false;
size_t g_namedUploads = 0;
}  // namespace

size_t GpuTextures::namedUploads() { return g_namedUploads; }

void GpuTextures::setCheapMinification(bool on) { g_cheapMinification = on; }

GLuint GpuTextures::upload(const Image& img, bool mipmaps, bool repeat) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    reupload(id, img, mipmaps);
    return id;
}

namespace {

// The next smaller level: each texel the rounded mean of the 2x2 above it (an odd last row or
// column is read twice).
std::vector<uint8_t> halved(const std::vector<uint8_t>& src, int w, int h, int& nw, int& nh) {
    // A side stops at 1 while the other goes on shrinking: 8x2 becomes 4x1, then 2x1, then 1x1.
    nw = std::max(1, w / 2);
    nh = std::max(1, h / 2);
    std::vector<uint8_t> out(size_t(nw) * size_t(nh) * 4);
    for (int y = 0; y < nh; ++y) {
        const uint8_t* r0 = &src[size_t(std::min(2 * y, h - 1)) * size_t(w) * 4];
        const uint8_t* r1 = &src[size_t(std::min(2 * y + 1, h - 1)) * size_t(w) * 4];
        uint8_t* o = &out[size_t(y) * size_t(nw) * 4];
        for (int x = 0; x < nw; ++x) {
            const size_t a = size_t(std::min(2 * x, w - 1)) * 4, b = size_t(std::min(2 * x + 1, w - 1)) * 4;
            // Adding 2 before the division rounds to nearest: 10, 11, 11 and 10 sum to 42, and 44
            // / 4 gives 11.
            for (int c = 0; c < 4; ++c) o[x * 4 + c] = uint8_t((r0[a + c] + r0[b + c] + r1[a + c] + r1[b + c] + 2) / 4);
        }
    }
    return out;
}

}  // namespace

void GpuTextures::reupload(GLuint id, const Image& img, bool mipmaps) {
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmaps) {
        // The smaller levels are made here rather than by glGenerateMipmap: a software rasteriser
        // makes them by drawing, and compiles the programs for that on first use (about a tenth
        // of a second), in the middle of the first frame that shows a picture.
        std::vector<uint8_t> above, next;
        // Level 1 is made from the image itself and later ones from `above`, which the swap keeps
        // alive while the next level is computed from it.
        const std::vector<uint8_t>* src = &img.rgba;
        int w = img.width, h = img.height;
        // The chain must reach 1x1, or GL treats the texture as incomplete. A 64x16 picture gets
        // levels 1 to 6.
        for (int level = 1; w > 1 || h > 1; ++level) {
            int nw = 0, nh = 0;
            next = halved(*src, w, h, nw, nh);
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
            above.swap(next);
            src = &above;
            w = nw;
            h = nh;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        g_cheapMinification ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST);
    } else {
        // GL's default minification filter expects mipmaps, so a texture without them needs this
        // set.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
}

GLuint GpuTextures::white() {
    if (!white_) white_ = upload(Image(4, 4, glm::vec4(1.f)), false, true);
    return white_;
}

const GpuTextures::Entry& GpuTextures::named(std::string_view name) {
    // Shared by all misses. Its id is set again each time because each GpuTextures has its own
    // white texture.
    static Entry fallback;
    if (name.empty()) name = "white";
    auto& lib = TextureLibrary::instance();
    auto it = named_.find(name);
    uint64_t v = lib.version(name);
    // An unchanged picture returns here, without looking up its pixels.
    if (it != named_.end() && it->second.version == v) return it->second;
    const Image* img = lib.find(name);
    if (!img || img->empty()) {
        if (std::find(missing_.begin(), missing_.end(), name) == missing_.end()) {
            missing_.emplace_back(name);
            log::line("No texture named \"" + std::string(name) + "\"; drawing it plain");
        }
        fallback.id = white();
        return fallback;
    }
    // The entry is added only once there are pixels to upload, so missing names take no place in
    // the map.
    if (it == named_.end()) it = named_.emplace(std::string(name), Entry{}).first;
    Entry& e = it->second;
    if (e.id) reupload(e.id, *img, true);
    else e.id = upload(*img, true, true);
    ++g_namedUploads;
    e.alpha = img->alpha;
    e.version = v;
    e.width = img->width;
    e.height = img->height;
    return e;
}

GLuint GpuTextures::atlasPage(const Atlas& atlas, int page) {
    // Pages are keyed by the atlas's address. A new entry has id 0, which forces the first upload
    // whatever the page's version is.
    Entry& e = pages_[{&atlas, page}];
    uint64_t v = atlas.pageVersion(page);
    if (e.id && e.version == v) return e.id;
    const Image& img = atlas.page(page);
    if (e.id) reupload(e.id, img, false);
    else e.id = upload(img, false, false);
    e.version = v;
    return e.id;
}

}  // namespace bp
