// The unit meshes the renderer draws, as plain vertex lists (no GPU), so their shape is testable
// headless. Every mesh fits the unit cube centred on the origin; MeshRenderer::size stretches it.
#pragma once
#include "engine/gfx/renderable.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace bp {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from outside
};

// Box, sphere (diameter 1), cylinder (diameter 1, height 1, along y), plane (x-z, facing up, uv
// from its corner at -x -z), quad (x-y, facing +z, drawn from both sides), goal net (an open box:
// back at -z, top and two sides, open towards +z and underneath), stand (six steps rising from
// +z to -z, one crowd row of the crowd texture per step, concrete on the sides and back).
// A capsule keeps round ends whatever its length: `aspect` is its height over its diameter (at
// least 1), and the mesh is squeezed into the unit cube, so size (d, h, d) gives d / h = 1 / aspect.
MeshData makeMesh(MeshKind kind, float aspect = 1.f);

// Whether the kind is drawn from both sides.
bool meshIsDoubleSided(MeshKind kind);

// Where the box's top face (y = 0.5, the one a picture lies on as on a plane) sits in its index
// list: a renderer drawing that face some other way draws the box without it.
struct IndexRange {
    uint32_t first = 0, count = 0;
};
IndexRange boxTopFace();

// Rows of the crowd textures the stand mesh maps its steps onto.
inline constexpr int kStandSteps = 6;

}  // namespace bp
