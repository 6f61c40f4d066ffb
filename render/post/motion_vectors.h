// The per-object motion of the opaque scene, drawn into
// "_CameraMotionVectorsTexture" with a sub-pixel jitter over eight samples
// for temporal anti-aliasing. The frame does not hold it; whoever makes one
// runs it at the camera's render step. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "render/pipeline/features.h"
#include "render/pipeline/pipeline_context.h"
#include "render/pipeline/render_target.h"
#include "runtime/math.h"
#include "runtime/render/culling.h"

namespace Qel::Rendering::SRP {

enum class MotionVectorsMapDrawMode : std::int32_t { Off = 0, On = 1 };

class MotionVectors final : public IExecute {
 public:
  static constexpr int k_SampleCount = 8;

  MotionVectors();

  // On when the camera's attribute flags ask for motion vectors.
  static MotionVectorsMapDrawMode CalcMotionVectorsDrawMode(std::int32_t flag);
  // The radical inverse of `index` in `base`.
  static float Halton(int index, int base);
  // The jitter of sample `sampleIndex`, each axis in -0.5 .. 0.5.
  static Runtime::Vector2 Jitter(int sampleIndex);
  // The camera's projection moved by `jitter` pixels.
  static Runtime::Matrix4x4 JitteredProjection(const Runtime::Camera& camera, Runtime::Vector2 jitter);

  void SetDrawMode(MotionVectorsMapDrawMode mode) { drawMode_ = mode; }
  MotionVectorsMapDrawMode drawMode() const { return drawMode_; }
  void Execute(ProcessStep processStep, PipelineContext& pipelineContext) override;
  // The opaque draw: both tags, common opaque sorting, per-object motion vectors.
  Runtime::DrawingSettings CreateDrawingSettings(const PipelineContext& pipelineContext);

  int sampleIndex() const { return sampleIndex_; }
  Runtime::Vector2 jitter() const { return jitter_; }
  Runtime::Vector2 previousJitter() const { return previousJitter_; }
  const Runtime::Matrix4x4& previousViewProjectionMatrix() const { return previousViewProjectionMatrix_; }

 private:
  std::vector<Runtime::ShaderTagId> shaderTagIdList_;
  RenderTargetHandle rtHandle_;
  MotionVectorsMapDrawMode drawMode_ = MotionVectorsMapDrawMode::Off;
  Runtime::Matrix4x4 previousViewProjectionMatrix_{1.0f};
  Runtime::Vector2 jitter_{0.0f};
  Runtime::Vector2 previousJitter_{0.0f};
  int sampleIndex_ = 0;
  bool hasPrevious_ = false;  // no frame drawn yet: the first uses its own values
};

}  // namespace Qel::Rendering::SRP
