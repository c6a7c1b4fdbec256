// A behaviour is the game's unit of logic: hooks in creation order, and timed routines it owns.
#pragma once
#include "engine/core/component.h"
#include "engine/core/collision.h"
#include "engine/routine/routine.h"

namespace bp {

class Behaviour : public Component {
public:
    bool isBehaviour() const override { return true; }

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

private:
    friend class Scene;
    bool started_ = false;
    bool createdCalled_ = false;
    uint64_t order_ = 0;
};

template <class T>
using BehaviourOf = Cloneable<T, Behaviour>;

}  // namespace bp
