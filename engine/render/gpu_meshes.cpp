/*
 * Builds a vertex array with its vertex and index buffers the first time a mesh is asked for, and
 * keeps them until destruction, which needs the GL context current. get() lays out the per-vertex
 * attributes 0 to 2 and makes 3 to 8 advance per instance; bindInstances() has to point those at a
 * buffer before drawing.
 */
#include "engine/render/gpu_meshes.h"

#include "engine/gfx/mesh_data.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace bp {

GpuMeshes::~GpuMeshes() {
    for (auto& [k, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
}

int GpuMeshes::aspectBucket(float aspect) {
    // A NaN would pass through clamp and has no defined rounding; 4 is the bucket of aspect 1.
    if (!std::isfinite(aspect)) return 4;
    // Aspect 2.3 gives 9.2, so bucket 9, and get() builds that capsule at 2.25. Buckets run from 4
    // to 48.
    return int(std::lround(std::clamp(aspect, 1.f, 12.f) * 4.f));
}

const GpuMesh& GpuMeshes::get(MeshKind kind, float aspect) {
    int bucket = kind == MeshKind::Capsule ? aspectBucket(aspect) : 0;
    auto key = std::make_pair(int(kind), bucket);
    auto it = meshes_.find(key);
    if (it != meshes_.end()) return it->second;
    MeshData d = makeMesh(kind, bucket ? bucket / 4.f : 1.f);
    GpuMesh m;
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(d.vertices.size() * sizeof(MeshVertex)), d.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &m.ibo);
    // The index buffer binding is recorded in the vertex array, so it must happen while m.vao is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.indices.size() * sizeof(uint32_t)), d.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, uv));
    for (int i = 3; i <= 8; ++i) {
        glEnableVertexAttribArray(GLuint(i));
        glVertexAttribDivisor(GLuint(i), 1);
    }
    glBindVertexArray(0);
    m.indexCount = GLsizei(d.indices.size());
    // References into a std::map survive later insertions, so callers may hold several meshes at
    // once.
    return meshes_[key] = m;
}

void GpuMeshes::bindInstances(const GpuMesh& m, GLuint buffer, size_t offset) {
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLsizei stride = sizeof(MeshInstance);
    // A mat4 fills four attribute slots, one per column: column 2 is attribute 5, 32 bytes into
    // the matrix.
    for (int c = 0; c < 4; ++c)
        glVertexAttribPointer(GLuint(3 + c), 4, GL_FLOAT, GL_FALSE, stride,
                              (void*)(offset + offsetof(MeshInstance, model) + sizeof(glm::vec4) * size_t(c)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, (void*)(offset + offsetof(MeshInstance, color)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, (void*)(offset + offsetof(MeshInstance, params)));
}

}  // namespace bp
