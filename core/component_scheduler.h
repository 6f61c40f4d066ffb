// The component form of the frame scheduler, shared by Vantor::Scheduler
// and Vantor::SdkScheduler. All state is static and exists before, and
// independently of, the component: work queued before the object exists
// waits in the lists. The component (on its own persistent object named
// "Scheduler") runs one pass per frame from its Update and hosts routines.
//
// Derived supplies `static constexpr Core::FailurePolicy kPolicy` and
// `static constexpr bool kEmptiesListsOnCreate`.
#pragma once

#include "core/frame_scheduler.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/scene/game_object.h"

namespace Core {

template <class Derived>
class SchedulerComponent : public Runtime::MonoBehaviour {
 public:
  using ListenerHandle = FrameScheduler::ListenerHandle;

  // The component, created by CheckInstance when missing; null when the
  // application is not playing.
  static Derived* Instance() {
    CheckInstance();
    return instance().Get();
  }
  // The creation step: when no live component is recorded and the
  // application is playing, creates the persistent object "Scheduler" with
  // the component and records it. Main thread only.
  static void CheckInstance() {
    if (instance() || !Runtime::Application::isPlaying()) return;
    Runtime::GameObject* go = Runtime::GameObject::Create("Scheduler");
    Derived* component = go->AddComponent<Derived>();
    Runtime::DontDestroyOnLoad(go);
    instance().Reset(component);
  }
  static bool InstanceExists() { return static_cast<bool>(instance()); }

  static ListenerHandle AddFrameListener(Action listener) {
    return queue().AddFrameListener(std::move(listener));
  }
  static bool RemoveFrameListener(const ListenerHandle& handle) {
    return queue().RemoveFrameListener(handle);
  }
  static void Delay(Action task) { queue().Delay(std::move(task)); }
  // Due at real time since start-up (read now) + `time` seconds.
  static void Delay(Action task, float time) {
    queue().DelayUntil(Runtime::Time::realtimeSinceStartup() + time, std::move(task));
  }
  // Any thread.
  static void PostTask(Action task) { queue().PostTask(std::move(task)); }
  // Starts the routine on the component, creating the object when missing;
  // an invalid handle when it cannot be created.
  static Runtime::RoutineHandle RunCoroutine(Runtime::Routine routine) {
    Derived* self = Instance();
    return self ? self->StartRoutine(std::move(routine)) : Runtime::RoutineHandle();
  }

  // The static lists. Never destroyed: other threads may post during exit.
  static FrameScheduler& queue() {
    static FrameScheduler* const lists = new FrameScheduler(Derived::kPolicy);
    return *lists;
  }

  void Awake() override {
    Runtime::DontDestroyOnLoad(this);
    if (instance()) return;
    instance().Reset(static_cast<Derived*>(this));
    if constexpr (Derived::kEmptiesListsOnCreate) queue().Clear();
  }
  // Only the recorded component runs the pass, so a stray second one never
  // doubles it.
  void Update() override {
    if (IsRecorded()) queue().Update();
  }
  void OnDestroy() override {
    if (!IsRecorded()) return;
    queue().Clear();
    instance().Reset();
  }

 protected:
  SchedulerComponent() = default;

 private:
  bool IsRecorded() const { return instance().Get() == static_cast<const Derived*>(this); }
  static Runtime::Ref<Derived>& instance() {
    static Runtime::Ref<Derived> recorded;
    return recorded;
  }
};

}  // namespace Core
