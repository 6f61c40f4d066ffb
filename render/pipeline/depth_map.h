// The scene depth for the features that read "_CameraDepthTexture": drawn
// by a depth-only pre-pass before the opaques, or copied from the
// intermediate depth after them (by a copy shader, or by a compute kernel
// into a texture kept across frames). With no depth texture wanted it may
// lay down early depth for the renderers on the EarlyZ layer instead.
// Main thread only, inside the engine's render call.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "render/pipeline/features.h"
#include "render/pipeline/pipeline_asset.h"
#include "render/pipeline/pipeline_context.h"
#include "render/pipeline/render_target.h"
#include "runtime/render/culling.h"
#include "runtime/render/render_texture.h"

namespace Qel::Rendering::SRP {

// The context's shared material for one of the pipeline's built-in shaders
// (null without resources).
Runtime::Material* BuiltinMaterial(PipelineContext& pipelineContext,
                                   Runtime::Ref<Runtime::Shader> PipelineResources::BuiltinShaders::*shader);

class DepthMap final : public IExecute {
 public:
  enum class DrawMode : std::int32_t { None = 0, PreDraw = 1, DelayBlit = 2 };

  // Thread-group size of the "CopyDepth" kernel.
  static constexpr int kGroupWidth = 32;
  static constexpr int kGroupHeight = 16;
  static constexpr int kDepthBits = 16;

  DepthMap();
  ~DepthMap() override;
  DepthMap(const DepthMap&) = delete;
  DepthMap& operator=(const DepthMap&) = delete;

  // The instance the last constructor made (null once it is gone).
  static DepthMap* impl() { return s_impl; }

  // Intermediate | DepthMap for every camera but the UI ones when the
  // asset delays the blit; nothing otherwise.
  std::int32_t GetAttributeFlag(PipelineContext& pipelineContext);
  // The current camera's mode, from the asset's option and its own flags.
  void CalcDepthDrawMode(PipelineContext& pipelineContext);
  DrawMode drawMode() const { return drawMode_; }

  void Execute(ProcessStep processStep, PipelineContext& pipelineContext) override;

  // After the opaques: a copy of the intermediate depth, when the mode
  // delays the blit and the camera draws into the intermediates.
  void CopyDepthMap(PipelineContext& pipelineContext);
  void CopyDepthMapInCPU(PipelineContext& pipelineContext, Runtime::RenderTexture* source);
  void CopyDepthMapInGPU(PipelineContext& pipelineContext, Runtime::RenderTexture* source);
  // Transparent depth into "_CameraDepthTexture2"; no frame step calls it.
  void DrawTransparentDepth(PipelineContext& pipelineContext);

  // The GPU texture while that path is in use, else the temporary target.
  static Runtime::TargetId GetDepthmapIdentifier(PipelineContext& pipelineContext);
  Runtime::RenderTexture* gpuDepthMap() const { return gpuDepthMap_.Get(); }

  // Thread groups that cover every pixel of a width x height texture
  // (rounded up, so edge pixels are written too).
  struct Groups {
    int x, y, z;
    bool operator==(const Groups&) const = default;
  };
  static Groups DispatchGroups(int width, int height);

 private:
  bool TryPreDraw(PipelineContext& pipelineContext);
  bool TryEarlyDepth(PipelineContext& pipelineContext);
  void ReleaseGpuDepthMap();
  // A 16-bit depth temporary under `handle`, with the source drawn into it.
  void CopyInto(PipelineContext& pipelineContext, std::string_view bufferName, const RenderTargetHandle& handle,
                Runtime::RenderTexture* source);

  static inline DepthMap* s_impl = nullptr;

  DrawMode drawMode_ = DrawMode::DelayBlit;
  std::vector<Runtime::ShaderTagId> shaderTagIdList_;
  std::vector<Runtime::ShaderTagId> transparentDepthShaderTagIdList_;
  RenderTargetHandle rtHandle_;
  RenderTargetHandle rtHandle2_;
  Runtime::Ref<Runtime::RenderTexture> gpuDepthMap_;  // kept across frames
};

}  // namespace Qel::Rendering::SRP
