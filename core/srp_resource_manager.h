// The render pipeline's adapter to the process steps: it fills the pipeline
// context and runs the participants at each of the six steps.
#pragma once

#include <span>

#include "core/srp_executers.h"
#include "core/srp_pipeline_context.h"

namespace SrpEngine {

class SrpResourceManager {
 public:
  // Creates the context (cameraRenderIndex -1), makes `asset` the module
  // engine's pipeline asset and takes the participant registry.
  explicit SrpResourceManager(SrpResourceEnginePipelineAsset* asset);

  // Every rendered frame, each before the pipeline's own work for that step:
  void MonitorRenderBegin(std::span<Runtime::Camera* const> cameras);
  void CameraRenderBegin(Runtime::Camera* camera);
  void CameraRender(Runtime::Camera* camera);
  void CameraRenderEnd(Runtime::Camera* camera);
  void MonitorRenderEnd();
  // When the pipeline is disposed.
  void Dispose();

  // CameraTagOf(camera).
  static CameraTag GetCameraTag(const Runtime::Camera* camera);

  SrpEnginePipelineContext pipelineContext;
  Executers* executers;
};

}  // namespace SrpEngine
