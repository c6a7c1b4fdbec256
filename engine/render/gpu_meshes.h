// GPU buffers of the unit meshes, made on first use. Instance data (model matrix, colour,
// params) is streamed by the caller into one buffer and pointed at per batch.
#pragma once
#include "engine/gfx/renderable.h"
#include "engine/render/gl.h"

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <map>

namespace bp {

struct MeshInstance {
    glm::mat4 model;
    glm::vec4 color;
    glm::vec4 params;  // uv scale x, y; unlit; unused
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

class GpuMeshes {
public:
    GpuMeshes() = default;
    ~GpuMeshes();
    GpuMeshes(const GpuMeshes&) = delete;
    GpuMeshes& operator=(const GpuMeshes&) = delete;

    // Capsules come in a few lengths (height over diameter, rounded to a quarter).
    const GpuMesh& get(MeshKind kind, float aspect = 1.f);
    static int aspectBucket(float aspect);
    // Points the instance attributes (3-8) of the mesh's VAO at `offset` bytes into `buffer`.
    static void bindInstances(const GpuMesh& m, GLuint buffer, size_t offset);

private:
    std::map<std::pair<int, int>, GpuMesh> meshes_;
};

}  // namespace bp
