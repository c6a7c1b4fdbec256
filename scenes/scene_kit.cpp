/*
 * Small helpers the scene builders use to make objects and fill in their components. Those that
 * create an object go through node for its name, parent, local position and tag, then add the
 * component they are for. They return references, so a caller can go on adjusting the result, as
 * buildGoal does when it scales its node. clickButton is layered on button and label.
 */
#include "scenes/scene_kit.h"

namespace bp::kit {

Object& node(Scene& s, const std::string& name, Object* parent, glm::vec3 localPos, const std::string& tag) {
    Object& o = s.create(name, parent);
    o.setLocalPosition(localPos);
    // With no tag given, the object keeps whatever tag create left it with.
    if (!tag.empty()) o.setTag(tag);
    return o;
}

PhysicMaterial material(float friction, float bounce, Combine bounceCombine) {
    PhysicMaterial m;
    m.friction = friction;
    m.bounciness = bounce;
    m.bounceCombine = bounceCombine;
    return m;
}

MeshRenderer& mesh(Object& o, MeshKind kind, glm::vec3 size, glm::vec4 color, glm::vec3 offset,
                   const std::string& texture) {
    auto& m = o.add<MeshRenderer>();
    m.mesh = kind;
    m.size = size;
    m.color = color;
    m.offset = offset;
    m.texture = texture;
    return m;
}

Object& staticBox(Scene& s, const std::string& name, Object* parent, glm::vec3 localPos, glm::vec3 size,
                  const PhysicMaterial& mat, const std::string& tag, const glm::vec4* color) {
    Object& o = node(s, name, parent, localPos, tag);
    auto& c = o.add<BoxCollider>();
    c.size = size;
    c.material = mat;
    // Without a color the box collides but gets no mesh here. The side walls and nets use this to
    // add their own mesh, with another size or texture; the back walls stay undrawn.
    if (color) mesh(o, MeshKind::Box, size, *color);
    return o;
}

Object& triggerBox(Scene& s, const std::string& name, Object* parent, glm::vec3 localPos, glm::vec3 size,
                   const std::string& tag) {
    Object& o = node(s, name, parent, localPos, tag);
    auto& c = o.add<BoxCollider>();
    c.size = size;
    c.isTrigger = true;
    return o;
}

Object& panel(Scene& s, const std::string& name, Object* parent, float alpha, bool active, glm::vec2 size,
              glm::vec2 pos) {
    Object& o = node(s, name, parent, glm::vec3(pos, 0.f));
    auto& p = o.add<Panel>();
    p.size = size;
    p.alpha = alpha;
    o.setActive(active);
    return o;
}

Object& label(Scene& s, const std::string& name, Object* parent, glm::vec2 pos, const std::string& text,
              int fontSize, glm::vec4 color) {
    Object& o = node(s, name, parent, glm::vec3(pos, 0.f));
    auto& l = o.add<Label>();
    l.text = text;
    l.fontSize = fontSize;
    l.color = color;
    // The box follows the font size, not the text: size 20 gives 160 by 28 however long the
    // caption is.
    l.size = {float(fontSize) * 8.f, float(fontSize) * 1.4f};
    return o;
}

Object& sprite(Scene& s, const std::string& name, Object* parent, glm::vec2 pos, const std::string& frame,
               glm::vec2 size) {
    Object& o = node(s, name, parent, glm::vec3(pos, 0.f));
    auto& sp = o.add<Sprite>();
    sp.frame = frame;
    sp.size = size;
    return o;
}

Object& button(Scene& s, const std::string& name, Object* parent, glm::vec2 pos, glm::vec2 size,
               std::function<void()> onPress, std::function<void()> onRelease, const std::string& caption) {
    Object& o = node(s, name, parent, glm::vec3(pos, 0.f));
    auto& b = o.add<Button>();
    b.size = size;
    b.onPress = std::move(onPress);
    b.onRelease = std::move(onRelease);
    // The caption is stored as the key hint; no label is made for it here.
    b.keyHint = caption;
    return o;
}

Object& clickButton(Scene& s, const std::string& name, Object* parent, glm::vec2 pos, glm::vec2 size,
                    std::function<void()> onClick, const std::string& operation, const std::string& caption,
                    const std::string& frame, int fontSize) {
    // The click handler goes in as onRelease and onPress stays empty, so the action belongs to
    // letting go of the button.
    Object& o = button(s, name, parent, pos, size, {}, std::move(onClick));
    auto* b = o.get<Button>();
    b->operation = operation;
    b->frame = frame;
    // Only the plain "button" frame has its pressed picture set; other frames keep the component's
    // default.
    if (frame == "button") b->pressedFrame = "buttonPressed";
    // The caption is a child named after its button, so "menuButton" would get
    // "menuButtonCaption".
    if (!caption.empty()) label(s, name + "Caption", &o, {0.f, 0.f}, caption, fontSize);
    return o;
}

}  // namespace bp::kit
