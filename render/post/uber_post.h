// The last two links of the post chain. Distortion draws nothing: it hands
// its wave parameters to the uber pass. The uber pass is one full-screen
// draw through the uber material, its variant chosen by keywords reset at
// every draw, into the next intermediate (a later camera, or a later
// feature of this camera, still draws into the intermediates) or onto the
// back buffer as the camera's final blit. Main thread only.
#pragma once

#include <cstdint>

#include "render/pipeline/render_target.h"
#include "render/post/post_common.h"

namespace Qel::Rendering::SRP {

class DistortionPost final : public IExecute, public IPost {
 public:
  explicit DistortionPost(UberData* uberData) : uberData_(uberData) {}

  bool IsOpening(PipelineContext& pipelineContext) override;
  std::int32_t GetAttributeFlag(PipelineContext&) override { return AttributeFlag::Intermediate; }
  std::int32_t GetPostProcessingFlag() const override { return PostProcessingFlag::Distortion; }
  void Execute(ProcessStep processStep, PipelineContext& pipelineContext) override;
  Distortion* distortion() const { return distortion_; }

 private:
  UberData* uberData_;
  Distortion* distortion_ = nullptr;
};

struct UberConstantBuffer {
  static inline std::int32_t bloomParams = 0;
  static inline std::int32_t bloomTexture = 0;
  static inline std::int32_t lutParams = 0;
  static inline std::int32_t distortionParams = 0;
  static void Initialize();
};

class UberPost final : public IExecute, public IBlit {
 public:
  explicit UberPost(UberData* uberData);

  void Execute(ProcessStep processStep, PipelineContext& pipelineContext) override;
  void BlitToNextImtermediate(PipelineContext& pipelineContext);
  void SetupRender(PipelineContext& pipelineContext, Runtime::CommandBuffer& cmd);
  void BlitToBackBuffer(PipelineContext& pipelineContext, const Runtime::TargetId& colorRT) override;

  static Runtime::Material* Material(PipelineContext& pipelineContext);

 private:
  UberData* uberData_;
};

}  // namespace Qel::Rendering::SRP
