#include "engine/render/renderer.h"

#include "engine/gfx/texture_library.h"
#include "engine/render/gpu_textures.h"
#include "engine/render/ui_renderer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace bp {

Renderer::Renderer() = default;

Renderer::~Renderer() {
    ui_.reset();
    world_.reset();
    textures_.reset();
}

bool Renderer::init() {
    textures_ = std::make_unique<GpuTextures>();
    world_ = std::make_unique<SceneRenderer>(*textures_);
    ui_ = std::make_unique<UiRenderer>(*textures_);
    if (!world_->init() || !ui_->init()) return false;
    GpuTextures::setCheapMinification(world_->softwareRasteriser());
    // BRAWLPITCH_FLAT_SURFACES=0 or 1 overrides the choice made for this rasteriser.
    if (const char* flat = std::getenv("BRAWLPITCH_FLAT_SURFACES")) world_->setFlatSurfaces(std::string(flat) != "0");
    return true;
}

void Renderer::draw(Scene& scene, double scaledDt, double realTime, int width, int height) {
    stats_ = {};
    if (width <= 0 || height <= 0) return;  // minimised: nothing to draw into
    // On a software rasteriser the first frames (the loading scene's) each carry a slice of the
    // programs' first use and of the UI atlas's upload, so the first frame of the game does not
    // carry them all at once.
    if (warmSlice_ >= 0) {
        if (!world_->softwareRasteriser()) {
            warmSlice_ = -1;
        } else if (warmingWorld_) {
            // The world's slices first, then the UI's from its first.
            if (!world_->warmUp(warmSlice_++)) warmingWorld_ = false, warmSlice_ = 0;
        } else {
            warmSlice_ = ui_->warmUp(warmSlice_) ? warmSlice_ + 1 : -1;
        }
    }
    uploadFinishedPictures();
    world_->draw(scene, scaledDt, width, height, stats_);
    ui_->draw(scene, ScreenFit::of(width, height), realTime, stats_);
}

void Renderer::uploadFinishedPictures() {
    // Each picture goes up as soon as the background has made it, on the loading scene's frames,
    // so the first frame of the game does not upload every picture it draws at once (about 15 ms
    // on a software rasteriser, with their mipmaps).
    auto& lib = TextureLibrary::instance();
    for (std::string& name : lib.takeFinished()) toUpload_.push_back(std::move(name));
    const auto start = std::chrono::steady_clock::now();
    while (uploadNext_ < toUpload_.size()) {
        const std::string& name = toUpload_[uploadNext_++];
        // A picture this renderer draws as its strokes is never sampled.
        if (world_->flatSurfaces() && lib.flatForm(name)) continue;
        textures_->named(name);
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(6)) break;
    }
    if (uploadNext_ == toUpload_.size()) {
        toUpload_.clear();
        uploadNext_ = 0;
    }
}

}  // namespace bp
