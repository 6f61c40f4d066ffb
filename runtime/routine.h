// Frame-stepped routines written as C++20 coroutines:
//
//   Routine Blink(Renderer* r) {
//     for (;;) { r->enabled = !r->enabled; co_await WaitSeconds(0.5f); }
//   }
//   handle = behaviour->StartRoutine(Blink(r));
//
// A routine runs at once up to its first wait, then resumes in the routine
// phase of the frame (or at the end of the frame for WaitEndOfFrame). It is
// owned by its host behaviour and dies with it. An exception escaping a
// routine is logged and ends that routine only.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace Runtime {

enum class WaitKind : std::uint8_t { None, NextFrame, Seconds, RealSeconds, Until, EndOfFrame, Routine };

struct WaitState {
  WaitKind kind = WaitKind::None;
  int frame = 0;              // frame count when the wait began
  std::uint64_t phase = 0;    // phase counter when the wait began
  double until = 0.0;         // for Seconds and RealSeconds
  std::function<bool()> predicate;
  std::uint64_t routine = 0;  // child routine id for Routine
};

class Routine {
 public:
  struct promise_type {
    WaitState wait;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Handle Release() { return std::exchange(handle_, {}); }
  bool valid() const { return static_cast<bool>(handle_); }

 private:
  explicit Routine(Handle handle) : handle_(handle) {}
  Handle handle_;
};

// Identifies a started routine. Default-constructed: none.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::uint64_t id) : id_(id) {}
  bool valid() const { return id_ != 0; }
  std::uint64_t id() const { return id_; }
  bool operator==(const RoutineHandle&) const = default;

 private:
  std::uint64_t id_ = 0;
};

namespace detail {
// Fills in the promise's wait from the engine's current frame and time.
void BeginWait(WaitState& wait, WaitKind kind, double seconds = 0.0);
// Starts a child routine under the same host; returns false when it already finished.
bool StartChild(Routine::Handle parent, Routine child);

struct WaitAwaiter {
  explicit WaitAwaiter(WaitKind k, double s = 0.0, std::function<bool()> p = nullptr)
      : kind(k), seconds(s), predicate(std::move(p)) {}
  WaitKind kind;
  double seconds;
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) {
    detail::BeginWait(h.promise().wait, kind, seconds);
    h.promise().wait.predicate = std::move(predicate);
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes in the next frame's routine phase.
inline detail::WaitAwaiter NextFrame() { return detail::WaitAwaiter(WaitKind::NextFrame); }
// Resumes once scaled time has moved on by `seconds`.
inline detail::WaitAwaiter WaitSeconds(double seconds) { return detail::WaitAwaiter(WaitKind::Seconds, seconds); }
// Resumes once real time has moved on by `seconds` (runs at time scale 0).
inline detail::WaitAwaiter WaitRealSeconds(double seconds) { return detail::WaitAwaiter(WaitKind::RealSeconds, seconds); }
// Resumes in the first routine phase in which `predicate` returns true.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> predicate) {
  return detail::WaitAwaiter(WaitKind::Until, 0.0, std::move(predicate));
}
// Resumes once `op.IsDone()` is true; `op` must outlive the wait.
template <class Operation>
detail::WaitAwaiter WaitDone(const Operation& op) {
  return WaitUntil([&op] { return op.IsDone(); });
}
// Resumes at the end of this frame, after rendering.
inline detail::WaitAwaiter WaitEndOfFrame() { return detail::WaitAwaiter(WaitKind::EndOfFrame); }

// `co_await Child()` runs the child under the same host and resumes when it ends.
struct RoutineAwaiter {
  Routine child;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Routine::Handle h) { return detail::StartChild(h, std::move(child)); }
  void await_resume() const noexcept {}
};
inline RoutineAwaiter operator co_await(Routine&& child) { return {std::move(child)}; }

}  // namespace Runtime
