/*
 * Owns the started routines and resumes those whose wait is over, in two passes: resumeFrame() and
 * resumeEndOfFrame(). start() runs a routine up to its first wait, and resume() carries it on from
 * wait to wait until finish() frees it. A coroutine cannot be destroyed while it is executing, so
 * stopping a running one only sets a flag that resume() acts on afterwards. compact() drops
 * finished states once no resume is under way.
 */
#include "engine/routine/scheduler.h"

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/log/log.h"
#include "engine/time/clock.h"

#include <algorithm>

namespace bp {

RoutineScheduler::~RoutineScheduler() {
    for (auto& s : states_)
        if (s->top) s->top.destroy();
}

void RoutineScheduler::start(Behaviour* owner, std::string name, Routine r) {
    if (!r.valid()) return;
    auto st = std::make_unique<RoutineState>();
    st->name = std::move(name);
    st->owner = owner;
    auto h = r.release();
    h.promise().state = st.get();
    st->top = h;
    st->current = h;
    // The reference survives growth of states_, which may happen if the body starts more routines,
    // because each state sits behind a unique_ptr.
    RoutineState& ref = *st;
    states_.push_back(std::move(st));
    resume(ref);  // runs at once up to its first wait
}

void RoutineScheduler::resume(RoutineState& s) {
    if (s.finished || s.stopped) return;
    s.wait = WaitKind::None;
    s.running = true;
    ++resuming_;
    s.current.resume();
    --resuming_;
    // Has to be cleared before finish(), which leaves a running routine's coroutine alone.
    s.running = false;
    if (s.error) {
        try {
            std::rethrow_exception(s.error);
        } catch (const std::exception& e) {
            log::line("Routine '" + s.name + "' failed: " + e.what());
        } catch (...) {
            log::line("Routine '" + s.name + "' failed");
        }
        finish(s);
    } else if (s.top.done() || s.stopped) {
        finish(s);
    }
}

void RoutineScheduler::finish(RoutineState& s) {
    if (s.finished) return;
    s.finished = true;
    s.stopped = true;
    if (s.running) return;  // destroyed once it is back from its resume
    // Destroying the top frame also destroys the Routine objects living in it, and with them the
    // children it awaits.
    if (s.top) s.top.destroy();
    s.top = {};
    s.current = {};
}

void RoutineScheduler::stop(const Behaviour* owner, std::string_view name) {
    for (auto& s : states_)
        if (s->owner == owner && !s->finished && s->name == name) {
            s->stopped = true;
            if (!s->running) finish(*s);
        }
}

void RoutineScheduler::stopAll(const Behaviour* owner) {
    for (auto& s : states_)
        if (s->owner == owner && !s->finished) {
            s->stopped = true;
            if (!s->running) finish(*s);
        }
}

void RoutineScheduler::stopInactive() {
    for (auto& s : states_) {
        if (s->finished) continue;
        Object* o = s->owner->object();
        if (!o || !o->activeInHierarchy()) {
            s->stopped = true;
            if (!s->running) finish(*s);
        }
    }
}

int RoutineScheduler::count(const Behaviour* owner, std::string_view name) const {
    int n = 0;
    for (auto& s : states_)
        if (s->owner == owner && !s->stopped && !s->finished && s->name == name) ++n;
    return n;
}

bool RoutineScheduler::due(const RoutineState& s, bool endOfFrame) const {
    if (s.finished || s.stopped || s.running) return false;
    // A wait begun during end-of-frame pass 8 has setTick 8 and is not due in it; one begun at
    // tick 7 is.
    if (endOfFrame) return s.wait == WaitKind::EndOfFrame && s.setTick < tick_;
    // Even a wait of zero seconds lasts until the next frame.
    if (s.setFrame >= clock_.frameCount()) return false;
    switch (s.wait) {
        // The small tolerance keeps rounding in the clock's sums from costing an extra frame.
        case WaitKind::Scaled: return clock_.time() >= s.target - 1e-9;
        case WaitKind::Real: return clock_.unscaledTime() >= s.target - 1e-9;
        case WaitKind::NextFrame: return true;
        case WaitKind::Until: return !s.until || s.until();
        default: return false;
    }
}

void RoutineScheduler::resumeFrame() {
    ++tick_;
    const size_t n = states_.size();  // routines started now already ran to their first wait
    // Goes by index, since a resumed routine may append to states_ and invalidate iterators.
    for (size_t i = 0; i < n; ++i) {
        RoutineState& s = *states_[i];
        if (due(s, false)) resume(s);
    }
    compact();
}

void RoutineScheduler::resumeEndOfFrame() {
    ++tick_;
    const size_t n = states_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState& s = *states_[i];
        if (due(s, true)) resume(s);
    }
    compact();
}

void RoutineScheduler::compact() {
    // Erasing during a resume would shift the entries under the loop that is still running.
    if (resuming_) return;
    for (auto& s : states_)
        if (s->stopped && !s->finished && !s->running) finish(*s);
    states_.erase(std::remove_if(states_.begin(), states_.end(),
                                 [](const std::unique_ptr<RoutineState>& s) { return s->finished && !s->running; }),
                  states_.end());
}

}  // namespace bp
