/*
 * Builds the renderer's unit meshes in memory, one function per shape, each filling a local
 * Builder and returning its vertex and index lists. makeMesh picks the function by kind and hands
 * the aspect to the capsule alone. Flat faces are quads with four corners of their own, so normals
 * stay sharp at the edges, while curved surfaces share vertices between neighbouring triangles and
 * shade smoothly. Nothing is kept between calls, but boxTopFace depends on the order in which
 * box() adds its faces.
 */
#include "engine/gfx/mesh_data.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace bp {

namespace {

constexpr float kPi = 3.14159265358979f;

struct Builder {
    MeshData m;
    // Appends without looking for an equal vertex and returns the new one's index for tri() to
    // use.
    uint32_t vertex(glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
        m.vertices.push_back({p, n, uv});
        return uint32_t(m.vertices.size() - 1);
    }
    void tri(uint32_t a, uint32_t b, uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }
    // Corners in counter-clockwise order seen from where the normal points.
    void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n, glm::vec2 ua, glm::vec2 ub,
              glm::vec2 uc, glm::vec2 ud) {
        // The corners land on consecutive indices, so in an empty mesh the triangles are 0 1 2 and
        // 0 2 3. Both keep the winding of a, b, c, d and share the diagonal from a to c.
        uint32_t i = vertex(a, n, ua), j = vertex(b, n, ub), k = vertex(c, n, uc), l = vertex(d, n, ud);
        tri(i, j, k);
        tri(i, k, l);
    }
    // These uvs put a at the picture's bottom left and c at its top right, so callers start from
    // the lower left corner as seen from the normal's side.
    void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
        quad(a, b, c, d, n, {0, 1}, {1, 1}, {1, 0}, {0, 0});
    }
};

MeshData box() {
    Builder b;
    const float h = 0.5f;
    // Side faces show the texture upright: v = 0 at the top edge.
    b.quad({-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});        // front +z
    b.quad({h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});   // back -z
    b.quad({h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});        // +x
    b.quad({-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});   // -x
    b.quad({-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});        // top
    b.quad({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});   // bottom
    return b.m;
}

