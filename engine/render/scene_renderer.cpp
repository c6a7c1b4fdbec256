#include "engine/render/scene_renderer.h"

#include "engine/gfx/mesh_data.h"
#include "engine/gfx/renderable.h"
#include "engine/gfx/screen_fit.h"
#include "engine/render/shaders.h"
#include "engine/ui/widgets.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace bp {

namespace {

// The game's world is authored left-handed (x right, y up, z forward, as the camera sees it);
// GL looks down -z, so the view flips z, which also flips the winding of front faces.
const glm::mat4 kFlipZ = glm::scale(glm::mat4(1.f), glm::vec3(1.f, 1.f, -1.f));

glm::mat4 viewOf(const glm::mat4& world) {
    glm::vec3 pos(world[3]);
    glm::mat3 r(world);
    for (int c = 0; c < 3; ++c) {
        float len = glm::length(r[c]);
        r[c] = len > 1e-6f ? r[c] / len : glm::vec3(c == 0, c == 1, c == 2);
    }
    glm::mat4 rigid(r);
    rigid[3] = glm::vec4(pos, 1.f);
    return kFlipZ * glm::inverse(rigid);
}

}  // namespace

SceneRenderer::SceneRenderer(GpuTextures& textures) : textures_(textures) {}

SceneRenderer::~SceneRenderer() {
    for (auto& row : meshPrograms_)
        for (GLuint p : row)
            if (p) glDeleteProgram(p);
    for (GLuint p : facetedPrograms_)
        if (p) glDeleteProgram(p);
    for (GLuint p : {depthProgram_, depthCutProgram_, skyProgram_, particleProgram_})
        if (p) glDeleteProgram(p);
    for (GLuint b : {instanceVbo_, particleQuadVbo_, particleVbo_})
        if (b) glDeleteBuffers(1, &b);
    for (GLuint v : {particleVao_, emptyVao_})
        if (v) glDeleteVertexArrays(1, &v);
    if (warmTexture_) glDeleteTextures(1, &warmTexture_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    if (targetFbo_) {
        glDeleteFramebuffers(1, &targetFbo_);
        glDeleteRenderbuffers(2, targetRbo_);
    }
}

bool SceneRenderer::init() {
    // A software rasteriser pays for a shadow-map look-up on every pixel; there the game's own
    // blob shadows do the job alone, and the shadowed builds are never compiled (each is a JIT
    // compile of its own there, at start-up).
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string renderer = r ? r : "";
    softwareGl_ = renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos ||
                  renderer.find("Software") != std::string::npos || renderer.find("swrast") != std::string::npos;
    flatSurfaces_ = softwareGl_;
    bool ok = true;
    for (int v = kPlain; v <= kCutout; ++v)
        for (int shadowed = 0; shadowed < (softwareGl_ ? 1 : 2); ++shadowed) {
            const std::string head = shaders::header(v == kCutout, shadowed, v == kPlain);
            const std::string vs = head + shaders::kMeshVert, fs = head + shaders::kMeshFrag;
            meshPrograms_[v][shadowed] = gl::program("mesh", vs.c_str(), fs.c_str());
            ok &= meshPrograms_[v][shadowed] != 0;
        }
    // Where every pixel's inputs are paid for, meshes of flat faces take their light from one
    // corner of each face; with a GPU the gain is nothing and the builds are not made.
    if (softwareGl_)
        for (int v = kPlain; v <= kCutout; ++v) {
            const std::string head = shaders::header(v == kCutout, false, v == kPlain, true);
            const std::string vs = head + shaders::kMeshVert, fs = head + shaders::kMeshFrag;
            facetedPrograms_[v] = gl::program("mesh", vs.c_str(), fs.c_str());
            ok &= facetedPrograms_[v] != 0;
        }
    if (!softwareGl_) {
        depthProgram_ = gl::program("depth", shaders::kDepthVert, (shaders::header(false, false) + shaders::kDepthFrag).c_str());
        depthCutProgram_ = gl::program("depth", shaders::kDepthVert, (shaders::header(true, false) + shaders::kDepthFrag).c_str());
        ok &= depthProgram_ && depthCutProgram_;
    }
    skyProgram_ = gl::program("sky", shaders::kSkyVert, shaders::kSkyFrag);
    particleProgram_ = gl::program("particles", shaders::kParticleVert, shaders::kParticleFrag);
    if (!ok || !skyProgram_ || !particleProgram_) return false;
    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(1, &emptyVao_);

    // Particles: one unit quad, instanced.
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    glGenVertexArrays(1, &particleVao_);
    glBindVertexArray(particleVao_);
    glGenBuffers(1, &particleQuadVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, particleQuadVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glGenBuffers(1, &particleVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    for (int i = 0; i < 3; ++i) {
        glEnableVertexAttribArray(GLuint(3 + i));
        glVertexAttribPointer(GLuint(3 + i), 4, GL_FLOAT, GL_FALSE, sizeof(ParticleQuad),
                              (void*)(sizeof(glm::vec4) * size_t(i)));
        glVertexAttribDivisor(GLuint(3 + i), 1);
    }
    glBindVertexArray(0);

    // The sun's depth map, compared in hardware (2x2 filtered); none where it is never drawn.
    if (softwareGl_) return true;
    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Beyond the map everything is in the sun.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float border[4] = {1.f, 1.f, 1.f, 1.f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) glClear(GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        glDeleteFramebuffers(1, &shadowFbo_);
        shadowFbo_ = 0;
    }
    return true;
}

namespace {

// A face of the unit box (or the plane, which is the box's top) as its picture lies on it: the
// corner where u = v = 0, the edges along which u and v run to 1, and the outward normal. The
// box mesh maps every face this way (mesh_data.cpp).
struct FaceFrame {
    glm::vec3 origin, u, v, normal;
};
constexpr float kH = 0.5f;
const FaceFrame kBoxFaces[6] = {
    {{-kH, kH, kH}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}},    // front +z
    {{kH, kH, -kH}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  // back -z
    {{kH, kH, kH}, {0, 0, -1}, {0, -1, 0}, {1, 0, 0}},    // +x
    {{-kH, kH, -kH}, {0, 0, 1}, {0, -1, 0}, {-1, 0, 0}},  // -x
    {{-kH, kH, -kH}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},    // top
    {{-kH, -kH, kH}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}},  // bottom
};
constexpr int kTopFace = 4;
// The plane is the box's top at y = 0.
const FaceFrame kPlaneFace = {{-kH, 0.f, -kH}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}};

}  // namespace

void SceneRenderer::addFlatForm(const FlatForm& form, const glm::mat4& model, const glm::vec4& tint, int face,
                                std::vector<MeshInstance>& out) {
    // Lines lie a hair over the stripes, the stripes over the face, and the nearest go first so
    // the ones under them fail the depth test before any shading.
    const FaceFrame& f = face < 0 ? kPlaneFace : kBoxFaces[face];
    const float W = float(std::max(1, form.width)), H = float(std::max(1, form.height));
    for (auto it = form.pieces.rbegin(); it != form.pieces.rend(); ++it) {
        const FlatForm::Piece& p = *it;
        glm::vec2 d = p.b - p.a;
        const float len = glm::length(d);
        const glm::vec2 dir = len > 1e-6f ? d / len : glm::vec2(1.f, 0.f);
        glm::vec2 a = p.a, b = p.b;
        if (p.squareEnds) {
            a -= dir * p.halfWidth;
            b += dir * p.halfWidth;
        }
        const glm::vec2 across = glm::vec2(-dir.y, dir.x) * (2.f * p.halfWidth);
        const glm::vec2 c = (a + b) * 0.5f;
        auto onFace = [&](glm::vec2 px) { return f.u * (px.x / W) + f.v * (px.y / H); };
        glm::vec3 x = onFace(b - a), z = onFace(across);
        if (glm::dot(glm::cross(z, x), f.normal) < 0.f) z = -z;  // the plane is one-sided: face outwards
        const float lift = p.layer > 0 ? 0.008f : 0.004f;
        const glm::vec3 at = f.origin + onFace(c) + f.normal * lift;
        glm::mat4 piece(glm::vec4(x, 0.f), glm::vec4(f.normal, 0.f), glm::vec4(z, 0.f), glm::vec4(at, 1.f));
        out.push_back({model * piece, p.color * tint, glm::vec4(1.f, 1.f, 0.f, 0.f)});
    }
}

bool SceneRenderer::drawAsFlatForm(const MeshRenderer& mr, const glm::mat4& model, Key& key) {
    if (!flatSurfaces_ || (mr.mesh != MeshKind::Box && mr.mesh != MeshKind::Plane) || mr.uvScale != glm::vec2(1.f))
        return false;
    const bool plane = mr.mesh == MeshKind::Plane;
    const FlatForm* form = TextureLibrary::instance().flatForm(key.texture);
    if (!form) return false;
    const bool seeThrough = mr.color.a < 0.999f || form->base.a < 0.999f;
    if (!seeThrough) {
        // The strokes are the plane, or the box's top; the box's other faces in plain colour.
        std::vector<MeshInstance> pieces;
        addFlatForm(*form, model, mr.color, plane ? -1 : kTopFace, pieces);
        flat_.items.insert(flat_.items.end(), pieces.begin(), pieces.end());
        flat_.casts.resize(flat_.items.size(), false);
        if (mr.mesh == MeshKind::Box) {
            key.texture = "white";
            key.bucket = kNoTopFace;
            Batch& b = batches_[key];
            b.items.push_back({model, form->base * mr.color, glm::vec4(1.f, 1.f, mr.unlit ? 1.f : 0.f, 0.f)});
            b.casts.push_back(mr.castShadow);
        }
        return true;
    }
    // A see-through form (the net: strings over nothing) is only its strokes, on every face the
    // picture would be on, blended like the picture: a quarter of the pixels, and none sampled.
    if (form->base.a > 0.001f) return false;
    for (int k = 0; k < (plane ? 1 : 6); ++k) {
        const int face = plane ? -1 : k;
        const FaceFrame& f = plane ? kPlaneFace : kBoxFaces[face];
        // A face seen edge-on in its own mesh (a thin net's rims) shows nothing of a picture.
        const float su = glm::length(glm::vec3(model * glm::vec4(f.u, 0.f)));
        const float sv = glm::length(glm::vec3(model * glm::vec4(f.v, 0.f)));
        if (std::min(su, sv) < 0.05f * std::max(su, sv)) continue;
        std::vector<MeshInstance> pieces;
        addFlatForm(*form, model, mr.color, face, pieces);
        for (const MeshInstance& inst : pieces) seeThrough_.push_back({0.f, Key{int(MeshKind::Plane), 0, "white"}, inst});
    }
    return true;
}

void SceneRenderer::gather(Object& o, const glm::mat4& parent) {
    if (!o.activeSelf() || o.destroyed()) return;
    // A body the physics moves is drawn between its last two steps (and its children with it).
    const glm::mat4* drawn = o.drawnMatrix();
    const glm::mat4 world = drawn ? *drawn : parent * o.localMatrix();
    int index = 0;
    for (auto& comp : o.components()) {
        Component* c = comp.get();
        ++index;
        if (!c->isLive()) continue;
        if (auto* mr = dynamic_cast<MeshRenderer*>(c)) {
            glm::mat4 model = glm::scale(glm::translate(world, mr->offset), mr->size);
            float aspect = 1.f;
            if (mr->mesh == MeshKind::Capsule) {
                float d = std::max(glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[2])));
                aspect = d > 1e-6f ? glm::length(glm::vec3(model[1])) / d : 1.f;
            }
            Key key{int(mr->mesh), mr->mesh == MeshKind::Capsule ? GpuMeshes::aspectBucket(aspect) : 0,
                    mr->texture.empty() ? std::string("white") : mr->texture};
            if (drawAsFlatForm(*mr, model, key)) continue;
            MeshInstance inst{model, mr->color,
                              glm::vec4(mr->uvScale, mr->unlit ? 1.f : 0.f, meshIsDoubleSided(mr->mesh) ? 1.f : 0.f)};
            const auto& tex = textures_.named(key.texture);
            if (mr->color.a < 0.999f || tex.alpha == AlphaMode::Blend) {
                seeThrough_.push_back({0.f, std::move(key), inst});
            } else {
                Batch& b = batches_[key];
                b.items.push_back(inst);
                b.casts.push_back(mr->castShadow);
            }
        } else if (auto* cam = dynamic_cast<Camera*>(c)) {
            if (!camera_ || cam->depth > cameraDepth_) {
                camera_ = cam;
                cameraDepth_ = cam->depth;
                cameraWorld_ = world;
            }
        } else if (auto* light = dynamic_cast<Light*>(c)) {
            if (!light_) light_ = light;
        } else if (auto* pe = dynamic_cast<ParticleEmitter*>(c)) {
            emitters_.push_back({pe, {o.id() * 16 + ObjectId(index), world}});
        }
    }
    for (Object* ch : o.children()) gather(*ch, world);
}

