// The main thread's work queue: frame listeners, tasks posted from any
// thread, next-pass tasks and timed tasks, run in that order once per pass.
// The four scheduler copies of the engine are this one design, each with its
// own failure policy, due-time clock and routine host.
//
// One pass (Update):
//   1. frame listeners, in insertion order, the successor taken before each
//      call (see WalkList for what removal during the walk does);
//   2. posted tasks, moved to the run list under the lock;
//   3. next-pass tasks;
//   4. timed tasks whose due time is at or before now (real time since
//      start-up, read afresh), in insertion order;
//   5. the run list, by index; tasks added meanwhile go to the other lists
//      and run in a later pass.
// Every listener call and task run is guarded on its own. No callback ever
// runs under the lock, so anything may call PostTask. A pass allocates
// nothing beyond list growth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "core/walk_list.h"

namespace Core {

// A parameterless callback. Calling an empty one counts as a failure.
using Action = std::function<void()>;

enum class ListenerFailure {
  LogAndKeep,    // error log; the listener is called again next pass
  LogAndRemove,  // error log; the listener is removed
  SilentRemove,  // nothing logged; the listener is removed
};
enum class TaskFailure {
  Log,      // error log; the next task runs
  Swallow,  // nothing logged
};
struct FailurePolicy {
  ListenerFailure listener;
  TaskFailure task;
};

// A timed task: due at `Time` seconds of real time since start-up.
struct DelayTime {
  float Time = 0.0f;
  Action Task;
};

class FrameScheduler {
 public:
  using ListenerList = WalkList<Action>;
  // The node of a frame listener; removes it in constant time.
  using ListenerHandle = ListenerList::Handle;

  explicit FrameScheduler(FailurePolicy policy) : policy_(policy) {}
  FrameScheduler(const FrameScheduler&) = delete;
  FrameScheduler& operator=(const FrameScheduler&) = delete;

  // Appends a listener, called once in every pass until removed.
  ListenerHandle AddFrameListener(Action listener) { return frameTasks_.PushBack(std::move(listener)); }
  // Unlinks that listener. False, with nothing changed, for a handle that is
  // not linked in this list (already removed, cleared, or another list's).
  bool RemoveFrameListener(const ListenerHandle& handle) { return frameTasks_.Remove(handle); }
  // Queues a task for the next pass (this pass when called from step 1-4).
  void Delay(Action task) { nextFrameTasks_.push_back(std::move(task)); }
  // Queues a task due at `dueTime` seconds of real time since start-up.
  void DelayUntil(float dueTime, Action task) { delayTasks_.push_back({dueTime, std::move(task)}); }
  // Queues a task for the next pass's step 2. The only member any thread may call.
  void PostTask(Action task);

  // One pass. Main thread only; a nested call from inside a pass is refused.
  void Update();

  // Empties all five lists (frame listeners included). Safe inside a pass:
  // the rest of the pass finds nothing.
  void Clear();

  // For inspection and tests.
  std::size_t frameListenerCount() const { return frameTasks_.Count(); }
  std::size_t nextFrameTaskCount() const { return nextFrameTasks_.size(); }
  std::size_t delayTaskCount() const { return delayTasks_.size(); }
  std::size_t postTaskCount() const;
  // Times the posted list's lock was taken so far.
  std::uint64_t postLockCount() const;
  bool inPass() const { return inPass_; }

 private:
  void RunTask(Action& task);

  FailurePolicy policy_;
  ListenerList frameTasks_;
  mutable std::mutex postLock_;
  std::vector<Action> postTasks_;    // guarded by postLock_
  std::uint64_t postLockCount_ = 0;  // guarded by postLock_
  std::vector<Action> nextFrameTasks_;
  std::vector<DelayTime> delayTasks_;
  std::vector<Action> executing_;  // the run list; empty between passes
  std::vector<Action> parkedRun_;  // the run list cleared while one of its tasks runs
  std::vector<Action> finished_;   // spare list the finished tasks are destroyed on
  bool inPass_ = false;
  bool inRun_ = false;  // inside step 5
};

}  // namespace Core
