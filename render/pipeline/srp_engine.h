// The render host: a persistent object whose running switch the pipeline
// checks every frame. Nothing is drawn before it starts. It initialises the
// pipeline's registries, ticks the pipeline's scheduler, runs its routines
// and keeps two sets of assets to unload. Main thread only.
#pragma once

#include <vector>

#include "runtime/scene/component.h"
#include "runtime/scene/object.h"

namespace Qel::Rendering::SRP {

class QelRenderPipelineAsset;

class SRPEngine final : public Runtime::MonoBehaviour {
  RUNTIME_TYPE(SRPEngine, Runtime::MonoBehaviour)
 public:
  static bool isEngineRunning() { return s_isEngineRunning; }
  static SRPEngine* impl() { return s_impl.Get(); }
  static QelRenderPipelineAsset* defaultRenderPipleineAsset();

  // The engine's run-time start: StartUpEngine, then the host object.
  static void OnRuntimeStart();
  // Starts once while not running.
  static void StartUpEngine();
  // Stops, releases the pipeline, clears the screen and hands the engine
  // back its default asset.
  static void DisposeEngine();
  // One "ClearColor" buffer: camera target, colour and depth cleared to opaque black, at once.
  static void ClearColor();
  static QelRenderPipelineAsset* GetPipelineAsset();
  static void CheckRuntimeInstance();

  static void AddAsset(Runtime::Object* asset, bool unloadWhenSceneChange);
  static void RemoveAsset(Runtime::Object* asset);
  static void UnloadAllAssets();
  static void OnPrepareChangeScene();

  // Start-ups and disposes so far (tests and the client's summary).
  static int startUps() { return s_startUps; }
  // Back to the process's start (tests).
  static void ResetForTests();

  void Awake() override;
  void Update() override;

 private:
  static inline bool s_isEngineRunning = false;
  static inline Runtime::Ref<SRPEngine> s_impl;
  static inline Runtime::Ref<QelRenderPipelineAsset> s_default;
  static inline int s_startUps = 0;
  static std::vector<Runtime::Ref<Runtime::Object>>& SceneChangeSet();
  static std::vector<Runtime::Ref<Runtime::Object>>& RestartSet();
};

}  // namespace Qel::Rendering::SRP
