#include "engine/render/gpu_textures.h"

#include "engine/gfx/texture_library.h"
#include "engine/log/log.h"

#include <algorithm>

namespace bp {

GpuTextures::~GpuTextures() {
    for (auto& [n, e] : named_) glDeleteTextures(1, &e.id);
    for (auto& [k, e] : pages_) glDeleteTextures(1, &e.id);
    if (white_) glDeleteTextures(1, &white_);
}

namespace {
bool g_cheapMinification = false;
}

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

void GpuTextures::reupload(GLuint id, const Image& img, bool mipmaps) {
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        g_cheapMinification ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
}

GLuint GpuTextures::white() {
    if (!white_) white_ = upload(Image(4, 4, glm::vec4(1.f)), false, true);
    return white_;
}

const GpuTextures::Entry& GpuTextures::named(std::string_view name) {
    static Entry fallback;
    if (name.empty()) name = "white";
    auto& lib = TextureLibrary::instance();
    auto it = named_.find(name);
    uint64_t v = lib.version(name);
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
    if (it == named_.end()) it = named_.emplace(std::string(name), Entry{}).first;
    Entry& e = it->second;
    if (e.id) reupload(e.id, *img, true);
    else e.id = upload(*img, true, true);
    e.alpha = img->alpha;
    e.version = v;
    e.width = img->width;
    e.height = img->height;
    return e;
}

GLuint GpuTextures::atlasPage(const Atlas& atlas, int page) {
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
