/*
 * Links nested coroutines into one chain that the scheduler handles as a single routine. Awaiting
 * a child makes it current and jumps into it, and its end jumps back to the parent. beginWait()
 * notes in the shared state what the innermost coroutine waits for and when that began.
 */
#include "engine/routine/routine.h"

#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/routine/scheduler.h"
#include "engine/time/clock.h"

namespace bp {

// The old coroutine is destroyed first, and the source is emptied so that its destructor does not
// destroy the same one again.
Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    // A failed child does not hand control back: the whole routine ends.
    if (p.continuation && p.state && !p.state->error) {
        p.state->current = p.continuation;
        return p.continuation;
    }
    // Gives control back to the caller of resume(), which then finds either the error or a
    // finished top coroutine.
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::Awaiter::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
    child.promise().state = parent.promise().state;
    child.promise().continuation = parent;
    if (auto* s = parent.promise().state) s->current = child;
    return child;
}

namespace detail {
void beginWait(RoutineState* s, std::coroutine_handle<> h, WaitKind k, double seconds,
               std::function<bool()> until) {
    if (!s) return;
    s->current = h;
    s->wait = k;
    s->until = std::move(until);
    Engine* e = s->owner && s->owner->object() ? s->owner->object()->scene().engine() : nullptr;
    if (!e) return;
    const Clock& c = e->clock();
    // due() compares these, so a wait cannot end in the very frame or pass that began it.
    s->setFrame = c.frameCount();
    s->setTick = e->routines().tick();
    if (k == WaitKind::Scaled) s->target = c.time() + seconds;
    if (k == WaitKind::Real) s->target = c.unscaledTime() + seconds;
}
}  // namespace detail

// Behaviour's routine operations forward to the engine's scheduler.
void Behaviour::startRoutine(std::string name, Routine r) {
    // A refused routine is destroyed with r; none of its body has run, as it starts suspended.
    if (!object() || !object()->activeInHierarchy() || object()->destroyed()) return;
    engine().routines().start(this, std::move(name), std::move(r));
}
void Behaviour::stopRoutine(std::string_view name) {
    if (object() && object()->scene().engine()) engine().routines().stop(this, name);
}
void Behaviour::stopAllRoutines() {
    if (object() && object()->scene().engine()) engine().routines().stopAll(this);
}
bool Behaviour::isRoutineRunning(std::string_view name) const { return routineCount(name) > 0; }
int Behaviour::routineCount(std::string_view name) const {
    if (!object() || !object()->scene().engine()) return 0;
    return object()->scene().engine()->routines().count(this, name);
}

}  // namespace bp
