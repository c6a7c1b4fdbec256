// Figures of the online screens (the search panel's four, the end panel's four) are real kit
// figures standing in the world in front of the camera, placed so they show at a given point of
// the virtual screen whatever the camera is doing.
#pragma once
#include "engine/core/behaviour.h"

#include <glm/vec2.hpp>

namespace bp::online {

// Where a figure under a stage shows: a point of the virtual screen (its middle), how far in
// front of the camera it stands, and how far it turns from facing the camera (degrees).
class ScreenFigure : public BehaviourOf<ScreenFigure> {
public:
    glm::vec2 screen{0.f, 0.f};
    float distance = 9.f;
    float turn = 0.f;
    float height = 2.36f;  // boots to the top of the head
};

// Keeps its object on the live camera's pose while active, so the figures stay put on the
// screen while the camera moves.
class CameraStage : public BehaviourOf<CameraStage> {
public:
    void lateUpdate() override;
};

// Puts the stage on the live camera (the highest depth among live cameras) and its figures at
// their points of the screen.
void standBeforeCamera(Scene& s, Object& stage);

}  // namespace bp::online
