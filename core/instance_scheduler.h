// The instance form of the frame scheduler, shared by the module engine's
// copy and the render host's copy: an initialised flag, Dispose, and
// routines hosted on their owner's persistent object.
#pragma once

#include "core/frame_scheduler.h"
#include "runtime/routine.h"

namespace Core {

class InstanceScheduler {
 public:
  using ListenerHandle = FrameScheduler::ListenerHandle;

  InstanceScheduler(const InstanceScheduler&) = delete;
  InstanceScheduler& operator=(const InstanceScheduler&) = delete;

  bool isInitialized() const { return isInitialized_; }
  // Marks the scheduler initialised; nothing else.
  void Initialize() { isInitialized_ = true; }
  // Only when initialised: clears the flag, stops every routine on the host
  // object while the application is playing, and empties all five lists
  // (listeners and queued tasks are dropped).
  void Dispose();

  ListenerHandle AddFrameListener(Action listener) { return queue_.AddFrameListener(std::move(listener)); }
  bool RemoveFrameListener(const ListenerHandle& handle) { return queue_.RemoveFrameListener(handle); }
  void Delay(Action task) { queue_.Delay(std::move(task)); }
  // Due at DelayBase() + `time` seconds.
  void Delay(Action task, float time) { queue_.DelayUntil(DelayBase() + time, std::move(task)); }
  // Any thread.
  void PostTask(Action task) { queue_.PostTask(std::move(task)); }
  // Starts the routine on the host object; an invalid handle, and the
  // routine never runs, when that object does not exist.
  Runtime::RoutineHandle RunCoroutine(Runtime::Routine routine) {
    return StartHostedRoutine(std::move(routine));
  }
  // Stops that routine; nothing when the host object does not exist.
  void StopShcCoroutine(const Runtime::RoutineHandle& handle) { StopHostedRoutine(handle); }
  // One pass; called only by the owner's frame.
  void Update() { queue_.Update(); }

  FrameScheduler& queue() { return queue_; }

 protected:
  explicit InstanceScheduler(FailurePolicy policy) : queue_(policy) {}
  virtual ~InstanceScheduler() = default;

  // Start of the due-time sum of Delay(task, time).
  virtual float DelayBase() const = 0;
  virtual Runtime::RoutineHandle StartHostedRoutine(Runtime::Routine routine) = 0;
  virtual void StopHostedRoutine(const Runtime::RoutineHandle& handle) = 0;
  virtual void StopAllHostedRoutines() = 0;

  bool isInitialized_ = false;

 private:
  FrameScheduler queue_;
};

}  // namespace Core
