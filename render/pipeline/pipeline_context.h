// The per-frame, per-camera state handed to every participant of the
// pipeline's frame. Grows with the participants that read it.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "core/srp_pipeline_context.h"
#include "render/pipeline/pipeline_settings.h"
#include "runtime/render/camera.h"
#include "runtime/render/culling.h"
#include "runtime/render/material.h"
#include "runtime/render/render_pipeline.h"

namespace Qel::Rendering::SRP {

using SrpEngine::CameraTag;
namespace CameraTagFlag = SrpEngine::CameraTagFlag;
// Which cached camera values (Cameras) are valid for the current camera.
namespace CameraCalcedFlag = SrpEngine::CameraCalcedFlag;

class FeaturesSettings;
class PipelineResources;
class QelRenderPipelineAsset;
class BaseScriptableRender;

// The camera fields (SrpEngine::CameraState) are those of the camera being
// prepared or rendered.
class PipelineContext : public SrpEngine::CameraState {
 public:
  PipelineContext() = default;
  explicit PipelineContext(QelRenderPipelineAsset* asset);
  ~PipelineContext();
  PipelineContext(const PipelineContext&) = delete;
  PipelineContext& operator=(const PipelineContext&) = delete;

  Runtime::Ref<QelRenderPipelineAsset> setting;
  // Copied from the asset at every frame start.
  Runtime::Ref<PipelineResources> resources;
  PipelineQualitySetting quality;
  Runtime::Ref<FeaturesSettings> featuresSetting;
  PipelineOptimizeSetting optimize;
  PipelinePostProcessingSetting postProcessing;
  PipelineAnalyzeSetting analyzeSetting;
  std::vector<BaseScriptableRender*> renderFeatures;
  DepthMapOption depthMapOption = DepthMapOption::Auto;
  std::int32_t gpuDrivenFlag = 0;  // GPUDrivenFlag bits
  Runtime::RenderContext* context = nullptr;  // the frame's render context

  std::int32_t cameraRenderIndex = -1;
  // The current camera's lights (ForwardLight).
  std::span<const Runtime::VisibleLight> visibleLights;
  std::int32_t mainLightIndex = -1;  // into the visible lights; -1 for none
  std::int32_t additionalLightCount = 0;
  Runtime::CullingResults cullingResults;
  std::int32_t camerasAttributeFlag = 0;
  std::int32_t nextCamerasAttributeFlag = 0;
  std::int32_t curCameraAtrributeFlag = 0;
  std::vector<std::int32_t> attributeFlags;  // per camera of the frame

  // The asset copies its settings in; the frame start calls it.
  void AssemblySetting();
  // One material per shader, shared by every participant, destroyed at dispose.
  Runtime::Material* TryGetSharedMaterial(Runtime::Shader* shader);
  void OnPipelineDispose();

 private:
  std::map<Runtime::Shader*, Runtime::Ref<Runtime::Material>> sharedMaterials_;
};

}  // namespace Qel::Rendering::SRP
