/*
 * Keeps running tweens in one list and moves them on at each advance(), writing blended values to
 * their objects. Starting a tween first cancels the live one on the same object and property, so
 * two never fight over a value. Cancelling only marks an entry dead; advance() erases dead entries
 * after its loop and then calls the completion handlers. Shakes share this path but walk a list of
 * offsets instead of blending from one value to another.
 */
#include "engine/tween/tween.h"

#include "engine/core/object.h"
#include "engine/random/random.h"
#include "engine/time/clock.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace bp {

// The returned reference points into tweens_, so callers must fill it in before the list changes
// again.
TweenManager::Tween& TweenManager::add(Object& target, std::string property, double duration, TweenOptions opts) {
    cancel(target, property);
    Tween t;
    t.id = next_++;
    t.target = target.id();
    t.property = std::move(property);
    t.duration = std::max(0.0, duration);
    t.opts = std::move(opts);
    tweens_.push_back(std::move(t));
    return tweens_.back();
}

TweenId TweenManager::start(Object& target, std::string property, glm::vec4 from, glm::vec4 to, double duration,
                            std::function<void(Object&, const glm::vec4&)> apply, TweenOptions opts) {
    Tween& t = add(target, std::move(property), duration, std::move(opts));
    t.from = from;
    t.to = to;
    t.apply = std::move(apply);
    return t.id;
}

TweenId TweenManager::moveLocal(Object& o, const glm::vec3& to, double duration, TweenOptions opts) {
    return start(o, "localPosition", glm::vec4(o.localPosition(), 0), glm::vec4(to, 0), duration,
                 [](Object& x, const glm::vec4& v) { x.setLocalPosition(glm::vec3(v)); }, std::move(opts));
}

TweenId TweenManager::scaleLocal(Object& o, const glm::vec3& to, double duration, TweenOptions opts) {
    return start(o, "localScale", glm::vec4(o.localScale(), 0), glm::vec4(to, 0), duration,
                 [](Object& x, const glm::vec4& v) { x.setLocalScale(glm::vec3(v)); }, std::move(opts));
}

TweenId TweenManager::value(Object& owner, std::string property, float from, float to, double duration,
                            std::function<void(float)> set, TweenOptions opts) {
    // The float fills all four components, and only x is read back.
    return start(owner, std::move(property), glm::vec4(from), glm::vec4(to), duration,
                 [set = std::move(set)](Object&, const glm::vec4& v) { set(v.x); }, std::move(opts));
}

TweenId TweenManager::shakePosition(Object& o, double duration, const glm::vec3& strength, int vibrato,
                                    float randomness, bool snapping, bool fadeOut) {
    // A running shake is put back first, so shakes never drift the object away from its rest.
    for (auto& t : tweens_)
        if (!t.dead && t.target == o.id() && t.property == "shake") kill(t, true);
    TweenOptions opts;
    opts.ease = Ease::Linear;
    Tween& t = add(o, "shake", duration, std::move(opts));
    // Read after the old shake was cancelled, so this is the rest position and not a shaken one.
    t.base = o.localPosition();
    // vibrato counts segments per second: 10 over 0.5 s gives n = 5, which means four kicks
    // between two zero offsets. The minimum of 2 leaves at least one kick.
    int n = std::max(2, int(std::lround(vibrato * duration)));
    glm::vec3 prev(0.f, 0.f, 1.f);
    t.path.push_back(glm::vec3(0.f));
    for (int i = 0; i < n - 1; ++i) {
        // With n = 5 the kicks shrink as 1, 0.8, 0.6 and 0.4.
        float fade = fadeOut ? float(n - i) / float(n) : 1.f;
        // Each kick points roughly against the last one, turned by up to `randomness` degrees.
        glm::vec3 d = -prev;
        float yaw = glm::radians(rng().range(-randomness, randomness));
        float pitch = glm::radians(rng().range(-randomness, randomness));
        glm::vec3 r(d.x * std::cos(yaw) - d.z * std::sin(yaw), d.y, d.x * std::sin(yaw) + d.z * std::cos(yaw));
        r = glm::vec3(r.x, r.y * std::cos(pitch) - r.z * std::sin(pitch), r.y * std::sin(pitch) + r.z * std::cos(pitch));
        if (glm::length(r) < 1e-4f) r = glm::vec3(1, 0, 0);
        r = glm::normalize(r);
        prev = r;
        glm::vec3 off = r * strength * fade;
        off = glm::clamp(off, -strength, strength);
        if (snapping) off = glm::round(off);
        t.path.push_back(off);
    }
    t.path.push_back(glm::vec3(0.f));
    // Only cancelling needs this; a shake that runs out ends on the zero offset anyway.
    t.onCancel = [base = t.base](Object& x) { x.setLocalPosition(base); };
    return t.id;
}

