#include "extras/camera_framing.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/gfx/renderable.h"
#include "engine/ui/widgets.h"
#include "match/main_script.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vector_relational.hpp>

namespace bp {

namespace {

// Nearer than this the box of what is drawn says little about what is seen.
constexpr float kNearest = 0.3f;

struct Box {
    glm::vec2 lo{1e9f}, hi{-1e9f};
    bool empty() const { return lo.x > hi.x; }
    void add(glm::vec2 p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
};

// Every opaque drawn part of `o` and of its children (the body parts; what they wear stays inside
// the margin) whose middle is above `floorY`, in the camera's view as tangents: corner by corner
// when `exact`, else as the ball around its box (near enough far off).
void addDrawn(const Object& o, const glm::vec3& eye, const glm::quat& toView, float floorY, bool exact, Box& box,
              int depth = 1) {
    if (!o.activeSelf()) return;
    if (const auto* mr = o.get<MeshRenderer>(); mr && mr->enabled() && mr->color.a >= 0.999f) {  // no blob shadows
        const glm::mat4& world = o.worldMatrix();
        const glm::vec3 middle(world * glm::vec4(mr->offset, 1.f));
        if (middle.y <= floorY) {
        } else if (exact) {
            const glm::mat4 model = glm::scale(glm::translate(world, mr->offset), mr->size);
            for (int c = 0; c < 8; ++c) {
                glm::vec3 corner((c & 1) ? 0.5f : -0.5f, (c & 2) ? 0.5f : -0.5f, (c & 4) ? 0.5f : -0.5f);
                glm::vec3 v = toView * (glm::vec3(model * glm::vec4(corner, 1.f)) - eye);
                if (v.z > kNearest) box.add({v.x / v.z, v.y / v.z});
            }
        } else {
            glm::vec3 axes2;
            for (int i = 0; i < 3; ++i) axes2[i] = glm::dot(glm::vec3(world[i]), glm::vec3(world[i])) * mr->size[i] * mr->size[i];
            const float radius = 0.5f * std::sqrt(axes2.x + axes2.y + axes2.z);
            const glm::vec3 v = toView * (middle - eye);
            if (v.z > kNearest + radius) {
                const glm::vec2 at(v.x / v.z, v.y / v.z);
                const float r = radius / (v.z - radius);
                box.add(at - r);
                box.add(at + r);
            }
        }
    }
    if (depth > 0)
        for (const Object* c : o.children()) addDrawn(*c, eye, toView, floorY, exact, box, depth - 1);
}

// The height of the highest middle of an opaque drawn part of `o` or of its children.
float topOf(const Object& o) {
    float top = o.position().y;
    if (!o.activeSelf()) return top;
    if (const auto* mr = o.get<MeshRenderer>(); mr && mr->enabled() && mr->color.a >= 0.999f)
        top = std::max(top, (o.worldMatrix() * glm::vec4(mr->offset, 1.f)).y);
    for (const Object* c : o.children())
        if (const auto* m = c->get<MeshRenderer>(); c->activeSelf() && m && m->enabled() && m->color.a >= 0.999f)
            top = std::max(top, (c->worldMatrix() * glm::vec4(m->offset, 1.f)).y);
    return top;
}

}  // namespace

float CameraFraming::aspect() { return kUiWidth / kUiHeight; }

void CameraFraming::apply(Camera& c, const Lens& l) {
    c.fieldOfView = 2.f * glm::degrees(std::atan(l.halfHeight));
    c.lensShift = {-l.centre.x / (l.halfHeight * aspect()), -l.centre.y / l.halfHeight};
}

void CameraFraming::created() {
    if (Object* o = scene().findAny("MainObj")) m = o->get<MainScript>();
    if (auto* c = object()->get<Camera>()) restFieldOfView_ = c->fieldOfView;
    lens_ = rest();
}

bool CameraFraming::matchOn() const { return m && (m->blueAttacking || m->redttacking) && !m->gameEndFlag; }

CameraFraming::Lens CameraFraming::rest() const { return {std::tan(glm::radians(restFieldOfView_ * 0.5f)), {0.f, 0.f}}; }

CameraFraming::Lens CameraFraming::wanted() const {
    glm::vec2 lo, hi;
    return wanted(lo, hi);
}

CameraFraming::Lens CameraFraming::wanted(glm::vec2& lo, glm::vec2& hi) const {
    lo = glm::vec2(0.f);
    hi = glm::vec2(0.f);
    if (!matchOn()) return rest();
    const Object& cam = *object();
    const glm::vec3 eye = cam.position();
    const glm::quat toView = glm::conjugate(cam.rotation());
    Box box;
    for (const Object* s : subjects) {
        if (!s) continue;
        // Someone at the camera's shoulder is framed by his head: the rest of him, tall at the
        // bottom edge of the picture, would cost everyone else half their size.
        const float ahead = (toView * (s->position() - eye)).z;
        const bool close = ahead < closeUpDistance;
        addDrawn(*s, eye, toView, close ? topOf(*s) - closeUpReach : -1e9f, close, box);
    }
    if (box.empty()) return rest();
    lo = box.lo;
    hi = box.hi;
    const glm::vec2 half = (box.hi - box.lo) * 0.5f;
    // The subjects go in the frame below the score bar: their box's middle sits that much low.
    float h = std::max(half.y / (1.f - scoreBar), half.x / aspect()) / (1.f - margin);
    h = std::clamp(h, std::tan(glm::radians(tightestFieldOfView * 0.5f)), std::tan(glm::radians(widestFieldOfView * 0.5f)));
    return {h, (box.hi + box.lo) * 0.5f + glm::vec2(0.f, scoreBar * h)};
}

void CameraFraming::lateUpdate() {
    if (engine().drawsNothing) return;
    Camera* c = object()->get<Camera>();
    if (!c) return;
    const float dt = float(engine().clock().deltaTime());
    glm::vec2 lo, hi;
    const Lens want = wanted(lo, hi);
    const bool on = matchOn();
    // Someone outside the picture now (a glide to the other end, a ball struck high) is caught up
    // with at once; otherwise the lens eases, so the picture does not twitch with every kick. A
    // shake is meant to be seen: the lens does not chase the shaken eye.
    const glm::vec2 reach(lens_.halfHeight * aspect(), lens_.halfHeight);
    const bool shaking = engine().tweens().isTweening(*object(), "shake");
    const bool urgent = on && !shaking &&
                        (glm::any(glm::lessThan(lo, lens_.centre - reach)) || glm::any(glm::greaterThan(hi, lens_.centre + reach)));
    const float zoomRate = !on ? restRate : urgent ? urgentRate : want.halfHeight > lens_.halfHeight ? openRate : closeRate;
    const float moveRate = !on ? restRate : urgent ? urgentRate : panRate;
    lens_.halfHeight += (want.halfHeight - lens_.halfHeight) * std::clamp(dt * zoomRate, 0.f, 1.f);
    lens_.centre += (want.centre - lens_.centre) * std::clamp(dt * moveRate, 0.f, 1.f);
    apply(*c, lens_);
}

}  // namespace bp
