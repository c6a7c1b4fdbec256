// The 3D pass: every live MeshRenderer through the highest-depth live camera, lit by the first
// live Light with a shadow map, the sky gradient behind, then particles and see-through meshes.
// Objects with the same mesh and texture are drawn in one instanced call. Cameras are framed for
// 16:9 and fitted to the window's shape (fittedFieldOfView in engine/gfx/screen_fit.h).
#pragma once
#include "engine/core/scene.h"
#include "engine/gfx/particle_system.h"
#include "engine/gfx/texture_library.h"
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
class MeshRenderer;

struct RenderStats {
    int drawCalls = 0;
    int meshInstances = 0;
    int particles = 0;
    int uiQuads = 0;
    int sprites = 0;  // atlas frames drawn by the UI
};

class SceneRenderer {
public:
    SceneRenderer(GpuTextures& textures);
    ~SceneRenderer();
    bool init();
    // Draws into the current framebuffer of `width` x `height` pixels.
    void draw(Scene& scene, double scaledDt, int width, int height, RenderStats& stats);
    // Pictures with a flat form (TextureLibrary::flatForm: the pitch) drawn as plain strokes
    // rather than sampled: on by default where the rasteriser is software, as every sampled texel
    // costs it; the picture is the same bar the grain.
    bool flatSurfaces() const { return flatSurfaces_; }
    void setFlatSurfaces(bool on) { flatSurfaces_ = on; }
    bool softwareRasteriser() const { return softwareGl_; }
    // The share of the window's width and height the world is drawn at (1: full size, the
    // default); the UI is always drawn at full size over it.
    float worldScale() const { return worldScale_; }
    void setWorldScale(float s) { worldScale_ = s < 0.25f ? 0.25f : (s > 1.f ? 1.f : s); }

    static constexpr int kShadowSize = 1024;

    // One slice of the programs' first use, drawn as nothing (points of no size): a software
    // rasteriser compiles a program's build for each pass's state on the first draw with it, a
    // tenth of a second all told if the first frame of a match is where that happens. Call it on
    // the loading frames, a slice a frame; false once every slice has been drawn.
    bool warmUp(int slice);

private:
    // A box whose top face is drawn by its flat form's strokes goes without that face.
    static constexpr int kNoTopFace = -1;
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
    void drawWorld(Scene& scene, double scaledDt, int width, int height, RenderStats& stats);
    bool ensureTarget(int w, int h);
    void gather(Object& o, const glm::mat4& parent);
    // The strokes of a flat form over one face of the unit box (4 its top; -1 the plane) of a
    // mesh drawn with `model`.
    static void addFlatForm(const FlatForm& form, const glm::mat4& model, const glm::vec4& tint, int face,
                            std::vector<MeshInstance>& out);
    // Draws the mesh as its picture's flat form when there is one and flat surfaces are on.
    bool drawAsFlatForm(const MeshRenderer& mr, const glm::mat4& model, Key& key);
    // Opaque batches with the build of `programs` their texture needs (of `faceted`, when given,
    // for meshes made of flat faces).
    void drawBatches(const GLuint programs[3], const GLuint* faceted, bool shadowPass, RenderStats& stats);
    // The build for a mesh of `variant`: the flat-lit one where there is one and the mesh allows it.
    GLuint programFor(const GLuint programs[3], const GLuint* faceted, int variant, MeshKind mesh) const;

    GpuTextures& textures_;
    GpuMeshes meshes_;
    ParticleSystem particles_;
    // Mesh shader builds by [plain colour, textured, cut-out][shadowed].
    enum Variant { kPlain, kTextured, kCutout };
    GLuint meshPrograms_[3][2] = {{0, 0}, {0, 0}, {0, 0}};
    // The same builds lit once per face (FLAT_LIT), on a software rasteriser only.
    GLuint facetedPrograms_[3] = {0, 0, 0};
    GLuint depthProgram_ = 0, depthCutProgram_ = 0;
    bool softwareGl_ = false;
    bool flatSurfaces_ = false;
    float worldScale_ = 1.f;
    GLuint targetFbo_ = 0, targetRbo_[2] = {0, 0}, outputFbo_ = 0;
    int targetW_ = 0, targetH_ = 0;
    Batch flat_;  // flat forms' strokes, drawn after the opaque meshes that stand on them
    GLuint skyProgram_ = 0, particleProgram_ = 0;
    GLuint instanceVbo_ = 0, particleVao_ = 0, particleQuadVbo_ = 0, particleVbo_ = 0, emptyVao_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    GLuint warmTexture_ = 0;  // sampled like the named pictures (mipmapped, repeating)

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
