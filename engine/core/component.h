// Components live on scene objects; behaviours are components with the game's hooks.
#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace bp {

class Object;
class Scene;
class Engine;
struct Collision;
struct TriggerEvent;

class Component {
public:
    virtual ~Component() = default;

    Object* object() const { return object_; }
    Scene& scene() const;
    Engine& engine() const;

    // Enabled components of objects active in the whole hierarchy are live.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isLive() const { return live_; }

    // A deep copy for template copies; the copy is attached to a new object by the scene.
    virtual std::unique_ptr<Component> clone() const = 0;

    // Lifecycle: live turns on (object activated, component enabled or added to a live object),
    // live turns off, and the component's object is destroyed.
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    virtual bool isBehaviour() const { return false; }

private:
    friend class Object;
    friend class Scene;
    Object* object_ = nullptr;
    bool enabled_ = true;
    bool live_ = false;
};

// Cloneable<T, Base> gives a component its copy by copy construction.
template <class T, class Base = Component>
class Cloneable : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
};

}  // namespace bp
