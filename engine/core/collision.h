// What a behaviour is told about a contact or a trigger overlap.
#pragma once
#include <glm/vec3.hpp>
#include <string>
#include <vector>

namespace bp {

class Object;

struct ContactPoint {
    glm::vec3 point{0.f};
    glm::vec3 normal{0.f};  // from the other collider towards this one
};

struct Collision {
    Object* other = nullptr;        // the object that owns the other collider
    std::string otherName;          // that object's name
    std::string otherTag;           // that object's tag
    std::vector<ContactPoint> contacts;
    glm::vec3 velocity{0.f};        // this body's linear velocity after the step
    glm::vec3 otherVelocity{0.f};   // the other body's linear velocity after the step
    glm::vec3 relativeVelocity{0.f};
};

struct TriggerEvent {
    Object* other = nullptr;        // the object whose collider entered or left the trigger
    std::string otherName;
    std::string otherTag;
};

}  // namespace bp
