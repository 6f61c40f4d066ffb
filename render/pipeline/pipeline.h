// The pipeline's frame: six process steps, the module engine's participants
// before the pipeline's own, the camera notifications around each camera,
// and only a clear while the render host is stopped. Each participant's
// call is guarded: one that fails is logged once per frame (FrameFailures)
// and the rest of the frame runs.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/srp_resource_manager.h"
#include "core/srp_step_registry.h"
#include "render/pipeline/depth_map.h"
#include "render/pipeline/draw_pass.h"
#include "render/pipeline/features.h"
#include "render/pipeline/forward_light.h"
#include "render/pipeline/pipeline_context.h"
#include "render/pipeline/render_target.h"
#include "render/pipeline/shader_constants.h"
#include "render/post/post_processing.h"
#include "runtime/render/render_pipeline.h"

namespace Qel::Rendering::SRP {

class QelRenderPipelineAsset;

using ExecuterItem = SrpEngine::StepRegistryItem<IExecute>;

// The pipeline's own registry of step participants (nothing registers into
// it yet; it is the first participant all the same). Registrations outlive
// a dispose, and a participant's failure reaches the frame's guard.
class Executers final : public SrpEngine::StepRegistry<IExecute, PipelineContext> {
 public:
  static Executers& Instance();

 private:
  Executers() : StepRegistry({SrpEngine::ParticipantFailure::PassOn, SrpEngine::RegistryRestart::KeepList}) {}
};

struct PipelineExecuteItem {
  IExecute* execute;
  std::string name;  // its profiler sample name
};

// Runs the participant list at each step.
class ForwardRender {
 public:
  explicit ForwardRender(QelRenderPipelineAsset* asset);
  void MonitorRenderBegin(Runtime::RenderContext& context, std::span<Runtime::Camera* const> cameras);
  void CameraRenderBegin(Runtime::Camera* camera);
  void CameraRender(Runtime::Camera* camera);
  void CameraRenderEnd(Runtime::Camera* camera);
  void MonitorRenderEnd();
  void Dispose();
  void DrawGizmos() {}

  PipelineContext& context() { return context_; }
  ForwardLight& forwardLight() { return forwardLight_; }
  const std::vector<PipelineExecuteItem>& executeList() const { return executeList_; }
  RenderTarget& renderTarget() { return renderTarget_; }
  DepthMap& depthMap() { return depthMap_; }
  DrawPass& drawPass() { return drawPass_; }
  PostProcessing& postProcessing() { return postProcessing_; }

 private:
  void Run(ProcessStep step, bool sampled);

  PipelineContext context_;
  ShaderConstants shaderConstants_;
  RenderTarget renderTarget_;
  ForwardLight forwardLight_;
  EarlyDrawPass earlyDrawPass_;
  DepthMap depthMap_;
  DrawPass drawPass_{&depthMap_};
  PostProcessing postProcessing_;
  std::vector<PipelineExecuteItem> executeList_;
};

class QelRenderPipeline final : public Runtime::RenderPipeline {
 public:
  explicit QelRenderPipeline(QelRenderPipelineAsset* asset);
  ~QelRenderPipeline() override;

  void Render(Runtime::RenderContext& context, std::span<Runtime::Camera* const> cameras) override;
  // False while the render host is stopped; initialises once otherwise.
  bool TryInitialize();
  bool isInitialized() const { return isInitialized_; }
  ForwardRender* forwardRender() { return forwardRender_.get(); }

 protected:
  void Dispose(bool disposing) override;

 private:
  Runtime::Ref<QelRenderPipelineAsset> asset_;
  bool isInitialized_ = false;
  std::unique_ptr<SrpEngine::SrpResourceManager> resourceManager_;
  std::unique_ptr<ForwardRender> forwardRender_;
};

}  // namespace Qel::Rendering::SRP
