#pragma once
#include <exception>
#include <functional>
#include <utility>

#include "engine/Coroutine.h"

namespace iron {

class Component;

// What a suspended routine waits for before the engine resumes it.
struct RoutineWait {
    enum class Kind { None, NextFrame, ScaledSeconds, UnscaledSeconds, Until };
    Kind kind = Kind::None;
    double until = 0;     // clock value at which it resumes (seconds kinds)
    long long frame = 0;  // frame after which it resumes (NextFrame)
    std::function<bool()> predicate;
};

// A routine is a C++20 coroutine owned by a component: `co_await NextFrame{}`,
// `co_await WaitForSeconds{2}` (scaled game time) or `co_await WaitUntil{pred}`.
// It runs at once up to its first wait when started, and the engine resumes it once per frame
// at most, after the frame callbacks.
class Routine {
  public:
    struct promise_type {
        RoutineWait wait;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle Release() { return std::exchange(h_, {}); }

  private:
    Handle h_;
};

struct NextFrame {};
struct WaitForSeconds {
    double seconds;
};
struct WaitForSecondsRealtime {
    double seconds;
};
struct WaitUntil {
    std::function<bool()> predicate;
};

// Awaiters record the wait in the promise; the engine's scheduler reads it.
namespace detail {
double ScaledNow();
double UnscaledNow();
long long FrameNow();

struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::WaitAwaiter operator co_await(NextFrame) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::NextFrame;
    w.frame = detail::FrameNow();
    return {std::move(w)};
}
inline detail::WaitAwaiter operator co_await(WaitForSeconds s) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::ScaledSeconds;
    w.until = detail::ScaledNow() + s.seconds;
    return {std::move(w)};
}
inline detail::WaitAwaiter operator co_await(WaitForSecondsRealtime s) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::UnscaledSeconds;
    w.until = detail::UnscaledNow() + s.seconds;
    return {std::move(w)};
}
inline detail::WaitAwaiter operator co_await(WaitUntil u) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Until;
    w.predicate = std::move(u.predicate);
    return {std::move(w)};
}

}  // namespace iron
