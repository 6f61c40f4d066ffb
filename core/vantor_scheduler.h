// The game framework's frame schedulers, Vantor::Scheduler and
// Vantor::SdkScheduler: component copies of Core::FrameScheduler with static
// lists. The host creates both objects at start-up on the main thread
// (CheckInstance), so their queued work always runs.
#pragma once

#include "core/component_scheduler.h"

namespace Vantor {

// The game framework's scheduler. Failing listeners and tasks are logged at
// error level; a failing listener stays registered.
class Scheduler final : public Core::SchedulerComponent<Scheduler> {
  RUNTIME_TYPE(Scheduler, Runtime::MonoBehaviour)
 public:
  static constexpr Core::FailurePolicy kPolicy{Core::ListenerFailure::LogAndKeep, Core::TaskFailure::Log};
  static constexpr bool kEmptiesListsOnCreate = false;

  // Stops the routine on the component (creating the object when missing).
  static void StopShcCoroutine(const Runtime::RoutineHandle& handle);
  // Empties all five lists, every frame listener included (timers and the
  // engine layer's listeners too).
  static void Clear() { queue().Clear(); }
};

// The native bridges' scheduler: the main-thread end of every callback from
// the Java side. Creating its component empties the lists, so it must exist
// before the first bridge starts. Failing listeners are removed and failing
// tasks swallowed, silently.
class SdkScheduler final : public Core::SchedulerComponent<SdkScheduler> {
  RUNTIME_TYPE(SdkScheduler, Runtime::MonoBehaviour)
 public:
  static constexpr Core::FailurePolicy kPolicy{Core::ListenerFailure::SilentRemove,
                                               Core::TaskFailure::Swallow};
  static constexpr bool kEmptiesListsOnCreate = true;
};

// Creates both framework scheduler objects; the host calls this at start-up
// on the main thread, before the first native bridge is initialised.
void CreateFrameworkSchedulers();

}  // namespace Vantor
