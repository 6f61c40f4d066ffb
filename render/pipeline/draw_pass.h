// The camera's own drawing. EarlyDrawPass raises the first pass event and
// binds the target the camera draws into (its own, or the shared
// intermediates); it is popped again after the last participant. DrawPass
// draws the opaques, the sky and the transparents between their pass
// events, lets the depth map copy the depth after the opaques, can draw the
// main camera's transparents at a lower resolution, and is the default
// final blit to the back buffer. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "render/pipeline/features.h"
#include "render/pipeline/pipeline_context.h"
#include "render/pipeline/render_target.h"
#include "runtime/render/culling.h"

namespace Qel::Rendering::SRP {

class DepthMap;

class EarlyDrawPass final : public IExecute {
 public:
  void Execute(ProcessStep processStep, PipelineContext& pipelineContext) override;
  // After the last participant of the camera's draw step.
  void OnCameraRenderExecuteComplete(PipelineContext& pipelineContext);
};

class DrawPass final : public IExecute, public IBlit {
 public:
  explicit DrawPass(DepthMap* depthMap);

  void Execute(ProcessStep processStep, PipelineContext& pipelineContext) override;
  void DrawOpaque(PipelineContext& pipelineContext);
  void DrawSkybox(PipelineContext& pipelineContext);
  void DrawTransparent(PipelineContext& pipelineContext);
  // The main camera's configured opaque draws; true also for an empty list,
  // which then draws no opaques at all.
  bool TryDrawRenderersInOptimize(PipelineContext& pipelineContext, const Runtime::FilteringSettings& filteringSettings);
  bool TryDrawTransparentyInLowfResolution(PipelineContext& pipelineContext);
  bool IsApplyDiffMainTransparentResolution(const PipelineContext& pipelineContext) const;
  // Intermediate for a main or UI camera drawn below full resolution.
  std::int32_t GetAttributeFlag(PipelineContext& pipelineContext);
  void BlitToBackBuffer(PipelineContext& pipelineContext, const Runtime::TargetId& colorRT) override;

  const std::vector<Runtime::ShaderTagId>& shaderTagIdList() const { return shaderTagIdList_; }
  const std::vector<Runtime::ShaderTagId>& outlineShaderTagIdList() const { return outlineShaderTagIdList_; }

 private:
  std::vector<Runtime::ShaderTagId>& TagsFor(const PipelineContext& context, bool outlineForUI);

  std::vector<Runtime::ShaderTagId> shaderTagIdList_;
  std::vector<Runtime::ShaderTagId> outlineShaderTagIdList_;
  std::vector<Runtime::ShaderTagId> overrideShaderTagIdList_;
  DepthMap* depthMap_;
  RenderTargetHandle rtColorHandle_;
  RenderTargetHandle rtDepthHandle_;
};

}  // namespace Qel::Rendering::SRP
