// Routines: timed behaviour written as C++20 coroutines owned by a component.
//
//   engine::Routine Blink() {
//       while (true) {
//           co_await engine::Seconds(0.5f);
//           icon->SetActive(!icon->ActiveSelf());
//       }
//   }
//   ...  StartRoutine(Blink());
//
// A routine runs synchronously up to its first wait. It ends when it returns, when StopRoutine is
// called, or when its owner's object is destroyed or deactivated (disabling the component does not stop
// it). Waits resume in the frame phase the frame order gives them.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

namespace engine {

enum class WaitKind { None, NextFrame, Seconds, RealSeconds, NextPhysicsStep, Until };

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double seconds = 0;
    std::function<bool()> condition;
};

class Routine {
public:
    struct promise_type {
        WaitRequest wait;
        std::exception_ptr error;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = nullptr;
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    // Gives up ownership of the coroutine frame (the scheduler takes it).
    Handle Release() {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }

private:
    Handle h_;
};

// An awaitable that records what the routine waits for; the scheduler reads it after the suspension.
struct WaitAwaitable {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(request); }
    void await_resume() const noexcept {}
};

// Resume after `seconds` of game time (scaled, paused with the game).
inline WaitAwaitable Seconds(double seconds) {
    return {{WaitKind::Seconds, seconds, {}}};
}
// Resume after `seconds` of real time, whatever the time scale.
inline WaitAwaitable RealSeconds(double seconds) {
    return {{WaitKind::RealSeconds, seconds, {}}};
}
// Resume in the next frame, after the every-frame hooks.
inline WaitAwaitable NextFrame() {
    return {{WaitKind::NextFrame, 0, {}}};
}
// Resume after the next physics step's contacts have been handled.
inline WaitAwaitable NextPhysicsStep() {
    return {{WaitKind::NextPhysicsStep, 0, {}}};
}
// Resume on the first frame the condition holds (tested once per frame, from the next frame on).
inline WaitAwaitable Until(std::function<bool()> condition) {
    return {{WaitKind::Until, 0, std::move(condition)}};
}

// Identifies a started routine, for StopRoutine. 0 is never a valid id.
using RoutineId = uint64_t;

}  // namespace engine
