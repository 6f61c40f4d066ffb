// The frame driver of the headless runtime.
//
// Frame order (tests rely on it):
//   queued scene loads (creation callbacks of new objects; after the first
//   scene, the one-time runtime-load hooks)
//   -> time sampled -> HTTP polling (request callbacks) -> before-frame hooks
//   -> first-frame callbacks (Start) of components added before this point
//   -> fixed steps -> Update (creation order) -> routines
//   -> animators (enable order; their state-machine behaviours) -> LateUpdate
//   -> canvas update (UI clipping, then rebuilds of dirty graphics)
//   -> render (cameras by depth, then creation) -> end-of-frame routines
//   -> deferred destroys.
// Re-parenting and canvas-group changes call their components' callbacks at
// once, inside the step that made the change.
// Application events (focus, pause, quit, low memory) are sent between frames.
// One engine is current at a time; it is main-thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "runtime/clock.h"
#include "runtime/routine.h"

namespace Runtime {

class Animator;
class Camera;
class MonoBehaviour;
class Object;

class Engine {
 public:
  explicit Engine(Clock& clock);
  ~Engine();  // destroys every object
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* Current() { return current_; }

  // Loads build scene 0 (if any) at once, then runs the runtime-load hooks.
  void Start();
  // Runs one frame; Start() runs first if it has not.
  void RunFrame();
  void RunFrames(int count);

  // Application events, delivered to every live component.
  void SendFocus(bool focused);
  void SendPause(bool paused);
  void SendQuit();
  void SendLowMemory();

  Clock& clock() { return clock_; }
  double startReal() const { return startReal_; }
  bool isPlaying() const { return playing_; }
  void SetPlaying(bool playing) { playing_ = playing; }

  using Hook = std::function<void()>;
  // Once, after the first scene's creation callbacks.
  void AddRuntimeLoadHook(Hook hook);
  // Every frame, after time is sampled and before the first-frame callbacks.
  int AddBeforeFrameHook(Hook hook);
  void RemoveBeforeFrameHook(int id);
  // Listeners of the low-memory event.
  int AddLowMemoryListener(Hook hook);
  void RemoveLowMemoryListener(int id);

  using RenderHook = std::function<void(std::span<Camera* const> cameras)>;
  // The render pipeline, called once per frame with the enabled cameras.
  void SetRenderHook(RenderHook hook) { renderHook_ = std::move(hook); }

  // Routine bookkeeping, used by MonoBehaviour and the awaiters.
  RoutineHandle StartRoutine(MonoBehaviour* host, Routine routine);
  void StopRoutine(std::uint64_t id);
  void StopAllRoutines(const MonoBehaviour* host);
  int routineCount() const;
  bool IsRoutineAlive(std::uint64_t id) const;

  // Registration of behaviours and cameras (done by the components).
  void RegisterBehaviour(MonoBehaviour* behaviour);
  void UnregisterBehaviour(MonoBehaviour* behaviour);
  // A registered behaviour's enabled or active state changed.
  void BehaviourStateChanged(MonoBehaviour* behaviour);
  void RegisterCamera(Camera* camera);
  void UnregisterCamera(Camera* camera);
  // Enabled animators, stepped each frame.
  void RegisterAnimator(Animator* animator);
  void UnregisterAnimator(Animator* animator);

  // Frame time, read through Time.
  using TimeState = FrameTime;
  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }

 private:
  friend void detail::BeginWait(WaitState&, WaitKind, double);
  friend bool detail::StartChild(Routine::Handle, Routine);

  struct RoutineSlot {
    std::uint64_t id = 0;
    Routine::Handle handle;
    MonoBehaviour* host = nullptr;  // cleared by StopAllRoutines when the host goes
    bool running = false;
    bool killed = false;
  };
  struct HookEntry {
    int id;
    Hook hook;
  };
  // One list per pass, in creation order, holding only the behaviours whose
  // class has the pass's callback. Whether an entry runs (started, active and
  // enabled) sits in the low bit of its pointer, so a pass reads no behaviour
  // it will not call. Removal leaves a hole; holes are closed at the end of a
  // frame once they are many.
  enum Pass { kFixedPass, kUpdatePass, kLatePass, kPassCount };
  class PassEntry {
   public:
    PassEntry() = default;
    PassEntry(MonoBehaviour* behaviour, bool ready)
        : bits_(reinterpret_cast<std::uintptr_t>(behaviour) | std::uintptr_t{ready}) {}
    MonoBehaviour* behaviour() const { return reinterpret_cast<MonoBehaviour*>(bits_ & ~kReady); }
    bool ready() const { return (bits_ & kReady) != 0; }
    void SetReady(bool ready) { bits_ = (bits_ & ~kReady) | std::uintptr_t{ready}; }

   private:
    static constexpr std::uintptr_t kReady = 1;
    std::uintptr_t bits_ = 0;
  };
  struct PassList {
    std::vector<PassEntry> entries;
    std::size_t holes = 0;
  };

  void SampleTime();
  void RunStarts();
  void RunFixedSteps();
  template <class Call>
  void RunPass(Pass pass, const char* where, Call call);
  void AddToPass(Pass pass, MonoBehaviour* behaviour);
  void RemoveFromPass(Pass pass, MonoBehaviour* behaviour);
  PassEntry* FindEntry(Pass pass, const MonoBehaviour* behaviour);
  void CompactPasses();
  void ResumeRoutines(bool endOfFrame);
  bool WaitSatisfied(const WaitState& wait, bool endOfFrame) const;
  void Resume(std::size_t slotIndex);
  void CompactRoutines();
  void Render();
  void StepAnimators();
  std::uint64_t AddRoutine(MonoBehaviour* host, Routine::Handle handle);

  static Engine* current_;
  Clock& clock_;
  TimeState time_;
  bool started_ = false;
  bool playing_ = true;
  bool firstSceneDone_ = false;
  double startReal_ = 0.0;

  std::vector<MonoBehaviour*> pendingStart_;
  PassList passes_[kPassCount];
  std::vector<Camera*> cameras_;
  std::vector<Camera*> frameCameras_;        // reused each frame
  std::vector<Animator*> animators_;         // null: removed during a step
  bool steppingAnimators_ = false;
  std::vector<RoutineSlot> routines_;
  std::uint64_t nextRoutineId_ = 1;
  int routineDepth_ = 0;                     // nesting of Resume calls
  std::vector<Hook> runtimeLoadHooks_;
  std::vector<HookEntry> beforeFrameHooks_;
  std::vector<HookEntry> lowMemoryListeners_;
  int nextHookId_ = 1;
  RenderHook renderHook_;
};

// Application facts that components ask for.
class Application {
 public:
  static bool isPlaying();
};

}  // namespace Runtime