MeshData sphere() {
    Builder b;
    const int rings = 16, segs = 24;
    // Both loops run one past the count: the last column lies on the first but carries u = 1
    // instead of 0, so the texture does not run backwards across the seam. That makes 17 * 25 =
    // 425 vertices.
    for (int r = 0; r <= rings; ++r) {
        float v = float(r) / rings, lat = (0.5f - v) * kPi;
        for (int s = 0; s <= segs; ++s) {
            float u = float(s) / segs, lon = u * 2 * kPi;
            glm::vec3 n(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
            b.vertex(n * 0.5f, n, {u, v});
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segs; ++s) {
            // c is the vertex straight below a, one row of 25 further on: r = 1, s = 2 gives a =
            // 27 and c = 52. In the first and last bands one triangle of each pair has next to no
            // area, as a whole row meets at the pole.
            uint32_t a = r * (segs + 1) + s, c = a + segs + 1;
            b.tri(a, a + 1, c);
            b.tri(a + 1, c + 1, c);
        }
    return b.m;
}

MeshData cylinder() {
    Builder b;
    const int segs = 20;
    for (int s = 0; s <= segs; ++s) {
        float u = float(s) / segs, a = u * 2 * kPi;
        glm::vec3 n(std::cos(a), 0, std::sin(a));
        // Vertices go in as top and bottom pairs, so even indices are the upper rim and odd ones
        // the lower; the side triangles below rely on this.
        b.vertex(n * 0.5f + glm::vec3(0, 0.5f, 0), n, {u, 0});
        b.vertex(n * 0.5f - glm::vec3(0, 0.5f, 0), n, {u, 1});
    }
    for (int s = 0; s < segs; ++s) {
        uint32_t i = s * 2;
        b.tri(i, i + 2, i + 1);
        b.tri(i + 2, i + 3, i + 1);
    }
    // The caps get rim vertices of their own because their normals point along y, while those of
    // the side point outwards.
    for (int cap = 0; cap < 2; ++cap) {
        float y = cap == 0 ? 0.5f : -0.5f;
        glm::vec3 n(0, cap == 0 ? 1.f : -1.f, 0);
        uint32_t centre = b.vertex({0, y, 0}, n, {0.5f, 0.5f});
        for (int s = 0; s <= segs; ++s) {
            float a = float(s) / segs * 2 * kPi;
            b.vertex({std::cos(a) * 0.5f, y, std::sin(a) * 0.5f}, n, {0.5f + std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f});
        }
        for (int s = 0; s < segs; ++s) {
            // Growing angles turn from +x towards +z, which is clockwise seen from above, so the
            // top cap swaps its rim vertices and the bottom cap does not.
            if (cap == 0) b.tri(centre, centre + 2 + s, centre + 1 + s);
            else b.tri(centre, centre + 1 + s, centre + 2 + s);
        }
    }
    return b.m;
}

MeshData capsule(float aspect) {
    // Below 1 the straight part would get a negative length and the two ends would overlap.
    aspect = std::max(1.f, aspect);
    Builder b;
    const int segs = 20, half = 8;
    // With aspect 3, straight is 1: the ends reach 1 + 0.5 = 1.5 from the middle, and the squeeze
    // of 1/3 brings that back to 0.5, the edge of the unit cube.
    const float straight = (aspect - 1.f) * 0.5f;  // half the straight part, in diameters
    const float squeeze = 1.f / aspect;
    // Rings from the top pole to the bottom pole; the middle two share the straight part.
    std::vector<std::pair<float, float>> rings;  // latitude, y centre offset
    // Each half adds nine rings and both include latitude 0, one at +straight and one at
    // -straight. The band between those two is the wall; at aspect 1 they coincide and it has no
    // height.
    for (int r = 0; r <= half; ++r) rings.push_back({kPi / 2 * (1 - float(r) / half), straight});
    for (int r = 0; r <= half; ++r) rings.push_back({-kPi / 2 * float(r) / half, -straight});
    for (size_t r = 0; r < rings.size(); ++r) {
        auto [lat, yc] = rings[r];
        float v = float(r) / float(rings.size() - 1);
        for (int s = 0; s <= segs; ++s) {
            float u = float(s) / segs, lon = u * 2 * kPi;
            glm::vec3 n(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
            glm::vec3 p = n * 0.5f + glm::vec3(0, yc, 0);
            p.y *= squeeze;
            // Scaling y by 1 / aspect scales the normal's y by the inverse, aspect, and the result
            // must be brought back to unit length.
            glm::vec3 nn = glm::normalize(glm::vec3(n.x, n.y * aspect, n.z));  // normals of the squeezed shape
            b.vertex(p, nn, {u, v});
        }
    }
    for (size_t r = 0; r + 1 < rings.size(); ++r)
        for (int s = 0; s < segs; ++s) {
            uint32_t a = uint32_t(r * (segs + 1) + s), c = a + segs + 1;
            b.tri(a, a + 1, c);
            b.tri(a + 1, c + 1, c);
        }
    return b.m;
}

MeshData plane() {
    Builder b;
    b.quad({-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f}, {0, 1, 0}, {0, 1}, {1, 1},
           {1, 0}, {0, 0});
    return b.m;
}

MeshData quad() {
    Builder b;
    b.quad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, 1});
    return b.m;
}

MeshData goalNet() {
    Builder b;
    const float h = 0.5f;
    // Facing inwards; the net is drawn from both sides anyway.
    b.quad({-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {0, 0, 1});   // back
    b.quad({-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}, {0, -1, 0});      // roof
    b.quad({-h, -h, h}, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {1, 0, 0});   // left side
    b.quad({h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}, {-1, 0, 0});      // right side
    return b.m;
}

MeshData stand() {
    Builder b;
    const int n = kStandSteps;
    const float d = 1.f / n, rise = 1.f / n;
    // These must match the picture makeCrowd draws: six rows of 80 pixels from the top, then
    // concrete from pixel 480 of 512.
    const float rowV = 80.f / 512.f, concreteV0 = 480.f / 512.f;
    for (int i = 0; i < n; ++i) {
        // Step 2, for example, runs from z = 0.167 back to 0 and rises from y = -0.167 to 0, and
        // its row starts at v = 0.3125.
        float zFront = 0.5f - i * d, zBack = zFront - d;
        float yLow = -0.5f + i * rise, yTop = yLow + rise;
        float v0 = i * rowV;
        // Riser (bodies) and tread (heads) of step i; u spans the width once, uvScale tiles it.
        b.quad({-0.5f, yLow, zFront}, {0.5f, yLow, zFront}, {0.5f, yTop, zFront}, {-0.5f, yTop, zFront}, {0, 0, 1},
               {0, v0 + rowV}, {1, v0 + rowV}, {1, v0 + rowV * 0.4f}, {0, v0 + rowV * 0.4f});
        // The tread takes the upper 32 of the row's 80 pixels and the riser the lower 48; both use
        // the same v at the shared edge, so the picture folds over it unbroken.
        b.quad({-0.5f, yTop, zFront}, {0.5f, yTop, zFront}, {0.5f, yTop, zBack}, {-0.5f, yTop, zBack}, {0, 1, 0},
               {0, v0 + rowV * 0.4f}, {1, v0 + rowV * 0.4f}, {1, v0}, {0, v0});
        // The two stepped sides, one column per step.
        glm::vec2 c0(0.f, concreteV0), c1(0.05f, 1.f);
        // Each column reaches from the floor to its own tread, which gives the side its stepped
        // outline. Every column shows the same small patch of concrete.
        b.quad({0.5f, -0.5f, zFront}, {0.5f, -0.5f, zBack}, {0.5f, yTop, zBack}, {0.5f, yTop, zFront}, {1, 0, 0},
               c0, {c1.x, c0.y}, c1, {c0.x, c1.y});
        b.quad({-0.5f, -0.5f, zBack}, {-0.5f, -0.5f, zFront}, {-0.5f, yTop, zFront}, {-0.5f, yTop, zBack},
               {-1, 0, 0}, c0, {c1.x, c0.y}, c1, {c0.x, c1.y});
    }
    b.quad({0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {0, 0, -1},
           {0, concreteV0}, {1, concreteV0}, {1, 1}, {0, 1});
    return b.m;
}

}  // namespace

MeshData makeMesh(MeshKind kind, float aspect) {
    switch (kind) {
        case MeshKind::Box: return box();
        case MeshKind::Sphere: return sphere();
        case MeshKind::Capsule: return capsule(aspect);
        case MeshKind::Cylinder: return cylinder();
        case MeshKind::Plane: return plane();
        case MeshKind::Quad: return quad();
        case MeshKind::GoalNet: return goalNet();
        case MeshKind::Stand: return stand();
    }
    // Reached only by a value that has no case above.
    return box();
}

// Each quad adds six indices, so the four faces before the top fill 0 to 23. Reordering the faces
// in box() means changing this range.
IndexRange boxTopFace() { return {24, 6}; }  // the fifth face box() makes, two triangles

// The plane is a single sheet too, but it counts as one-sided.
bool meshIsDoubleSided(MeshKind kind) { return kind == MeshKind::Quad || kind == MeshKind::GoalNet; }

}  // namespace bp
