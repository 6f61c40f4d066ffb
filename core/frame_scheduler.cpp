#include "core/frame_scheduler.h"

#include <utility>

#include "core/failure_text.h"
#include "runtime/clock.h"
#include "runtime/log.h"

namespace Core {

namespace {

// Empties a list; the callbacks die after it is empty, since their
// destructors may queue work on the same scheduler.
template <class T>
void DropAll(std::vector<T>& list) {
  std::vector<T> dead;
  dead.swap(list);
}

}  // namespace

void FrameScheduler::PostTask(Action task) {
  std::lock_guard lock(postLock_);
  ++postLockCount_;
  postTasks_.push_back(std::move(task));
}

std::size_t FrameScheduler::postTaskCount() const {
  std::lock_guard lock(postLock_);
  return postTasks_.size();
}

std::uint64_t FrameScheduler::postLockCount() const {
  std::lock_guard lock(postLock_);
  return postLockCount_;
}

void FrameScheduler::RunTask(Action& task) {
  try {
    task();
  } catch (...) {
    if (policy_.task == TaskFailure::Log) LogCurrentFailure();
  }
}

void FrameScheduler::Update() {
  if (inPass_) {
    Runtime::Debug::LogError("[FrameScheduler] Update called inside a pass; ignored");
    return;
  }
  inPass_ = true;
  struct EndPass {
    bool& flag;
    ~EndPass() { flag = false; }
  } endPass{inPass_};

  // 1. Frame listeners.
  if (!frameTasks_.Empty()) {
    frameTasks_.Walk([this](Action& listener, ListenerList::Node* node) {
      try {
        listener();
      } catch (...) {
        if (policy_.listener != ListenerFailure::SilentRemove) LogCurrentFailure();
        if (policy_.listener != ListenerFailure::LogAndKeep) frameTasks_.Remove(node);
      }
    });
  }

  // 2. Posted tasks. The run list is empty here, so the two lists trade
  // places and both keep their capacity.
  {
    std::lock_guard lock(postLock_);
    ++postLockCount_;
    if (!postTasks_.empty()) {
      if (executing_.empty()) {
        executing_.swap(postTasks_);
      } else {
        for (Action& task : postTasks_) executing_.push_back(std::move(task));
        postTasks_.clear();
      }
    }
  }

  // 3. Next-pass tasks.
  if (!nextFrameTasks_.empty()) {
    if (executing_.empty()) {
      executing_.swap(nextFrameTasks_);
    } else {
      for (Action& task : nextFrameTasks_) executing_.push_back(std::move(task));
      nextFrameTasks_.clear();
    }
  }

  // 4. Due timed tasks; the others keep their order.
  if (!delayTasks_.empty()) {
    const float now = Runtime::Time::realtimeSinceStartup();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < delayTasks_.size(); ++i) {
      DelayTime& entry = delayTasks_[i];
      if (entry.Time <= now) {
        executing_.push_back(std::move(entry.Task));
      } else {
        if (kept != i) delayTasks_[kept] = std::move(entry);
        ++kept;
      }
    }
    delayTasks_.erase(delayTasks_.begin() + static_cast<std::ptrdiff_t>(kept), delayTasks_.end());
  }

  // 5. Run, in place. A Clear() from a task parks the run list (see Clear),
  // so the running callback is never destroyed under itself.
  inRun_ = true;
  for (std::size_t i = 0; i < executing_.size(); ++i) RunTask(executing_[i]);
  inRun_ = false;
  DropAll(parkedRun_);
  // The finished callbacks die on a detached list: their destructors may
  // queue work or clear the scheduler. The run list keeps its capacity.
  finished_.swap(executing_);
  finished_.clear();
  if (executing_.empty()) executing_.swap(finished_);
}

void FrameScheduler::Clear() {
  frameTasks_.Clear();
  std::vector<Action> posted;
  {
    std::lock_guard lock(postLock_);
    ++postLockCount_;
    posted.swap(postTasks_);
  }
  DropAll(nextFrameTasks_);
  DropAll(delayTasks_);
  if (inRun_) {
    // A task is running from the run list: keep the list alive until the
    // run step ends; the step stops at once since the run list is empty.
    if (parkedRun_.empty()) parkedRun_.swap(executing_);
  } else {
    DropAll(executing_);
  }
}

}  // namespace Core
