// A behaviour is the game's unit of logic: hooks in creation order, and timed routines it owns.
#pragma once
#include "engine/core/component.h"
#include "engine/core/collision.h"
#include "engine/routine/routine.h"

#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace bp {

// The hooks a behaviour may override, so the frame and the contact events skip the ones that
// would run an empty body.
enum Hook : uint16_t {
    kHookFixedUpdate = 1 << 0,
    kHookUpdate = 1 << 1,
    kHookLateUpdate = 1 << 2,
    kHookCollisionEnter = 1 << 3,
    kHookCollisionStay = 1 << 4,
    kHookCollisionExit = 1 << 5,
    kHookTriggerEnter = 1 << 6,
    kHookTriggerExit = 1 << 7,
    kHookCollision = kHookCollisionEnter | kHookCollisionStay | kHookCollisionExit,
    kHookTrigger = kHookTriggerEnter | kHookTriggerExit,
    kHookAll = 0xff,
};

class Behaviour : public Component {
public:
    bool isBehaviour() const override { return true; }
    // Whether this behaviour has its own body for any of `hooks`. Exact for behaviours made
    // through BehaviourOf<T> (when T is the object's real type); every other one hears all.
    bool hears(uint16_t hooks) const { return (hooks_ & hooks) != 0; }

    // Hooks. created() runs once the object and its scene references are in place.
    virtual void created() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionStay(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}
    virtual void onTriggerEnter(const TriggerEvent&) {}
    virtual void onTriggerExit(const TriggerEvent&) {}

    // Timed routines, by name. Starting one on an inactive object does nothing.
    void startRoutine(std::string name, Routine routine);
    void stopRoutine(std::string_view name);  // every running instance of that name
    void stopAllRoutines();
    bool isRoutineRunning(std::string_view name) const;
    int routineCount(std::string_view name) const;

    bool started() const { return started_; }
    uint64_t creationOrder() const { return order_; }

protected:
    uint16_t hooks_ = kHookAll;
    const std::type_info* hooksOf_ = nullptr;  // the type hooks_ was worked out for

private:
    friend class Scene;
    bool started_ = false;
    bool createdCalled_ = false;
    uint64_t order_ = 0;
};

namespace detail {
// A hook counts as overridden unless the name found in T is Behaviour's own (one that cannot be
// named from here, a private override, counts as overridden).
template <class Sig>
using BehaviourMember = Sig Behaviour::*;

#define BP_HOOK_OVERRIDDEN(T, name, Sig)                                                          \
    [] {                                                                                           \
        if constexpr (requires { &T::name; })                                                      \
            return !std::is_same_v<decltype(&T::name), BehaviourMember<Sig>>;                       \
        else                                                                                       \
            return true;                                                                           \
    }()

template <class T>
constexpr uint16_t hooksOf() {
    uint16_t h = 0;
    if (BP_HOOK_OVERRIDDEN(T, fixedUpdate, void())) h |= kHookFixedUpdate;
    if (BP_HOOK_OVERRIDDEN(T, update, void())) h |= kHookUpdate;
    if (BP_HOOK_OVERRIDDEN(T, lateUpdate, void())) h |= kHookLateUpdate;
    if (BP_HOOK_OVERRIDDEN(T, onCollisionEnter, void(const Collision&))) h |= kHookCollisionEnter;
    if (BP_HOOK_OVERRIDDEN(T, onCollisionStay, void(const Collision&))) h |= kHookCollisionStay;
    if (BP_HOOK_OVERRIDDEN(T, onCollisionExit, void(const Collision&))) h |= kHookCollisionExit;
    if (BP_HOOK_OVERRIDDEN(T, onTriggerEnter, void(const TriggerEvent&))) h |= kHookTriggerEnter;
    if (BP_HOOK_OVERRIDDEN(T, onTriggerExit, void(const TriggerEvent&))) h |= kHookTriggerExit;
    return h;
}
#undef BP_HOOK_OVERRIDDEN
}  // namespace detail

// The base of the game's behaviours: a copy by copy construction, and the hooks T overrides.
template <class T>
class BehaviourOf : public Cloneable<T, Behaviour> {
public:
    BehaviourOf() {
        this->hooks_ = detail::hooksOf<T>();
        this->hooksOf_ = &typeid(T);
    }
};

}  // namespace bp
