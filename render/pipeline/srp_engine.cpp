/*
 * Switches the render pipeline on and off and ties it to a scene object that outlives scene
 * changes. Static members hold the running flag, the host and the default asset, so the static
 * methods work without an instance. StartUpEngine and DisposeEngine bracket the life of the
 * registries and the scheduler, while the host's Update passes ticks on only in between. Assets
 * registered with AddAsset wait in one of two lists until a scene change or a full unload empties
 * it.
 */
#include "render/pipeline/srp_engine.h"

#include "core/render_host_scheduler.h"
#include "render/pipeline/features.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/pipeline_asset.h"
#include "runtime/assets/resources.h"
#include "runtime/engine.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"

namespace Qel::Rendering::SRP {

std::vector<Runtime::Ref<Runtime::Object>>& SRPEngine::SceneChangeSet() {
  static std::vector<Runtime::Ref<Runtime::Object>> set;
  return set;
}

std::vector<Runtime::Ref<Runtime::Object>>& SRPEngine::RestartSet() {
  static std::vector<Runtime::Ref<Runtime::Object>> set;
  return set;
}

QelRenderPipelineAsset* SRPEngine::defaultRenderPipleineAsset() {
  return s_default.Get();
}

// Start-up comes first so that the scheduler is initialised before CheckRuntimeInstance gives it a
// routine host.
void SRPEngine::OnRuntimeStart() {
  StartUpEngine();
  CheckRuntimeInstance();
}

void SRPEngine::CheckRuntimeInstance() {
  if (s_impl || !Runtime::Application::isPlaying()) return;
  // An existing object of this name is reused, so a second host is not created beside it.
  Runtime::GameObject* go = Runtime::GameObject::Find("SRPEngine");
  if (!go) go = Runtime::GameObject::Create("SRPEngine");
  Runtime::DontDestroyOnLoad(go);
  s_impl.Reset(go->GetOrAddComponent<SRPEngine>());
  Modules::SRPScheduler::SetRoutineHost(s_impl.Get());
}

void SRPEngine::StartUpEngine() {
  if (s_isEngineRunning) return;
  // Set before the Initialize calls, so a nested StartUpEngine returns at once instead of
  // initialising twice.
  s_isEngineRunning = true;
  ++s_startUps;
  Runtime::Debug::Log("[SRPEngine] StartUp");
  Executers::Instance().Initialize();
  Features::Instance().Initialize();
  Modules::SRPScheduler::Instance().Initialize();
}

void SRPEngine::DisposeEngine() {
  // Dropped first, so Update no longer ticks a scheduler that is about to be disposed.
  s_isEngineRunning = false;
  // The engine's asset is cleared only if the current pipeline is of this type, not yet disposed,
  // and the application is playing; another pipeline is left alone.
  auto* pipeline = dynamic_cast<QelRenderPipeline*>(Runtime::Graphics::currentPipeline());
  if (pipeline && Runtime::Application::isPlaying() && !pipeline->disposed())
    Runtime::Graphics::SetRenderPipelineAsset(nullptr);
  ClearColor();
  // Disposed in the reverse order of StartUpEngine.
  Modules::SRPScheduler::Instance().Dispose();
  Features::Instance().Dispose();
  Executers::Instance().Dispose();
  // Comes last, after the registries are gone. If no default was captured, the engine's settings
  // stay as they are.
  if (QelRenderPipelineAsset* asset = s_default.Get()) {
    Runtime::QualitySettings::SetRenderPipeline(Runtime::QualitySettings::GetQualityLevel(), asset);
    Runtime::Graphics::SetRenderPipelineAsset(asset);
  }
}

void SRPEngine::ClearColor() {
  Runtime::CommandBuffer* cmd = Runtime::CommandBufferPool::Get("ClearColor");
  cmd->SetRenderTarget(Runtime::TargetId::CameraTarget());
  cmd->ClearRenderTarget(true, true, Runtime::Color{0, 0, 0, 1});
  Runtime::Graphics::ExecuteCommandBuffer(*cmd);
  Runtime::CommandBufferPool::Release(cmd);
}

QelRenderPipelineAsset* SRPEngine::GetPipelineAsset() {
  Runtime::RenderPipelineAsset* asset = Runtime::Graphics::renderPipelineAsset();
  // The type check makes the static_cast valid; no asset, or one of another type, gives null.
  return asset && asset->IsA<QelRenderPipelineAsset>() ? static_cast<QelRenderPipelineAsset*>(asset) : nullptr;
}

void SRPEngine::AddAsset(Runtime::Object* asset, bool unloadWhenSceneChange) {
  if (!asset) return;
  auto& set = unloadWhenSceneChange ? SceneChangeSet() : RestartSet();
  // Duplicates are looked for in the chosen list only, so an asset added once with each flag value
  // sits in both.
  for (const auto& a : set)
    if (a.Get() == asset) return;
  set.emplace_back(asset);
}

// Only forgets the asset, in both lists; it does not unload it.
void SRPEngine::RemoveAsset(Runtime::Object* asset) {
  for (auto* set : {&SceneChangeSet(), &RestartSet()})
    std::erase_if(*set, [&](const Runtime::Ref<Runtime::Object>& a) { return a.Get() == asset; });
}

namespace {
void Unload(std::vector<Runtime::Ref<Runtime::Object>>& set) {
  std::vector<Runtime::Ref<Runtime::Object>> assets;
  // Emptying the list before unloading means that an AddAsset or RemoveAsset made meanwhile cannot
  // disturb the loop below.
  assets.swap(set);
  for (const auto& a : assets)
    if (a) Runtime::Resources::UnloadAsset(a.Get());
}
}  // namespace

void SRPEngine::UnloadAllAssets() {
  Unload(RestartSet());
  Unload(SceneChangeSet());
}

void SRPEngine::OnPrepareChangeScene() {
  Unload(SceneChangeSet());
}

void SRPEngine::Awake() {
  // The first asset found is kept; later Awakes do not replace it. DisposeEngine hands this one
  // back.
  if (!s_default) s_default = GetPipelineAsset();
}

void SRPEngine::Update() {
  if (s_isEngineRunning) Modules::SRPScheduler::Instance().Update();
}

void SRPEngine::ResetForTests() {
  // Must precede the resets, since DisposeEngine reads s_default. The asset lists below are
  // cleared without unloading anything.
  if (s_isEngineRunning) DisposeEngine();
  s_impl.Reset();
  s_default.Reset();
  s_startUps = 0;
  SceneChangeSet().clear();
  RestartSet().clear();
}

}  // namespace Qel::Rendering::SRP
