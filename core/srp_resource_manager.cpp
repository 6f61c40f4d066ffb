/*
 * Feeds one long-lived context through the process steps. The camera steps depend on order:
 * CameraRenderBegin stores the camera, and the later steps ignore their own camera argument and
 * use the stored one.
 */
#include "core/srp_resource_manager.h"

#include "core/srp_resource_engine.h"

namespace SrpEngine {

SrpResourceManager::SrpResourceManager(SrpResourceEnginePipelineAsset* asset)
    : pipelineContext(asset), executers(&Executers::Instance()) {
  SrpResourceEngine::SetSrpResourceEnginePipelineAsset(asset);
}

void SrpResourceManager::MonitorRenderBegin(std::span<Runtime::Camera* const>) {
  // Refreshes the settings before any participant runs, so all steps of a frame start from the
  // asset's values at its beginning.
  pipelineContext.AssemblySetting();
  executers->Execute(ProcessStep::MonitorRenderBegin, pipelineContext);
}

void SrpResourceManager::CameraRenderBegin(Runtime::Camera* camera) {
  pipelineContext.SetCamera(camera, GetCameraTag(camera));
  // Starts at -1, so two cameras per frame get 0 and 1, then 2 and 3 in the next frame.
  ++pipelineContext.cameraRenderIndex;
  executers->Execute(ProcessStep::CameraRenderBegin, pipelineContext);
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
  return CameraTagOf(camera);
}

}  // namespace SrpEngine
