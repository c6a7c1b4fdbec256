// Tweens: a value of an object moves from where it is to a target over a time, eased. A new
// tween of the same property on the same object replaces the running one. Tweens hold their
// object by id and drop themselves when it is gone.
#pragma once
#include "engine/core/registry.h"
#include "engine/tween/ease.h"

#include <functional>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <deque>
#include <vector>

namespace bp {

class Clock;
class Object;
using TweenId = uint64_t;

struct TweenOptions {
    Ease ease = kDefaultEase;
    Curve curve;                 // used when ease is Ease::Curve
    bool realTime = false;       // runs through pauses (time scale 0)
    double delay = 0;
    std::function<void()> onComplete;
};

class TweenManager {
public:
    explicit TweenManager(const Clock& clock) : clock_(clock) {}

    // The general form: `apply` writes the eased value (components beyond the first unused for floats).
    TweenId start(Object& target, std::string property, glm::vec4 from, glm::vec4 to, double duration,
                  std::function<void(Object&, const glm::vec4&)> apply, TweenOptions opts = {});

    TweenId moveLocal(Object& o, const glm::vec3& to, double duration, TweenOptions opts = {});
    TweenId scaleLocal(Object& o, const glm::vec3& to, double duration, TweenOptions opts = {});
    // A float owned by an object, e.g. a joint limit, written through `set` every frame.
    TweenId value(Object& owner, std::string property, float from, float to, double duration,
                  std::function<void(float)> set, TweenOptions opts = {});
    // Shakes the local position around where it is and puts it back at the end.
    TweenId shakePosition(Object& o, double duration, const glm::vec3& strength, int vibrato = 10,
                          float randomness = 90.f, bool snapping = false, bool fadeOut = true);

    void cancel(TweenId id);
    void cancel(const Object& o, std::string_view property);
    void cancelAll(const Object& o);
    bool isRunning(TweenId id) const;
    bool isTweening(const Object& o, std::string_view property) const;
    size_t size() const;  // running tweens

    void advance();  // phase 5 of the frame

private:
    struct Tween {
        TweenId id;
        ObjectId target;
        std::string property;
        glm::vec4 from, to;
        double duration, elapsed = 0;
        TweenOptions opts;
        std::function<void(Object&, const glm::vec4&)> apply;
        std::function<void(Object&)> onCancel;  // a shake puts its object back
        std::vector<glm::vec3> path;            // shake waypoints (offsets)
        glm::vec3 base{0.f};
        bool dead = false;
    };
    Tween& add(Object& target, std::string property, double duration, TweenOptions opts);
    void kill(Tween& t, bool restore);
    static void applyShake(Tween& t, Object& o, float k);

    const Clock& clock_;
    std::deque<Tween> tweens_;  // stable references while game code starts tweens mid-pass
    TweenId next_ = 1;
};

}  // namespace bp