namespace {
// Meshes whose every face is flat, with one normal at all of its corners.
bool madeOfFlatFaces(MeshKind mesh) {
    return mesh == MeshKind::Box || mesh == MeshKind::Plane || mesh == MeshKind::Quad || mesh == MeshKind::GoalNet ||
           mesh == MeshKind::Stand;
}
}  // namespace

GLuint SceneRenderer::programFor(const GLuint programs[3], const GLuint* faceted, int variant, MeshKind mesh) const {
    return faceted && faceted[variant] && madeOfFlatFaces(mesh) ? faceted[variant] : programs[variant];
}

void SceneRenderer::drawBatches(const GLuint programs[3], const GLuint* faceted, bool shadowPass, RenderStats& stats) {
    GLuint current = 0;
    for (auto& [key, b] : batches_) {
        if (b.items.empty()) continue;
        // A plane lies flat on what is under it: its shadow would fall on nothing.
        if (shadowPass && MeshKind(key.mesh) == MeshKind::Plane) continue;
        const auto& tex = textures_.named(key.texture);
        const GpuMesh& mesh = meshes_.get(MeshKind(key.mesh), std::max(key.bucket, 0) / 4.f);
        const int variant = tex.alpha == AlphaMode::Cutout ? kCutout : key.texture == "white" ? kPlain : kTextured;
        const GLuint want = programFor(programs, faceted, variant, MeshKind(key.mesh));
        if (want != current) {
            glUseProgram(want);
            current = want;
        }
        if (!shadowPass) {
            if (meshIsDoubleSided(MeshKind(key.mesh))) glDisable(GL_CULL_FACE);
            else glEnable(GL_CULL_FACE);
        }
        glBindTexture(GL_TEXTURE_2D, tex.id);
        if (shadowPass) {
            // Only the casters: draw them as runs of consecutive instances.
            size_t i = 0;
            while (i < b.items.size()) {
                while (i < b.items.size() && !b.casts[i]) ++i;
                size_t j = i;
                while (j < b.items.size() && b.casts[j]) ++j;
                if (j > i) {
                    GpuMeshes::bindInstances(mesh, instanceVbo_, (b.offset + i) * sizeof(MeshInstance));
                    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(j - i));
                    ++stats.drawCalls;
                }
                i = j;
            }
        } else {
            GpuMeshes::bindInstances(mesh, instanceVbo_, b.offset * sizeof(MeshInstance));
            if (key.bucket == kNoTopFace) {
                const IndexRange top = boxTopFace();
                const GLsizei n = GLsizei(b.items.size());
                glDrawElementsInstanced(GL_TRIANGLES, GLsizei(top.first), GL_UNSIGNED_INT, nullptr, n);
                glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount - GLsizei(top.first + top.count), GL_UNSIGNED_INT,
                                        (void*)(size_t(top.first + top.count) * sizeof(uint32_t)), n);
                stats.drawCalls += 2;
            } else {
                glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(b.items.size()));
                ++stats.drawCalls;
            }
            stats.meshInstances += int(b.items.size());
        }
    }
}

