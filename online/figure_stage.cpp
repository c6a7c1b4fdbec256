/*
 * Places figures in a camera's space by giving their stage the camera's pose and turning each
 * screen point into a local offset. CameraStage repeats this on each late update; MainScript also
 * calls standBeforeCamera directly when a panel opens.
 */
#include "online/figure_stage.h"

#include "engine/core/scene.h"
#include "engine/gfx/renderable.h"
#include "engine/ui/widgets.h"

#include <cmath>
#include <glm/trigonometric.hpp>

namespace bp::online {

namespace {
const Camera* liveCamera(const Scene& s, Object** at) {
    const Camera* best = nullptr;
    s.forEach(
        [&](Object& o) {
            // The strict comparison keeps the first camera found when two share the highest depth.
            if (auto* c = o.get<Camera>(); c && c->isLive() && (!best || c->depth > best->depth)) {
                best = c;
                *at = &o;
            }
        },
        true);
    return best;
}
}  // namespace

void standBeforeCamera(Scene& s, Object& stage) {
    Object* camObj = nullptr;
    const Camera* cam = liveCamera(s, &camObj);
    if (!cam) return;
    stage.setPosition(camObj->position());
    stage.setRotation(camObj->rotation());
    const float fov = cam->fieldOfView;
    for (Object* child : stage.children()) {
        auto* f = child->get<ScreenFigure>();
        // A figure put away (others move hidden figures out of sight) is left where it was put.
        if (!f || !child->activeSelf()) continue;
        // With a 60 degree field of view and distance 9, halfH is tan(30°) * 9, about 5.2, so a
        // screen.y of kUiHeight / 2 gives 5.2 before the feet offset.
        const float halfH = std::tan(glm::radians(fov * 0.5f)) * f->distance;
        const float halfW = halfH * kUiWidth / kUiHeight;
        glm::vec3 p{f->screen.x / (kUiWidth * 0.5f) * halfW, f->screen.y / (kUiHeight * 0.5f) * halfH, f->distance};
        p.y -= f->height * 0.5f;  // the figure stands on its feet
        child->setLocalPosition(p);
        child->setLocalEulerAngles({0.f, 180.f + f->turn, 0.f});
    }
}

void CameraStage::lateUpdate() {
    for (Object* child : object()->children())
        if (child->activeSelf()) return standBeforeCamera(scene(), *object());
}

}  // namespace bp::online
