/*
 * Runs countdowns from per-frame listeners. Start registers a listener that owns the timer,
 * OnUpdate subtracts frame time and runs the task at zero or below, and Dispose breaks the
 * ownership loop between timer and listener.
 */
#include "core/timer.h"

#include "core/failure_text.h"
#include "runtime/clock.h"

namespace Vantor {

namespace {

void RunLogged(Core::Action& task) {
  try {
    task();
  } catch (...) {
    Core::LogCurrentFailure();
  }
}

}  // namespace

std::shared_ptr<DelayTimer> DelayTimer::Create(float delay, Core::Action task) {
  return std::make_shared<DelayTimer>(Key{}, delay, std::move(task));
}

std::shared_ptr<DelayTimer> DelayTimer::Delay(float delay, Core::Action task) {
  auto timer = Create(delay, std::move(task));
  timer->Start();
  return timer;
}

void DelayTimer::Start() {
  leftTime_ = delayTime_;
  // A handle whose node was unlinked by Clear fails this test, so Start registers again.
  if (updateHandle_ && updateHandle_->linked()) return;
  updateHandle_ = Scheduler::AddFrameListener([self = shared_from_this()] { self->OnUpdate(); });
}

void DelayTimer::Dispose() {
  if (!updateHandle_) return;
  Scheduler::RemoveFrameListener(updateHandle_);
  updateHandle_.reset();
}

void DelayTimer::OnUpdate() {
  leftTime_ -= Runtime::Time::deltaTime();
  if (leftTime_ > 0.0f) return;
  // A failure must stay inside RunLogged: if it escaped, Dispose would be skipped and the task
  // would run again next frame.
  RunLogged(task_);
  Dispose();
}

std::shared_ptr<RepeatedTimer> RepeatedTimer::Repeat(float interval, Core::Action task) {
  return Repeat(interval, interval, std::move(task));
}

std::shared_ptr<RepeatedTimer> RepeatedTimer::Repeat(float delay, float interval, Core::Action task) {
  auto timer = std::make_shared<RepeatedTimer>(Key{}, delay, interval, std::move(task));
  timer->Start();
  return timer;
}

// Leaves leftTime_ alone, unlike DelayTimer, so a restart after Dispose resumes the old countdown.
void RepeatedTimer::Start() {
  if (updateHandle_ && updateHandle_->linked()) return;
  updateHandle_ = Scheduler::AddFrameListener([self = shared_from_this()] { self->OnUpdate(); });
}

void RepeatedTimer::Dispose() {
  if (!updateHandle_) return;
  Scheduler::RemoveFrameListener(updateHandle_);
  updateHandle_.reset();
}

void RepeatedTimer::OnUpdate() {
  leftTime_ -= Runtime::Time::deltaTime() * speed_;
  if (leftTime_ > 0.0f) return;
  RunLogged(task_);
  // Overshoot is dropped, not carried over: interval 1 with 0.4 s frames fires at 1.2 s, then at
  // 2.4 s.
  leftTime_ = repeatTime_;
}

}  // namespace Vantor
