/*
 * Lowers the alpha of a goal's drawn children while they block the view from the live camera to a
 * watched object, and eases it back afterwards. Each lateUpdate brings the cached boxes up to
 * date, collects the points to keep visible, rejects the whole goal with one box test and only
 * then tests piece by piece. refresh fills the pieces and the bounds that the later steps read, so
 * it has to run first. An empty points_ means that nothing is hidden.
 */
#include "extras/goal_fade.h"

#include "engine/core/engine.h"
#include "engine/gfx/renderable.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace bp {

namespace {

// Whether the segment from a to b passes through the box lo..hi.
bool segmentMeetsBox(const glm::vec3& a, const glm::vec3& b, const glm::vec3& lo, const glm::vec3& hi) {
    // t0..t1 is the stretch of the segment inside all the axes handled so far. From z = -2 to z =
    // 2 against -0.5..0.5 it shrinks to 0.375..0.625; once it is empty the segment misses.
    float t0 = 0.f, t1 = 1.f;
    const glm::vec3 d = b - a;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces, the division below would blow up, so the start point
        // alone decides.
        if (std::abs(d[i]) < 1e-9f) {
            if (a[i] < lo[i] || a[i] > hi[i]) return false;
            continue;
        }
        float u = (lo[i] - a[i]) / d[i], v = (hi[i] - a[i]) / d[i];
        if (u > v) std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        if (t0 > t1) return false;
    }
    return true;
}

// The netting is a sheet: a little depth keeps a glancing line of sight from slipping by.
const glm::vec3 kUnitLo(-0.5f - 1e-3f), kUnitHi(0.5f + 1e-3f);

glm::mat4 drawnBox(const Object& o, const MeshRenderer& mr) {
    return glm::scale(glm::translate(o.worldMatrix(), mr.offset), mr.size);
}

bool opaque(const Object& o) {
    const auto* mr = o.get<MeshRenderer>();
    return o.activeSelf() && mr && mr->enabled() && mr->color.a >= 0.999f;
}

}  // namespace

const Object* GoalFade::eye() const {
    for (const Object* c : cameras)
        if (c && c->activeInHierarchy())
            if (const auto* cam = c->get<Camera>(); cam && cam->isLive()) return c;
    return nullptr;
}

void GoalFade::refresh() {
    // Alphas are read only while the list is empty, before any fading: read later, a faded alpha
    // would pass for the one to return to.
    if (pieces_.empty())
        for (Object* c : object()->children())
            if (auto* mr = c->get<MeshRenderer>()) pieces_.push_back({c, mr->color.a, mr->texture == "net"});
    // The pieces move only with their goal (a power-up resizes it).
    const glm::mat4 goal = object()->worldMatrix();
    // goalWorld_ starts all zero, so the first call goes on and builds the boxes.
    if (goal == goalWorld_) return;
    goalWorld_ = goal;
    lo_ = glm::vec3(1e9f);
    hi_ = glm::vec3(-1e9f);
    for (Piece& p : pieces_) {
        const Object* o = p.object.get();
        if (!o) continue;
        const glm::mat4 box = drawnBox(*o, *o->get<MeshRenderer>());
        if (box != p.world) {
            p.world = box;
            p.toUnit = glm::inverse(box);
        }
        // The bits of c pick the corner: 5 is +x, -y, +z.
        for (int c = 0; c < 8; ++c) {
            glm::vec3 corner = glm::vec3(box * glm::vec4((c & 1) ? 0.5f : -0.5f, (c & 2) ? 0.5f : -0.5f, (c & 4) ? 0.5f : -0.5f, 1.f));
            lo_ = glm::min(lo_, corner);
            hi_ = glm::max(hi_, corner);
        }
    }
}

void GoalFade::gatherPoints() {
    points_.clear();
    for (const Object* w : watched) {
        if (!w || !w->activeSelf()) continue;
        points_.push_back(w->position());
        for (const Object* c : w->children())
            if (opaque(*c)) points_.push_back(glm::vec3(c->worldMatrix() * glm::vec4(c->get<MeshRenderer>()->offset, 1.f)));
    }
}

bool GoalFade::hiddenBehind(const Piece& p, const glm::vec3& eye) const {
    // In the piece's unit space a turned box becomes axis-aligned, which segmentMeetsBox needs,
    // and the line of sight stays straight.
    const glm::vec3 from(p.toUnit * glm::vec4(eye, 1.f));
    for (const glm::vec3& q : points_)
        if (segmentMeetsBox(from, glm::vec3(p.toUnit * glm::vec4(q, 1.f)), kUnitLo, kUnitHi)) return true;
    return false;
}

void GoalFade::lateUpdate() {
    if (engine().drawsNothing) return;
    refresh();
    points_.clear();
    const Object* cam = eye();
    if (cam) {
        gatherPoints();
        // Most looks pass nowhere near this goal: then nothing it has hides anyone.
        const glm::vec3 at = cam->position();
        const bool near = std::any_of(points_.begin(), points_.end(), [&](const glm::vec3& q) { return segmentMeetsBox(at, q, lo_, hi_); });
        if (!near) points_.clear();
    }
    // At rate 4 a frame of 0.016 s closes 6.4% of the gap; the clamp keeps a long frame from
    // overshooting.
    const float k = std::clamp(float(engine().clock().deltaTime()) * rate, 0.f, 1.f);
    for (const Piece& p : pieces_) {
        Object* o = p.object.get();
        if (!o) continue;
        auto* mr = o->get<MeshRenderer>();
        // The minimum keeps a piece that is already fainter than the target from being brightened.
        if (cam && !points_.empty() && hiddenBehind(p, cam->position()))
            mr->color.a = std::min(mr->color.a, p.net ? fadedAlpha : fadedFrameAlpha);
        else if (std::abs(mr->color.a - p.restAlpha) > 1e-3f)
            mr->color.a += (p.restAlpha - mr->color.a) * k;
        else
            mr->color.a = p.restAlpha;
    }
}

}  // namespace bp