void TweenManager::applyShake(Tween& t, Object& o, float k) {
    float f = k * float(t.path.size() - 1);
    // With six points, k = 0.5 gives f = 2.5, halfway between points 2 and 3. At k = 1, f is 5 and
    // the cap holds i at 4 with frac 1, so the last point is reached without reading past it.
    size_t i = std::min(t.path.size() - 2, size_t(f));
    float frac = f - float(i);
    o.setLocalPosition(t.base + t.path[i] + (t.path[i + 1] - t.path[i]) * frac);
}

void TweenManager::kill(Tween& t, bool restore) {
    if (t.dead) return;
    // Set before onCancel runs, so a handler that cancels the same tween again returns at the
    // check above.
    t.dead = true;
    if (restore && t.onCancel)
        if (Object* o = resolveObject(t.target)) t.onCancel(*o);
}

void TweenManager::cancel(TweenId id) {
    for (auto& t : tweens_)
        if (t.id == id) kill(t, true);
}

void TweenManager::cancel(const Object& o, std::string_view property) {
    for (auto& t : tweens_)
        if (!t.dead && t.target == o.id() && t.property == property) kill(t, true);
}

void TweenManager::cancelAll(const Object& o) {
    for (auto& t : tweens_)
        if (!t.dead && t.target == o.id()) kill(t, true);
}

// An id already erased by advance() is not found and counts as not running.
bool TweenManager::isRunning(TweenId id) const {
    for (auto& t : tweens_)
        if (t.id == id) return !t.dead;
    return false;
}

bool TweenManager::isTweening(const Object& o, std::string_view property) const {
    for (auto& t : tweens_)
        if (!t.dead && t.target == o.id() && t.property == property) return true;
    return false;
}

size_t TweenManager::size() const {
    return size_t(std::count_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return !t.dead; }));
}

void TweenManager::advance() {
    const size_t n = tweens_.size();
    std::vector<std::function<void()>> done;
    for (size_t i = 0; i < n; ++i) {
        Tween& t = tweens_[i];
        if (t.dead) continue;
        Object* o = resolveObject(t.target);
        if (!o || o->destroyed()) {
            // A tween whose object is gone ends without calling onComplete or onCancel.
            t.dead = true;
            continue;
        }
        // Real-time tweens ignore the time scale, so they keep moving while it is 0.
        double dt = t.opts.realTime ? clock_.unscaledDeltaTime() : clock_.deltaTime();
        t.elapsed += dt;
        // With delay 0.2, duration 0.5 and 0.3 elapsed, active is 0.1 and k is 0.2. The start
        // value was taken when the tween was created, not when the delay ends.
        double active = t.elapsed - t.opts.delay;
        if (active < 0) continue;
        // A zero duration jumps straight to the end and avoids dividing by zero.
        float k = t.duration <= 0 ? 1.f : float(std::min(1.0, active / t.duration));
        if (!t.path.empty()) {
            applyShake(t, *o, k);
        } else {
            float e = t.opts.ease == Ease::Curve ? t.opts.curve.evaluate(k) : applyEase(t.opts.ease, k);
            t.apply(*o, t.from + (t.to - t.from) * e);
        }
        if (k >= 1.f) {
            t.dead = true;
            // Copied out because the tween is erased before its handler runs.
            if (t.opts.onComplete) done.push_back(t.opts.onComplete);
        }
    }
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return t.dead; }),
                  tweens_.end());
    // Completion handlers may start new tweens, so they run once the list is settled.
    for (auto& f : done) f();
}

}  // namespace bp
