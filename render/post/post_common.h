// What the post effects share: the per-camera hand-over to the uber pass,
// the contract of a switchable effect, and the camera's post mask.
#pragma once

#include <cstdint>

#include "render/pipeline/features.h"
#include "render/pipeline/pipeline_context.h"
#include "render/post/post_volumes.h"
#include "runtime/math.h"

namespace Qel::Rendering::SRP {

using PostProcessingFlag = PipelinePostProcessingSetting::PostProcessingFlag;

// Filled by bloom and distortion for the current camera, read by the uber pass.
struct UberData {
  bool bloomIsActed = false;
  Runtime::Vector4 bloomParams{0.0f};  // intensity, linear tint r, g, b
  std::int32_t bloomTexture = 0;       // property id of the bloom result
  bool colorLutIsActed = false;        // no effect sets the lookup yet
  bool isUserColorLut = false;
  Runtime::Vector4 lutParams{0.0f};
  bool distortionIsActed = false;
  DistortionMode distortionMode = DistortionMode::Off;
  Runtime::Vector4 distortionParams{0.0f};  // strength, total factor, width, 0

  void Clear() { bloomIsActed = colorLutIsActed = distortionIsActed = false; }
  bool IsActive() const { return bloomIsActed || colorLutIsActed || distortionIsActed; }
};

class IPost {
 public:
  virtual ~IPost() = default;
  // Whether the effect runs for the current camera; reads the evaluated stack.
  virtual bool IsOpening(PipelineContext& pipelineContext) = 0;
  virtual std::int32_t GetAttributeFlag(PipelineContext& pipelineContext) = 0;
  virtual std::int32_t GetPostProcessingFlag() const = 0;
};

// The camera's post mask: the UI cameras' or everyone else's.
inline std::int32_t PostMask(const PipelineContext& context) {
  return context.isUIcamera ? context.postProcessing.uiPostProcessing : context.postProcessing.scenePostProcessing;
}

}  // namespace Qel::Rendering::SRP