bool SceneRenderer::ensureTarget(int w, int h) {
    if (targetFbo_ && targetW_ == w && targetH_ == h) return true;
    if (!targetFbo_) {
        glGenFramebuffers(1, &targetFbo_);
        glGenRenderbuffers(2, targetRbo_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, targetRbo_[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, targetRbo_[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, targetFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, targetRbo_[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, targetRbo_[1]);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    targetW_ = complete ? w : 0;
    targetH_ = complete ? h : 0;
    return complete;
}

void SceneRenderer::draw(Scene& scene, double scaledDt, int width, int height, RenderStats& stats) {
    // Below full scale the world goes to a smaller picture first and is stretched over the
    // window. On a software rasteriser the stretch itself costs about what a 0.75 scale saves
    // (measured at 1280x720), so there only a half scale, stretched by doubling pixels, gains.
    const int w = std::max(1, int(std::lround(width * worldScale_))), h = std::max(1, int(std::lround(height * worldScale_)));
    if (worldScale_ >= 0.999f || (w == width && h == height) || !ensureTarget(w, h)) {
        outputFbo_ = 0;
        drawWorld(scene, scaledDt, width, height, stats);
        return;
    }
    outputFbo_ = targetFbo_;
    glBindFramebuffer(GL_FRAMEBUFFER, targetFbo_);
    drawWorld(scene, scaledDt, w, h, stats);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, targetFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const bool doubled = std::abs(worldScale_ - 0.5f) < 0.01f;
    glBlitFramebuffer(0, 0, w, h, 0, 0, width, height, GL_COLOR_BUFFER_BIT, doubled ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    outputFbo_ = 0;
}

bool SceneRenderer::warmUp(int slice) {
    constexpr int kSlices = 7;
    if (!softwareGl_ || slice < 0 || slice >= kSlices) return false;
    if (!warmTexture_) warmTexture_ = GpuTextures::upload(Image(4, 4, glm::vec4(1.f)), true, true);
    // One instance whose matrix is all zeros: every corner lands on one point, no pixel is drawn.
    const MeshInstance none{glm::mat4(0.f), glm::vec4(0.f), glm::vec4(0.f)};
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(MeshInstance), &none, GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, warmTexture_);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    const bool seeThrough = slice == 3 || slice == 4;
    glDepthMask(slice <= 2 ? GL_TRUE : GL_FALSE);
    if (seeThrough || slice == 6) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    if (slice <= 4) {
        // The mesh builds as the opaque pass (plain, textured, cut-out) and the see-through pass
        // (plain, textured) use them, on a mesh of flat faces and on a round one.
        const int variant = slice <= 2 ? slice : slice - 3;
        const GLuint unshadowed[3] = {meshPrograms_[kPlain][0], meshPrograms_[kTextured][0], meshPrograms_[kCutout][0]};
        for (MeshKind kind : {MeshKind::Box, MeshKind::Sphere}) {
            glUseProgram(programFor(unshadowed, facetedPrograms_, variant, kind));
            GpuMeshes::bindInstances(meshes_.get(kind), instanceVbo_, 0);
            glDrawElementsInstanced(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr, 1);
        }
    } else if (slice == 5) {
        glUseProgram(skyProgram_);
        const glm::mat4 zero(0.f);
        glUniformMatrix4fv(gl::uniform(skyProgram_, "uViewRotProj"), 1, GL_FALSE, glm::value_ptr(zero));
        glBindVertexArray(meshes_.get(MeshKind::Sphere).vao);
        glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
    } else {
        // Particles of no size, blended and then added.
        glUseProgram(particleProgram_);
        glBindVertexArray(particleVao_);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
        const ParticleQuad nothing{};
        glBufferData(GL_ARRAY_BUFFER, sizeof nothing, &nothing, GL_STREAM_DRAW);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, 1);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, 1);
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    return slice + 1 < kSlices;
}

void SceneRenderer::drawWorld(Scene& scene, double scaledDt, int width, int height, RenderStats& stats) {
    camera_ = nullptr;
    light_ = nullptr;
    for (auto& [k, b] : batches_) {
        b.items.clear();
        b.casts.clear();
    }
    flat_.items.clear();
    flat_.casts.clear();
    seeThrough_.clear();
    emitters_.clear();
    for (Object* root : scene.roots()) gather(*root, glm::mat4(1.f));

    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    if (!camera_) {
        // Nothing to look through (a menu-only or loading scene): a dark backdrop for the UI.
        glClearColor(0.05f, 0.06f, 0.09f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        particles_.beginFrame(scaledDt);
        particles_.endFrame();
        return;
    }
    Camera& cam = *camera_;
    const float aspect = float(width) / float(std::max(1, height));
    const glm::mat4 view = viewOf(cameraWorld_);
    const glm::mat4 proj = glm::translate(glm::mat4(1.f), glm::vec3(cam.lensShift, 0.f)) *
                           glm::perspective(glm::radians(fittedFieldOfView(cam.fieldOfView, aspect)), aspect,
                                            std::max(0.001f, cam.nearPlane), std::max(cam.nearPlane + 0.01f, cam.farPlane));
    const glm::mat4 viewProj = proj * view;

    // One upload of every opaque instance, batch after batch, nearest first within a batch so the
    // depth test spares the pixels behind (batches order planes, the ground, last).
    const glm::vec3 eyePos(cameraWorld_[3]);
    for (auto& [k, b] : batches_) {
        if (b.items.size() < 2 || b.items.size() > 256) continue;
        std::vector<size_t> order(b.items.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        auto dist = [&bi = b.items, &eyePos](size_t i) { return glm::length(glm::vec3(bi[i].model[3]) - eyePos); };
        std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return dist(x) < dist(y); });
        std::vector<MeshInstance> items;
        std::vector<bool> casts;
        for (size_t i : order) {
            items.push_back(b.items[i]);
            casts.push_back(b.casts[i]);
        }
        b.items.swap(items);
        b.casts.swap(casts);
    }
    upload_.clear();
    flat_.offset = 0;
    upload_.insert(upload_.end(), flat_.items.begin(), flat_.items.end());
    for (auto& [k, b] : batches_) {
        b.offset = upload_.size();
        upload_.insert(upload_.end(), b.items.begin(), b.items.end());
    }
    // See-through meshes go last, farthest first.
    const glm::vec3 eye(cameraWorld_[3]);
    for (auto& s : seeThrough_) s.distance = glm::length(glm::vec3(s.inst.model[3]) - eye);
    std::sort(seeThrough_.begin(), seeThrough_.end(), [](const SeeThrough& a, const SeeThrough& b) { return a.distance > b.distance; });
    const size_t seeThroughOffset = upload_.size();
    for (auto& s : seeThrough_) upload_.push_back(s.inst);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(upload_.size() * sizeof(MeshInstance)), upload_.data(), GL_STREAM_DRAW);

    // The sun.
    glm::vec3 toLight(0.3f, 1.f, -0.4f);
    glm::vec3 lightColor(1.f);
    float ambient = 0.4f;
    bool shadows = false;
    glm::mat4 lightViewProj(1.f);
    if (light_) {
        glm::vec3 d = light_->direction;
        if (glm::length(d) < 1e-6f) d = glm::vec3(0, -1, 0);
        toLight = -glm::normalize(d);
        lightColor = light_->color * light_->intensity;
        ambient = light_->ambient;
        shadows = light_->shadows && shadowFbo_ && !softwareGl_;
        if (shadows) {
            float e = std::max(1.f, light_->shadowExtent);
            glm::vec3 c = light_->shadowCenter;
            glm::vec3 up = std::abs(toLight.y) > 0.95f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
            glm::mat4 lv = glm::lookAt(c + toLight * e * 2.f, c, up);
            lightViewProj = glm::ortho(-e, e, -e, e, 0.1f, e * 4.f) * lv;
        }
    }
    if (shadows) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glViewport(0, 0, kShadowSize, kShadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(2.f, 4.f);
        for (GLuint p : {depthProgram_, depthCutProgram_}) {
            glUseProgram(p);
            glUniformMatrix4fv(gl::uniform(p, "uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));
            glUniform1i(gl::uniform(p, "uTex"), 0);
            glUniform1f(gl::uniform(p, "uAlphaCut"), 0.5f);
        }
        glActiveTexture(GL_TEXTURE0);
        const GLuint depthPrograms[3] = {depthProgram_, depthProgram_, depthCutProgram_};
        drawBatches(depthPrograms, nullptr, true, stats);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, outputFbo_);
        glViewport(0, 0, width, height);
    }

    // A camera looking down on the pitch may not see the sky at all: then the clear colour will do.
    bool skyInView = false;
    if (cam.drawSky) {
        const glm::mat4 inv = glm::inverse(viewProj);
        for (float x : {-1.f, 1.f})
            for (float y : {-1.f, 1.f}) {
                glm::vec4 a = inv * glm::vec4(x, y, -1.f, 1.f), b = inv * glm::vec4(x, y, 1.f, 1.f);
                glm::vec3 d = glm::vec3(b) / b.w - glm::vec3(a) / a.w;
                if (glm::length(d) > 0 && glm::normalize(d).y > -0.05f) skyInView = true;
            }
    }
    glClearColor(cam.clearColor.r, cam.clearColor.g, cam.clearColor.b, 1.f);
    // The sky dome surrounds the eye and fills every pixel nothing else does: under it the colour
    // need not be cleared first (on a software rasteriser that is a pass over the whole frame).
    // The stencil goes with the depth (nothing uses it): where they share a word, clearing both is
    // one plain fill rather than a masked read and write of every pixel.
    const GLbitfield depthBits = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    glClear(skyInView ? depthBits : GL_COLOR_BUFFER_BIT | depthBits);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);  // see kFlipZ
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);

    const glm::vec3 skyAmb = glm::mix(glm::vec3(cam.clearColor), glm::vec3(1.f), 0.55f);
    const glm::vec3 groundAmb(0.55f, 0.6f, 0.5f);
    const GLuint programs[3] = {meshPrograms_[kPlain][shadows], meshPrograms_[kTextured][shadows],
                                meshPrograms_[kCutout][shadows]};
    const GLuint* faceted = shadows || !facetedPrograms_[kPlain] ? nullptr : facetedPrograms_;
    for (GLuint p : {programs[0], programs[1], programs[2], facetedPrograms_[0], facetedPrograms_[1], facetedPrograms_[2]}) {
        if (!p) continue;
        glUseProgram(p);
        glUniformMatrix4fv(gl::uniform(p, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniformMatrix4fv(gl::uniform(p, "uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));
        glUniform1i(gl::uniform(p, "uTex"), 0);
        glUniform1i(gl::uniform(p, "uShadow"), 1);
        glUniform3fv(gl::uniform(p, "uToLight"), 1, glm::value_ptr(toLight));
        glUniform3fv(gl::uniform(p, "uLightColor"), 1, glm::value_ptr(lightColor));
        glUniform1f(gl::uniform(p, "uAmbient"), ambient);
        glUniform1f(gl::uniform(p, "uAlphaCut"), 0.5f);
        glUniform3fv(gl::uniform(p, "uSkyAmbient"), 1, glm::value_ptr(skyAmb));
        glUniform3fv(gl::uniform(p, "uGroundAmbient"), 1, glm::value_ptr(groundAmb));
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glActiveTexture(GL_TEXTURE0);
    // What stands on the ground first (players, boards, stands, nearest first within a batch),
    // then the ground's strokes: the grass hidden behind them fails the depth test instead of
    // being shaded and then drawn over (on a software rasteriser every shaded pixel is paid for).
    drawBatches(programs, faceted, false, stats);
    if (!flat_.items.empty()) {
        glUseProgram(programFor(programs, faceted, kPlain, MeshKind::Plane));
        glEnable(GL_CULL_FACE);
        glBindTexture(GL_TEXTURE_2D, textures_.white());
        const GpuMesh& plane = meshes_.get(MeshKind::Plane);
        GpuMeshes::bindInstances(plane, instanceVbo_, 0);
        // A tie (a board's foot on the grass) goes to what was drawn first, as when the strokes
        // went first and what stands on them was drawn over with LEQUAL.
        glDepthFunc(GL_LESS);
        glDrawElementsInstanced(GL_TRIANGLES, plane.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(flat_.items.size()));
        glDepthFunc(GL_LEQUAL);
        ++stats.drawCalls;
        stats.meshInstances += int(flat_.items.size());
    }

    if (skyInView) {
        glUseProgram(skyProgram_);
        glm::mat4 rotOnly = view;
        rotOnly[3] = glm::vec4(0, 0, 0, 1);
        glm::mat4 vrp = proj * rotOnly;
        glUniformMatrix4fv(gl::uniform(skyProgram_, "uViewRotProj"), 1, GL_FALSE, glm::value_ptr(vrp));
        glUniform3fv(gl::uniform(skyProgram_, "uHorizon"), 1, glm::value_ptr(glm::vec3(cam.clearColor)));
        glUniform3fv(gl::uniform(skyProgram_, "uTop"), 1, glm::value_ptr(glm::vec3(cam.skyTopColor)));
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        const GpuMesh& dome = meshes_.get(MeshKind::Sphere);
        glBindVertexArray(dome.vao);
        glDrawElements(GL_TRIANGLES, dome.indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        glDepthMask(GL_TRUE);
    }

    // See-through meshes (blob shadows, faded objects), then particles; neither writes depth.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    if (!seeThrough_.empty()) {
        GLuint current = 0;
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.f, -2.f);  // blobs lying on the grass stay above it
        size_t i = 0;
        while (i < seeThrough_.size()) {
            size_t j = i + 1;
            while (j < seeThrough_.size() && !(seeThrough_[j].key < seeThrough_[i].key) && !(seeThrough_[i].key < seeThrough_[j].key)) ++j;
            const Key& key = seeThrough_[i].key;
            const GpuMesh& mesh = meshes_.get(MeshKind(key.mesh), std::max(key.bucket, 0) / 4.f);
            // Plain see-through pieces (the net's strings) sample nothing.
            const GLuint want = programFor(programs, faceted, key.texture == "white" ? kPlain : kTextured, MeshKind(key.mesh));
            if (want != current) {
                glUseProgram(want);
                current = want;
            }
            if (meshIsDoubleSided(MeshKind(key.mesh))) glDisable(GL_CULL_FACE);
            else glEnable(GL_CULL_FACE);
            glBindTexture(GL_TEXTURE_2D, textures_.named(key.texture).id);
            GpuMeshes::bindInstances(mesh, instanceVbo_, (seeThroughOffset + i) * sizeof(MeshInstance));
            glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(j - i));
            ++stats.drawCalls;
            stats.meshInstances += int(j - i);
            i = j;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    particles_.beginFrame(scaledDt);
    for (auto& [e, idWorld] : emitters_) particles_.visit(*e, idWorld.first, 0, idWorld.second);
    particles_.endFrame();
    const auto& blended = particles_.blended();
    const auto& additive = particles_.additive();
    if (!blended.empty() || !additive.empty()) {
        glUseProgram(particleProgram_);
        glm::mat4 invView = glm::inverse(view);
        // Screen right and up in world space, through the z flip.
        glm::vec3 right(invView[0]), up(invView[1]);
        glUniformMatrix4fv(gl::uniform(particleProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(gl::uniform(particleProgram_, "uCamRight"), 1, glm::value_ptr(right));
        glUniform3fv(gl::uniform(particleProgram_, "uCamUp"), 1, glm::value_ptr(up));
        glDisable(GL_CULL_FACE);
        glBindVertexArray(particleVao_);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
        // Both sets in one upload; the additive ones are drawn from their offset.
        particleUpload_.assign(blended.begin(), blended.end());
        particleUpload_.insert(particleUpload_.end(), additive.begin(), additive.end());
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(particleUpload_.size() * sizeof(ParticleQuad)), particleUpload_.data(),
                     GL_STREAM_DRAW);
        auto drawSet = [&](size_t first, size_t count) {
            if (!count) return;
            for (int i = 0; i < 3; ++i)
                glVertexAttribPointer(GLuint(3 + i), 4, GL_FLOAT, GL_FALSE, sizeof(ParticleQuad),
                                      (void*)(first * sizeof(ParticleQuad) + sizeof(glm::vec4) * size_t(i)));
            glDrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(count));
            ++stats.drawCalls;
        };
        drawSet(0, blended.size());
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        drawSet(blended.size(), additive.size());
        stats.particles = int(blended.size() + additive.size());
    }
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

}  // namespace bp
