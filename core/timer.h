// One-shot and repeating timers counting game time (scaled frame time) from
// a frame listener of Vantor::Scheduler, so they advance only while that
// scheduler's object exists. Main thread only.
//
// A registered timer is kept alive by its listener: Delay/Repeat may be
// fired and forgotten. Vantor::Scheduler::Clear() also drops every timer's
// listener; such a timer no longer advances.
#pragma once

#include <memory>

#include "core/frame_scheduler.h"
#include "core/vantor_scheduler.h"

namespace Vantor {

class DelayTimer : public std::enable_shared_from_this<DelayTimer> {
 public:
  // A timer that runs `task` once after `delay` seconds of game time, started.
  static std::shared_ptr<DelayTimer> Delay(float delay, Core::Action task);
  // The same, not started.
  static std::shared_ptr<DelayTimer> Create(float delay, Core::Action task);

  // leftTime = delayTime; registers the timer's listener (once: starting a
  // registered timer only restarts its countdown).
  void Start();
  // Removes the listener and forgets it; nothing when not registered.
  void Dispose();

  float delayTime() const { return delayTime_; }
  float leftTime() const { return leftTime_; }
  bool registered() const { return static_cast<bool>(updateHandle_); }

 private:
  struct Key {};

 public:
  DelayTimer(Key, float delay, Core::Action task) : delayTime_(delay), task_(std::move(task)) {}

 private:
  void OnUpdate();

  float delayTime_;
  float leftTime_ = 0.0f;
  Core::Action task_;
  Scheduler::ListenerHandle updateHandle_;
};

class RepeatedTimer : public std::enable_shared_from_this<RepeatedTimer> {
 public:
  // Runs `task` every `interval` seconds of game time, started.
  static std::shared_ptr<RepeatedTimer> Repeat(float interval, Core::Action task);
  // Runs `task` first after `delay`, then every `interval`, started.
  static std::shared_ptr<RepeatedTimer> Repeat(float delay, float interval, Core::Action task);

  // Registers the timer's listener (once).
  void Start();
  void Dispose();

  // Game time runs this many times faster for the timer (1 by default).
  float Speed() const { return speed_; }
  void SetSpeed(float speed) { speed_ = speed; }
  float LeftTime() const { return leftTime_; }
  float RepeatTime() const { return repeatTime_; }
  bool registered() const { return static_cast<bool>(updateHandle_); }

 private:
  struct Key {};

 public:
  RepeatedTimer(Key, float delay, float interval, Core::Action task)
      : leftTime_(delay), repeatTime_(interval), task_(std::move(task)) {}

 private:
  void OnUpdate();

  float leftTime_;
  float repeatTime_;
  float speed_ = 1.0f;
  Core::Action task_;
  Scheduler::ListenerHandle updateHandle_;
};

}  // namespace Vantor
