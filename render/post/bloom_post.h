// Bloom: thresholds the camera's intermediate picture into a prefilter
// level, builds a pyramid of at most eight halving levels and blurs it back
// up, leaving the result in a temporary the uber pass adds to the image.
// Phones (and optimizeBloom) downsample in one pass instead of two. Every
// draw goes into one command list, "PostPosing Bloom". Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "render/post/post_common.h"

namespace Qel::Rendering::SRP {

struct BloomConstantBuffer {
  static constexpr int MAX_PYRAMID_SIZE = 8;
  static inline std::int32_t bloomParams = 0;
  static inline std::int32_t mainTexLowMip = 0;
  static inline std::array<std::int32_t, MAX_PYRAMID_SIZE> bloomMipUp{};
  static inline std::array<std::int32_t, MAX_PYRAMID_SIZE> bloomMipDown{};
  static void Initialize();
};

// The prefilter size and the pyramid's level count for one camera.
struct BloomLevels {
  int width = 0;   // level 0
  int height = 0;
  int levels = 0;  // 0 or 1: the prefilter alone
};

class BloomPost final : public IExecute, public IPost {
 public:
  explicit BloomPost(UberData* uberData);

  bool IsOpening(PipelineContext& pipelineContext) override;
  std::int32_t GetAttributeFlag(PipelineContext&) override { return AttributeFlag::Intermediate; }
  std::int32_t GetPostProcessingFlag() const override { return PostProcessingFlag::Bloom; }
  void Execute(ProcessStep processStep, PipelineContext& pipelineContext) override;
  void Render(PipelineContext& pipelineContext);
  void ApplyToUber(PipelineContext& pipelineContext);

  // From the settings and the camera's render size. The pyramid size is
  // taken as 0..8 and the prefilter as at least 2 x 2 pixels, so a bad
  // settings value never asks for an empty texture.
  static BloomLevels ComputeLevels(const PipelinePostProcessingSetting& setting, int cameraWidth, int cameraHeight,
                                   bool isPlaying);
  // The four components of "_Params".
  static Runtime::Vector4 Params(const Bloom& bloom);
  // Whether the single-pass downsample is used.
  static bool SinglePass(const PipelineContext& pipelineContext);

  Bloom* bloom() const { return bloom_; }

 private:
  UberData* uberData_;
  Bloom* bloom_ = nullptr;
  std::int32_t resultId_ = 0;  // the temporary handed to the uber pass
};

}  // namespace Qel::Rendering::SRP
