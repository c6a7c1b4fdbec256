// Timed routines: C++20 coroutines owned by a behaviour, resumed by the scheduler in the frame
// order. A routine's waits are co_awaits:
//   co_await WaitForSeconds(0.3);          scaled time
//   co_await WaitForSecondsRealtime(0.3);  real time
//   co_await NextFrame{};  co_await EndOfFrame{};
//   co_await WaitUntil{[&]{ return transfer.finished(); }};
//   co_await otherRoutine();               runs another routine to its end first
// Take routine parameters by value: a reference dangles after the first wait.
#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <string>

namespace bp {

class Behaviour;

enum class WaitKind { None, Scaled, Real, NextFrame, EndOfFrame, Until };

// Shared by every coroutine of one started routine (the top one and those it awaits).
struct RoutineState {
    std::string name;
    Behaviour* owner = nullptr;
    std::coroutine_handle<> top;
    std::coroutine_handle<> current;
    WaitKind wait = WaitKind::None;
    double target = 0;        // seconds, scaled or real
    uint64_t setFrame = 0;    // frame in which the wait began
    uint64_t setTick = 0;     // phase tick in which the wait began
    std::function<bool()> until;
    bool running = false;
    bool stopped = false;
    bool finished = false;
    std::exception_ptr error;
};

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {
            if (state && !state->error) state->error = std::current_exception();
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    Handle release() {
        auto h = h_;
        h_ = {};
        return h;
    }
    bool valid() const { return bool(h_); }

    // Awaiting a routine runs it inside the awaiting one, to its end.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const& noexcept { return Awaiter{h_}; }
    Awaiter operator co_await() const&& noexcept { return Awaiter{h_}; }

private:
    Handle h_;
};

namespace detail {
void beginWait(RoutineState* s, std::coroutine_handle<> h, WaitKind k, double seconds,
               std::function<bool()> until);
}

struct WaitForSeconds {
    double seconds;
    explicit WaitForSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::beginWait(h.promise().state, h, WaitKind::Scaled, seconds, {});
    }
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    double seconds;
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::beginWait(h.promise().state, h, WaitKind::Real, seconds, {});
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::beginWait(h.promise().state, h, WaitKind::NextFrame, 0, {});
    }
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::beginWait(h.promise().state, h, WaitKind::EndOfFrame, 0, {});
    }
    void await_resume() const noexcept {}
};

// Checked once a frame from the next frame on; used for pending transfers.
struct WaitUntil {
    std::function<bool()> done;
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::beginWait(h.promise().state, h, WaitKind::Until, 0, done);
    }
    void await_resume() const noexcept {}
};

}  // namespace bp
