// The global shader values every pass reads (time, ambient and shadow
// colours at frame start; camera position and screen size per camera), and
// the shared name tables of pass names, keywords and compute parameters.
// Main thread only.
#pragma once

#include <string_view>

#include "render/pipeline/features.h"

namespace Qel::Rendering::SRP {

// Pass names; the asset-configured features draw `Forward` by default.
struct ShaderPassName {
  static constexpr std::string_view Forward = "Forward";
  static constexpr std::string_view Forward_Mid = "Forward_Mid";
  static constexpr std::string_view Forward_Low = "Forward_Low";
};

// The first three are declared for the shaders; nothing switches them.
struct ShaderKeywordStrings {
  static constexpr std::string_view MainLightShadows = "_MAIN_LIGHT_SHADOWS";
  static constexpr std::string_view MainLightShadowCascades = "_MAIN_LIGHT_SHADOWS_CASCADE";
  static constexpr std::string_view SoftShadows = "_SHADOWS_SOFT";
  static constexpr std::string_view AdditionalLightsPixel = "_ADDITIONAL_LIGHTS";
  static constexpr std::string_view MixedLightingSubtractive = "_MIXED_LIGHTING_SUBTRACTIVE";
  static constexpr std::string_view LinearToSRGBConversion = "_LINEAR_TO_SRGB_CONVERSION";
};

// The depth-copy kernel's parameters.
struct ComputeParamNames {
  static constexpr std::string_view DestTex = "_DestTex";
  static constexpr std::string_view SourceTex = "_SourceTex";
};

// The third participant of the frame. Sets its values on the device
// directly, not through a command buffer.
class ShaderConstants final : public IExecute {
 public:
  // Looks the property ids up (once per process; later constructions reuse them).
  ShaderConstants();
  // MonitorRenderBegin: "_Time", "_GlossyEnvironmentColor",
  // "_SubtractiveShadowColor". CamerRender: "_WorldSpaceCameraPos",
  // "_ScreenParams". Other steps: nothing.
  void Execute(ProcessStep processStep, PipelineContext& pipelineContext) override;

  // (t / 20, t, 2t, 3t) for the scaled game time t in seconds.
  static Runtime::Vector4 TimeValue(float t);
  // (w, h, 1 + 1/w, 1 + 1/h) for a pixel rectangle of w x h.
  static Runtime::Vector4 ScreenParamsValue(float width, float height);
  // The ambient probe's constant term times the reflection intensity (alpha:
  // the intensity), in the active colour space.
  static Runtime::Color GlossyEnvironmentColor();
  // The scene's subtractive shadow colour (sRGB) in the active colour space.
  static Runtime::Color SubtractiveShadowColor();

  static inline int timeId = 0;
  static inline int glossyEnvironmentColorId = 0;
  static inline int subtractiveShadowColorId = 0;
  static inline int worldSpaceCameraPosId = 0;
  static inline int screenParamsId = 0;

 private:
  static void SetFrameConstants();
  static void SetCameraConstants(const Runtime::Camera& camera);
};

}  // namespace Qel::Rendering::SRP
