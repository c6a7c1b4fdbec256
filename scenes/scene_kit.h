// Small constructors the game scene is assembled from: solid and trigger boxes, meshes, and the
// UI widgets, each a named (and tagged) scene object.
#pragma once
#include "engine/core/scene.h"
#include "engine/gfx/renderable.h"
#include "engine/physics_scene/components.h"
#include "engine/ui/widgets.h"

#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>

namespace bp::kit {

Object& node(Scene& s, const std::string& name, Object* parent = nullptr, glm::vec3 localPos = glm::vec3(0.f),
             const std::string& tag = {});
// A static box collider (no body), optionally drawn.
Object& staticBox(Scene& s, const std::string& name, Object* parent, glm::vec3 localPos, glm::vec3 size,
                  const PhysicMaterial& mat, const std::string& tag = {}, const glm::vec4* color = nullptr);
Object& triggerBox(Scene& s, const std::string& name, Object* parent, glm::vec3 localPos, glm::vec3 size,
                   const std::string& tag);
MeshRenderer& mesh(Object& o, MeshKind kind, glm::vec3 size, glm::vec4 color, glm::vec3 offset = glm::vec3(0.f),
                   const std::string& texture = {});
PhysicMaterial material(float friction, float bounce, Combine bounceCombine = Combine::Average);

// UI: positions are in the virtual screen (origin at the centre, y up), local to the parent.
Object& panel(Scene& s, const std::string& name, Object* parent, float alpha, bool active,
              glm::vec2 size = {kUiWidth, kUiHeight}, glm::vec2 pos = {0.f, 0.f});
Object& label(Scene& s, const std::string& name, Object* parent, glm::vec2 pos, const std::string& text,
              int fontSize = 28, glm::vec4 color = {1.f, 1.f, 1.f, 1.f});
Object& sprite(Scene& s, const std::string& name, Object* parent, glm::vec2 pos, const std::string& frame,
               glm::vec2 size = {100.f, 100.f});
Object& button(Scene& s, const std::string& name, Object* parent, glm::vec2 pos, glm::vec2 size,
               std::function<void()> onPress, std::function<void()> onRelease = {},
               const std::string& caption = {});

// A click (press, then release over it) that runs an operation of a behaviour on a named
// object, found when clicked, so a button never holds a behaviour that was replaced.
template <class T>
std::function<void()> call(Scene& s, std::string objectName, void (T::*op)()) {
    return [&s, objectName = std::move(objectName), op] {
        if (Object* o = s.findAny(objectName))
            if (auto* c = o->get<T>()) (c->*op)();
    };
}
// A button whose click runs `operation` (its name, so journeys can tap it by what it does).
// Drawn with `frame` (empty: an invisible hit area) and a caption label child when given.
Object& clickButton(Scene& s, const std::string& name, Object* parent, glm::vec2 pos, glm::vec2 size,
                    std::function<void()> onClick, const std::string& operation,
                    const std::string& caption = {}, const std::string& frame = "button", int fontSize = 30);

}  // namespace bp::kit
