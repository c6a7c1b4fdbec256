// GPU copies of the named textures and of atlas pages, uploaded on first use and again when the
// picture behind a name changes. Needs a current GL context.
#pragma once
#include "engine/gfx/atlas.h"
#include "engine/gfx/image.h"
#include "engine/render/gl.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace bp {

class GpuTextures {
public:
    GpuTextures() = default;
    ~GpuTextures();
    GpuTextures(const GpuTextures&) = delete;
    GpuTextures& operator=(const GpuTextures&) = delete;

    struct Entry {
        GLuint id = 0;
        AlphaMode alpha = AlphaMode::Opaque;
        uint64_t version = 0;
        int width = 0, height = 0;
    };

    // A texture of the TextureLibrary; unknown names give the plain white texture (logged once).
    const Entry& named(std::string_view name);
    GLuint atlasPage(const Atlas& atlas, int page);
    GLuint white();

    // Named pictures uploaded (or uploaded again) so far, by any of these (tests count them).
    static size_t namedUploads();
    static GLuint upload(const Image& img, bool mipmaps, bool repeat);
    static void reupload(GLuint id, const Image& img, bool mipmaps);
    // Shrunk pictures read one texel of the nearest mipmap instead of four: on a software
    // rasteriser that is a sixth of a frame, and on pictures drawn smaller than they are it does
    // not show. Set once, before the first upload.
    static void setCheapMinification(bool on);

private:
    std::map<std::string, Entry, std::less<>> named_;
    std::map<std::pair<const Atlas*, int>, Entry> pages_;
    std::vector<std::string> missing_;
    GLuint white_ = 0;
};

}  // namespace bp
