#include "core/srp_resource_manager.h"

#include "core/srp_resource_engine.h"
#include "runtime/scene/game_object.h"

namespace SrpEngine {

SrpResourceManager::SrpResourceManager(SrpResourceEnginePipelineAsset* asset)
    : pipelineContext(asset), executers(&Executers::Instance()) {
  SrpResourceEngine::SetSrpResourceEnginePipelineAsset(asset);
}

void SrpResourceManager::MonitorRenderBegin(std::span<Runtime::Camera* const>) {
  pipelineContext.AssemblySetting();
  executers->Execute(ProcessStep::MonitorRenderBegin, pipelineContext);
}

void SrpResourceManager::CameraRenderBegin(Runtime::Camera* camera) {
  SrpEnginePipelineContext& c = pipelineContext;
  c.camera = camera;
  c.cameraTag = GetCameraTag(camera);
  c.calcedFlag = CameraCalcedFlag::None;
  c.isMainCamera = c.cameraTag == CameraTag::MainCamera;
  c.isEditModeCamera = c.cameraTag == CameraTag::SceneCamera;
  c.isUIcamera = c.cameraTag == CameraTag::UICamera;
  c.isCGCamera = c.cameraTag == CameraTag::CGCamera;
  ++c.cameraRenderIndex;
  executers->Execute(ProcessStep::CameraRenderBegin, c);
}

void SrpResourceManager::CameraRender(Runtime::Camera*) {
  executers->Execute(ProcessStep::CamerRender, pipelineContext);
}

void SrpResourceManager::CameraRenderEnd(Runtime::Camera*) {
  executers->Execute(ProcessStep::CamerRenderEnd, pipelineContext);
}

void SrpResourceManager::MonitorRenderEnd() {
  executers->Execute(ProcessStep::MonitorRenderEnd, pipelineContext);
}

void SrpResourceManager::Dispose() {
  executers->Execute(ProcessStep::PipelineDispose, pipelineContext);
}

CameraTag SrpResourceManager::GetCameraTag(const Runtime::Camera* camera) {
  if (!camera || !camera->gameObject()) return CameraTag::Untagged;
  const Runtime::GameObject* go = camera->gameObject();
  if (go->CompareTag("MainCamera")) return CameraTag::MainCamera;
  if (go->CompareTag("UICamera")) return CameraTag::UICamera;
  if (go->CompareTag("Loading")) return CameraTag::Loading;
  if (go->CompareTag("CGCamera")) return CameraTag::CGCamera;
  return CameraTag::Untagged;
}

}  // namespace SrpEngine
