// The 3D pass: every live MeshRenderer through the highest-depth live camera, lit by the first
// live Light with a shadow map, the sky gradient behind, then particles and see-through meshes.
// Objects with the same mesh and texture are drawn in one instanced call. Cameras are framed for
// 16:9 and fitted to the window's shape (fittedFieldOfView in engine/gfx/screen_fit.h).
#pragma once
#include "engine/core/scene.h"
#include "engine/gfx/particle_system.h"
#include "engine/render/gpu_meshes.h"
#include "engine/render/gpu_textures.h"

#include <glm/mat4x4.hpp>
#include <functional>
#include <map>
#include <tuple>
#include <string>
#include <vector>

namespace bp {

class Camera;
class Light;

struct RenderStats {
    int drawCalls = 0;
    int meshInstances = 0;
    int particles = 0;
    int uiQuads = 0;
};

class SceneRenderer {
public:
    SceneRenderer(GpuTextures& textures);
    ~SceneRenderer();
    bool init();
    // Draws into the current framebuffer of `width` x `height` pixels.
    void draw(Scene& scene, double scaledDt, int width, int height, RenderStats& stats);

    static constexpr int kShadowSize = 1024;

private:
    struct Key {
        int mesh, bucket;
        std::string texture;
        // Ground planes go last: most of what stands on them hides them.
        int rank() const { return mesh == int(MeshKind::Plane) ? 100 : mesh; }
        bool operator<(const Key& o) const {
            return std::make_tuple(rank(), bucket, std::cref(texture)) < std::make_tuple(o.rank(), o.bucket, std::cref(o.texture));
        }
    };
    struct Batch {
        std::vector<MeshInstance> items;
        std::vector<bool> casts;
        size_t offset = 0;
    };
    struct SeeThrough {
        float distance;
        Key key;
        MeshInstance inst;
    };
    void gather(Object& o, const glm::mat4& parent);
    // Opaque batches with the build of `programs` their texture needs.
    void drawBatches(const GLuint programs[3], bool shadowPass, RenderStats& stats);

    GpuTextures& textures_;
    GpuMeshes meshes_;
    ParticleSystem particles_;
    // Mesh shader builds by [plain colour, textured, cut-out][shadowed].
    enum Variant { kPlain, kTextured, kCutout };
    GLuint meshPrograms_[3][2] = {{0, 0}, {0, 0}, {0, 0}};
    GLuint depthProgram_ = 0, depthCutProgram_ = 0;
    bool softwareGl_ = false;
    GLuint skyProgram_ = 0, particleProgram_ = 0;
    GLuint instanceVbo_ = 0, particleVao_ = 0, particleQuadVbo_ = 0, particleVbo_ = 0, emptyVao_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;

    // Gathered each frame.
    Camera* camera_ = nullptr;
    glm::mat4 cameraWorld_{1.f};
    int cameraDepth_ = 0;
    Light* light_ = nullptr;
    std::map<Key, Batch> batches_;
    std::vector<SeeThrough> seeThrough_;
    std::vector<MeshInstance> upload_;
    std::vector<ParticleQuad> particleUpload_;
    std::vector<std::pair<const ParticleEmitter*, std::pair<ObjectId, glm::mat4>>> emitters_;
};

}  // namespace bp
