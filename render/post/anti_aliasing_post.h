// Anti-aliasing after the picture is drawn: FXAA, SMAA or TAA, chosen by the
// AntiAliasing volume component and switched by the post mask's
// anti-aliasing bit. The chain does not hold it; whoever makes one runs it
// at the camera's render step and disposes of it. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "render/post/post_common.h"
#include "runtime/render/volume.h"

namespace Runtime {
class Material;
class RenderTexture;
}  // namespace Runtime

namespace Qel::Rendering::SRP {

enum class AntiAliasingType : std::int32_t { None = 0, FXAA = 1, SMAA = 2, TAA = 3 };
enum class AntiAliasingQuality : std::int32_t { Low = 0, Medium = 1, High = 2 };
enum AntiAliasingPass : int {
  FXAA = 0,
  SMAAEdgeDetection = 1,
  SMAABlendWeights = 2,
  SMAABlend = 3,
  TAASolverDilate = 4,
  TAASolverNoDilate = 5,
};
using AntiAliasingTypeParameter = Runtime::EnumParameter<AntiAliasingType>;
using AntiAliasingQualityParameter = Runtime::EnumParameter<AntiAliasingQuality>;

class AntiAliasing final : public Runtime::VolumeComponentOf<AntiAliasing> {
 public:
  AntiAliasingTypeParameter antiAliasingType{AntiAliasingType::None};
  AntiAliasingQualityParameter antiAliasingQuality{AntiAliasingQuality::Low};
  Runtime::ClampedFloatParameter fixedThreshold{0.0833f, 0.0312f, 0.0833f};
  Runtime::ClampedFloatParameter relativeThreshold{0.166f, 0.063f, 0.333f};
  Runtime::ClampedFloatParameter subpixelBlending{0.75f, 0.0f, 1.0f};
  Runtime::ClampedFloatParameter jitterSpread{0.75f, 0.1f, 1.0f};
  Runtime::ClampedFloatParameter stationaryBlending{0.95f, 0.0f, 0.99f};
  Runtime::ClampedFloatParameter motionBlending{0.85f, 0.0f, 0.99f};
  Runtime::ClampedFloatParameter sharpness{0.25f, 0.0f, 3.0f};

  AntiAliasing() {
    Register(antiAliasingType, antiAliasingQuality, fixedThreshold, relativeThreshold, subpixelBlending,
             jitterSpread, stationaryBlending, motionBlending, sharpness);
  }
  bool IsActive() const { return antiAliasingType.value() != AntiAliasingType::None; }
};

struct AntiAliasingConstantBuffer {
  static inline std::int32_t antiAliasingTex = 0;
  static inline std::int32_t fxaaParams = 0;
  static inline std::int32_t metrics = 0;
  static inline std::int32_t areaTexture = 0;
  static inline std::int32_t searchTexture = 0;
  static inline std::int32_t edgeTexture = 0;
  static inline std::int32_t blendTexture = 0;
  static inline std::int32_t colorTexture = 0;
  static inline std::int32_t stencilRef = 0;
  static inline std::int32_t stencilMask = 0;
  static inline std::int32_t jitterSpread = 0;
  static inline std::int32_t taaParams = 0;
  static inline std::int32_t historyTex = 0;
  static void Initialize();
};

class AntiAliasingPost final : public IExecute, public IPost {
 public:
  static constexpr int k_SampleCount = 8;
  static constexpr int k_NumHistoryTextures = 2;
  static constexpr const char* kQualityLow = "ANTI_ALIASING_QUALITY_LOW";
  static constexpr const char* kQualityMedium = "ANTI_ALIASING_QUALITY_MEDIUM";

  AntiAliasingPost();
  ~AntiAliasingPost() override;
  AntiAliasingPost(const AntiAliasingPost&) = delete;
  AntiAliasingPost& operator=(const AntiAliasingPost&) = delete;

  bool IsOpening(PipelineContext& pipelineContext) override;
  std::int32_t GetAttributeFlag(PipelineContext& pipelineContext) override;
  std::int32_t GetPostProcessingFlag() const override { return PostProcessingFlag::AntiAliasing; }
  void Execute(ProcessStep processStep, PipelineContext& pipelineContext) override;

  // Fewer than two render targets, no RGHalf or an OpenGL ES 2 device.
  static bool IsTAASupported();
  // Which of the two quality keywords the quality enables (High: neither).
  static void SetQualityKeywords(Runtime::Material& material, AntiAliasingQuality quality);

  void Dispose();
  void ReleaseTAA();
  void ResetTAAHistory() { resetHistory_ = true; }

  AntiAliasing* antiAliasing() const { return antiAliasing_; }
  Runtime::Material* material() const { return material_; }
  bool resetHistory() const { return resetHistory_; }
  int sampleIndex() const { return sampleIndex_; }
  int historyPingPong() const { return historyPingPong_; }
  Runtime::RenderTexture* historyTexture(int index) const { return historyTextures_[static_cast<std::size_t>(index)]; }

 private:
  void RenderFXAA(PipelineContext& context);
  void RenderSMAA(PipelineContext& context);
  void RenderTAA(PipelineContext& context);
  // The history texture `index` at the camera's size; false when the device refuses it.
  bool CheckHistory(PipelineContext& context, int index, int width, int height, Runtime::RenderTexture* source,
                    Runtime::CommandBuffer& cmd);
  void DestroyRetired();

  AntiAliasing* antiAliasing_ = nullptr;
  Runtime::Material* material_ = nullptr;
  bool resetHistory_ = true;
  int sampleIndex_ = 0;
  std::array<Runtime::RenderTexture*, k_NumHistoryTextures> historyTextures_{};
  int historyPingPong_ = 0;
  // Replaced by a resize; destroyed once the frame that read them is done.
  std::array<Runtime::RenderTexture*, k_NumHistoryTextures> retired_{};
};

}  // namespace Qel::Rendering::SRP
