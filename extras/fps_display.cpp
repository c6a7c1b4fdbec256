/*
 * Each late update asks target() for a pose chosen by camId and covers part of the way there, then
 * brings the sound sources along. Without a match controller there is no pose, so the camera stays
 * put.
 */
#include "extras/fps_display.h"

#include "engine/core/engine.h"
#include "match/main_script.h"

#include <algorithm>

namespace bp {

void FPSDisplay::created() {
    if (Object* o = scene().findAny("MainObj")) m = o->get<MainScript>();
}

// The right-hand factor acts first: pitch about x, then yaw about the upright axis, which keeps
// the horizon level.
glm::quat FPSDisplay::pitchYaw(float pitch, float yaw) {
    return glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)) * glm::angleAxis(glm::radians(pitch), glm::vec3(1, 0, 0));
}

// With neither side attacking, the blue side's pose is used at the quicker rate of 5.5.
bool FPSDisplay::target(Target& t) const {
    if (!m) return false;
    const bool blue = m->blueAttacking, red = m->redttacking;
    if (camId == "ChaseCam1") {
        float h = soccerBall && soccerBall->position().y >= 7.f ? 13.5f : 12.7f;
        if (red && !blue) t = {{14.4f, h, 13.12f}, pitchYaw(36, -128), 1.5f};
        else t = {{14.4f, h, -13.12f}, pitchYaw(36, -52), blue ? 1.5f : 5.5f};
        return true;
    }
    if (camId == "inGameCam1") {
        if (red && !blue) {
            if (!red1) return false;
            t = {{3.5f, 4.587f, red1->position().z + 2.f}, pitchYaw(22, -168), 1.5f};
        } else {
            if (!blue1) return false;
            t = {{blue ? 3.5f : 2.84f, 4.587f, blue1->position().z - 2.f}, pitchYaw(22, -18), blue ? 1.5f : 5.5f};
        }
        return true;
    }
    return false;
}

void FPSDisplay::lateUpdate() {
    Object& cam = *object();
    Target t;
    // A shake owns the position while it runs; the glide resumes from wherever it leaves off.
    bool shaking = engine().tweens().isTweening(cam, "shake");
    if (target(t)) {
        float dt = float(engine().clock().deltaTime());
        // The clamp stops a long frame overshooting: 0.25 s at rate 5.5 gives 1.375, cut to 1,
        // which lands exactly on the target.
        float k = std::clamp(dt * t.rate, 0.f, 1.f);
        if (!shaking) cam.setPosition(cam.position() + (t.position - cam.position()) * k);
        cam.setRotation(glm::slerp(cam.rotation(), t.rotation, k));
    }
    // Done after the move, so the sources get this frame's position, and for still cameras too.
    if (soundSources_) soundSources_->setPosition(cam.position());
}

void FPSDisplay::ShakeCamDirek() { engine().tweens().shakePosition(*object(), 0.2, glm::vec3(0.5f), 6, 10, false); }

void FPSDisplay::ShakeCamGoal() { engine().tweens().shakePosition(*object(), 1.35, glm::vec3(1.f), 12, 10, false); }

}  // namespace bp
