// The module engine: the root of the engine layer. A persistent component
// on the object "SrpResourceEngine" that starts and stops the engine
// layer's modules, counts module-engine frames, ticks the module engine's
// scheduler and hosts its routines. All state is static.
//
// The host's calls:
//   at creation        SrpResourceEngine::isAutoUpdate = false;
//   engine set-up      SrpResourceEngine::RegisterRuntimeLoadHook(engine)
//                      (start-up and the persistent object, after the first
//                      scene's creation callbacks)
//   every frame, first SrpResourceEngine::ExecuteUpdate();
//   restart            DisposeEngine(), and a pass later StartUpEngine().
#pragma once

#include "core/srp_pipeline_context.h"
#include "runtime/scene/component.h"
#include "runtime/routine.h"

namespace Runtime {
class Engine;
}

namespace SrpEngine {

// A module the module engine starts and stops (the render layer's effect
// and bounds-culling modules, which register as participants themselves).
class IEngineModule {
 public:
  virtual ~IEngineModule() = default;
  virtual void Initialize() = 0;
  virtual void Dispose() = 0;
};

class SrpResourceEngine final : public Runtime::MonoBehaviour {
  RUNTIME_TYPE(SrpResourceEngine, Runtime::MonoBehaviour)
 public:
  SrpResourceEngine() = default;

  // The module engine's settings asset, set when the render pipeline creates
  // its step adapter.
  static inline Runtime::Ref<SrpResourceEnginePipelineAsset> pipelineAsset;
  // The component on the persistent object; null until it exists.
  static inline Runtime::Ref<SrpResourceEngine> impl;
  // True between StartUpEngine and DisposeEngine.
  static inline bool isEngineRunning = false;
  // While true the component's own Update ticks the module engine; the host
  // sets it to false and ticks through ExecuteUpdate.
  static inline bool isAutoUpdate = true;

  // The render layer plugs its two modules in before start-up; either may
  // stay unset.
  static void SetEffectsModule(IEngineModule* module);
  static void SetBoundsCullingsModule(IEngineModule* module);

  // Runs OnRuntimeInitializeOnLoadMethod once, after the first scene's
  // creation callbacks.
  static void RegisterRuntimeLoadHook(Runtime::Engine& engine);
  // StartUpEngine(), then CheckRuntimeInstance().
  static void OnRuntimeInitializeOnLoadMethod();
  // When impl is null and the application is playing: finds or creates the
  // object "SrpResourceEngine", makes it persistent and records its
  // component (added when missing).
  static void CheckRuntimeInstance();

  // Logs "[SrpResourceEngine] StartUp" and starts, in order: the participant
  // registry, the effect module, the scheduler, the bounds-culling module,
  // the job runner. Nothing when already running.
  static void StartUpEngine();
  // Stops them in reverse order. The object and impl stay.
  static void DisposeEngine();

  // The host's tick: nothing before the object exists; logs an error (and
  // ticks anyway) while isAutoUpdate is still on.
  static void ExecuteUpdate();
  // One module-engine frame while running: frame count + 1, then one pass
  // of the scheduler.
  void InternalUpdate();
  void Update() override;

  // Routines on the persistent object; refused (invalid handle, the routine
  // never runs) or ignored while it does not exist.
  static Runtime::RoutineHandle ExecuteStartCoroutine(Runtime::Routine routine);
  static void ExecuteStopCoroutine(const Runtime::RoutineHandle& handle);
  static void ExecuteStopAllCoroutines();

  static void SetSrpResourceEnginePipelineAsset(SrpResourceEnginePipelineAsset* asset) {
    pipelineAsset.Reset(asset);
  }
  static SrpResourceEnginePipelineAsset* GetPipelineAsset() { return pipelineAsset.Get(); }
};

}  // namespace SrpEngine
