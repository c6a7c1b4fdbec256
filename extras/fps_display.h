// The match camera: glides toward a pose that follows the kick-off side and the ball's height,
// keeps the sound sources with it, and shakes on crossbar hits and goals.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/object.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>

namespace bp {

class MainScript;

class FPSDisplay : public BehaviourOf<FPSDisplay> {
public:
    std::string camId;           // "ChaseCam1" or "inGameCam1"; any other id keeps the camera still
    Object* soccerBall = nullptr;
    Object* soundSources_ = nullptr;
    Object* blue1 = nullptr;
    Object* red1 = nullptr;
    MainScript* m = nullptr;

    void created() override;
    void lateUpdate() override;

    void ShakeCamDirek();  // crossbar: 0.2 s, strength 0.5, 6 vibrations, randomness 10
    void ShakeCamGoal();   // goal: 1.35 s, strength 1, 12 vibrations, randomness 10

    struct Target {
        glm::vec3 position;
        glm::quat rotation;
        float rate;
    };
    // Where this camera heads now, or nothing for a camera that stays still.
    bool target(Target& out) const;
    static glm::quat pitchYaw(float pitchDeg, float yawDeg);
};

}  // namespace bp
