/*
 * Drives the module engine's life cycle. The load hook starts the modules and then secures the
 * persistent component; from then on a tick, from the component's own Update or from the host,
 * advances the frame count and the scheduler. The running flag gates ticks, while the component
 * reference gates the host's tick and the routine calls, so both must be set before host ticks
 * have an effect.
 */
#include "core/srp_resource_engine.h"

#include "core/srp_executers.h"
#include "core/srp_scheduler.h"
#include "core/srp_time.h"
#include "core/webgl_jobs.h"
#include "runtime/engine.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"

namespace SrpEngine {

namespace {
// Not owned: the pointers are kept across a dispose and used again by the next start-up.
IEngineModule* effects = nullptr;
IEngineModule* boundsCullings = nullptr;
}  // namespace

void SrpResourceEngine::SetEffectsModule(IEngineModule* module) {
  effects = module;
}
void SrpResourceEngine::SetBoundsCullingsModule(IEngineModule* module) {
  boundsCullings = module;
}

void SrpResourceEngine::RegisterRuntimeLoadHook(Runtime::Engine& engine) {
  engine.AddRuntimeLoadHook(&SrpResourceEngine::OnRuntimeInitializeOnLoadMethod);
}

void SrpResourceEngine::OnRuntimeInitializeOnLoadMethod() {
  StartUpEngine();
  CheckRuntimeInstance();
}

void SrpResourceEngine::CheckRuntimeInstance() {
  // Outside play mode no object is made, so impl stays null and the static routine calls do
  // nothing.
  if (impl || !Runtime::Application::isPlaying()) return;
  Runtime::GameObject* go = Runtime::GameObject::Find("SrpResourceEngine");
  if (!go) go = Runtime::GameObject::Create("SrpResourceEngine");
  Runtime::DontDestroyOnLoad(go);
  impl.Reset(go->GetOrAddComponent<SrpResourceEngine>());
}

void SrpResourceEngine::StartUpEngine() {
  if (isEngineRunning) return;
  Runtime::Debug::Log("[SrpResourceEngine] StartUp");
  isEngineRunning = true;
  // Must come before the modules: after a dispose this call empties the participant list, and
  // would drop whatever they had registered by then.
  Executers::Instance().Initialize();
  if (effects) effects->Initialize();
  Modules::SRPScheduler::Instance().Initialize();
  if (boundsCullings) boundsCullings->Initialize();
  WebGL::WebGLJobs::Instance().Initialize();
}

void SrpResourceEngine::DisposeEngine() {
  // Cleared first, so a tick arriving from here on returns early in InternalUpdate.
  isEngineRunning = false;
  WebGL::WebGLJobs::Instance().Dispose();
  if (boundsCullings) boundsCullings->Dispose();
  Modules::SRPScheduler::Instance().Dispose();
  if (effects) effects->Dispose();
  Executers::Instance().Dispose();
}

void SrpResourceEngine::ExecuteUpdate() {
  SrpResourceEngine* engine = impl.Get();
  if (!engine) return;
  if (isAutoUpdate)
    Runtime::Debug::LogError("[SrpResourceEngine] ExecuteUpdateEngine, 必须关掉isAutoUpdate才能调用该方法!");
  engine->InternalUpdate();
}

void SrpResourceEngine::InternalUpdate() {
  if (!isEngineRunning) return;
  // Counted before the scheduler pass, so work run in that pass already sees the new frame number.
  ++Modules::SRPTime::frameCount;
  Modules::SRPScheduler::Instance().Update();
}

void SrpResourceEngine::Update() {
  if (isAutoUpdate) InternalUpdate();
}

Runtime::RoutineHandle SrpResourceEngine::ExecuteStartCoroutine(Runtime::Routine routine) {
  SrpResourceEngine* engine = impl.Get();
  return engine ? engine->StartRoutine(std::move(routine)) : Runtime::RoutineHandle();
}

void SrpResourceEngine::ExecuteStopCoroutine(const Runtime::RoutineHandle& handle) {
  if (SrpResourceEngine* engine = impl.Get()) engine->StopRoutine(handle);
}

void SrpResourceEngine::ExecuteStopAllCoroutines() {
  if (SrpResourceEngine* engine = impl.Get()) engine->StopAllRoutines();
}

}  // namespace SrpEngine
