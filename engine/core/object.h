// A scene object: name, tag, activation, a transform in its parent's space, and components.
#pragma once
#include "engine/core/component.h"
#include "engine/core/registry.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace bp {

// Ids are never reused within a process, so a stale id simply resolves to nothing.

class Object {
public:
    Object(Scene& scene, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }
    Scene& scene() const { return *scene_; }

    const std::string& name() const { return name_; }
    void setName(std::string n);
    const std::string& tag() const { return tag_; }
    void setTag(std::string t);
    bool compareTag(std::string_view t) const { return tag_ == t; }
    // Goes up whenever this object's name or tag changes, and differs between objects: a cheap
    // "still the same name and tag" for those who keep a copy.
    uint64_t labelStamp() const { return labelStamp_; }
    // The newest change of the local transform of this object or any above it (or of the
    // parent itself): unchanged means the world pose and scale are what they were.
    uint64_t chainStamp() const {
        uint64_t s = 0;
        for (const Object* o = this; o; o = o->parent_) s = s > o->stamp_ ? s : o->stamp_;
        return s;
    }

    // The newest change of a local scale up the chain (or of a parent): the world scale is a
    // product of local scales alone, so unchanged means lossyScale() is what it was.
    uint64_t scaleChainStamp() const {
        uint64_t s = 0;
        for (const Object* o = this; o; o = o->parent_) s = s > o->scaleStamp_ ? s : o->scaleStamp_;
        return s;
    }

    // Activation.
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool on);
    bool destroyed() const { return destroyed_; }

    // Tree.
    Object* parent() const { return parent_; }
    const std::vector<Object*>& children() const { return children_; }
    void setParent(Object* p, bool keepWorldPose = false);
    // Goes up whenever any object anywhere changes parent: lets caches of "what is above me" stay valid.
    static uint64_t hierarchyEpoch();
    // A direct child by name, or a slash path "a/b/c"; inactive children included.
    Object* findChild(std::string_view nameOrPath) const;
    int siblingIndex() const;

    // Transform (local to the parent; world values derived).
    const glm::vec3& localPosition() const { return localPos_; }
    const glm::quat& localRotation() const { return localRot_; }
    const glm::vec3& localScale() const { return localScale_; }
    void setLocalPosition(const glm::vec3& p) {
        localPos_ = p;
        touch();
    }
    void setLocalRotation(const glm::quat& q) {
        localRot_ = q;
        touch();
    }
    void setLocalScale(const glm::vec3& s) {
        localScale_ = s;
        touch();
        scaleStamp_ = stamp_;
    }
    glm::vec3 localEulerAngles() const;  // degrees, each in [0, 360)
    void setLocalEulerAngles(const glm::vec3& degrees);

    glm::mat4 localMatrix() const;
    glm::mat4 worldMatrix() const;
    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 eulerAngles() const;  // degrees, each in [0, 360)
    float eulerAngleX() const;      // eulerAngles().x, without working out the other two
    glm::vec3 lossyScale() const;
    void setPosition(const glm::vec3& world);
    void setRotation(const glm::quat& world);
    void setEulerAngles(const glm::vec3& degrees);
    // Where the renderer draws this object when that is not where it is: a body the physics moves
    // is drawn part of the way from its pose at the step before to its pose now (what is under it
    // goes with it). Null once anything up the chain has moved since it was given.
    const glm::mat4* drawnMatrix() const { return drawnAt_ != 0 && drawnAt_ == chainStamp() ? &drawn_ : nullptr; }
    void setDrawnMatrix(const glm::mat4& m) {
        drawn_ = m;
        drawnAt_ = chainStamp();
    }
    void clearDrawnMatrix() { drawnAt_ = 0; }
    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }

    // Components.
    template <class T, class... Args>
    T& add(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* get() const {
        // Game code asks for the same few components of the same objects every frame; the answer
        // (found or not) is remembered per type until a component comes or the object is torn down.
        const std::type_info* key = &typeid(T);
        for (const auto& [k, c] : found_)
            if (k == key) return static_cast<T*>(c);
        T* hit = nullptr;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) {
                hit = t;
                break;
            }
        found_.push_back({key, hit});
        return hit;
    }
    template <class T>
    std::vector<T*> getAll() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* getInChildren(bool includeInactive = false) const {
        if (auto* t = get<T>()) return t;
        for (auto* ch : children_) {
            if (!includeInactive && !ch->active_) continue;
            if (auto* t = ch->getInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    void attach(std::unique_ptr<Component> c);

private:
    friend class Scene;
    friend class Component;
    void refreshLive();  // re-evaluates live state of this subtree's components
    // The world pose is derived on demand and kept until this object or one above it moves:
    // every local change takes a fresh stamp, and a kept pose is good while no stamp up the
    // chain is newer than the one it was worked out at.
    void touch() { stamp_ = ++g_stamp_; }
    bool cacheFresh() const;
    void refreshCache() const;
    static inline uint64_t g_stamp_ = 0;

    Scene* scene_;
    ObjectId id_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool active_ = true;
    bool destroyed_ = false;
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    glm::vec3 localPos_{0.f};
    glm::quat localRot_{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale_{1.f};
    std::vector<std::unique_ptr<Component>> components_;
    // What get<T>() found per type, as the T* it returned.
    mutable std::vector<std::pair<const std::type_info*, void*>> found_;
    uint64_t stamp_ = ++g_stamp_;
    uint64_t labelStamp_ = ++g_stamp_;
    uint64_t scaleStamp_ = ++g_stamp_;
    mutable uint64_t cachedAt_ = 0;
    mutable glm::mat4 worldMatrix_{1.f};
    mutable glm::quat worldRot_{1.f, 0.f, 0.f, 0.f};
    mutable glm::vec3 worldScale_{1.f};
    glm::mat4 drawn_{1.f};
    uint64_t drawnAt_ = 0;
};

// A handle to an object that outlives frames: reads as nothing once the object is gone.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(Object* o) : id_(o ? o->id() : 0) {}  // NOLINT: implicit on purpose
    Object* get() const;
    Object* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    ObjectId id() const { return id_; }
    bool operator==(const ObjectRef& o) const { return id_ == o.id_; }

private:
    ObjectId id_ = 0;
};

}  // namespace bp
