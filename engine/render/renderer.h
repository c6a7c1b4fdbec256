// Draws a scene into the current GL framebuffer: the 3D world, then the UI over it. Needs a
// current OpenGL 3.3 core context for its whole life.
#pragma once
#include "engine/core/scene.h"
#include "engine/gfx/screen_fit.h"
#include "engine/render/scene_renderer.h"

#include <memory>
#include <string>
#include <vector>

namespace bp {

class GpuTextures;
class UiRenderer;

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // False when the context cannot run the shaders (the reason is logged).
    bool init();
    // `scaledDt` moves the particles; `realTime` blinks the text caret.
    void draw(Scene& scene, double scaledDt, double realTime, int width, int height);
    const RenderStats& stats() const { return stats_; }
    SceneRenderer& world() { return *world_; }

private:
    std::unique_ptr<GpuTextures> textures_;
    std::unique_ptr<SceneRenderer> world_;
    std::unique_ptr<UiRenderer> ui_;
    // Pictures the background has finished, uploaded a few milliseconds' worth a frame.
    void uploadFinishedPictures();
    RenderStats stats_;
    std::vector<std::string> toUpload_;
    size_t uploadNext_ = 0;
    int warmSlice_ = 0;  // the next slice of the programs' first use; -1 when all are done
    bool warmingWorld_ = true;  // the world's slices, then the UI's
};

}  // namespace bp
