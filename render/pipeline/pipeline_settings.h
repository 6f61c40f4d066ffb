// The pipeline asset's quality record and the enumerations the render
// textures and cameras read.
#pragma once

#include <cstdint>

#include "core/srp_pipeline_context.h"
#include "runtime/render/render_texture.h"

namespace Qel::Rendering::SRP {

using SrpEngine::SRPQualityLevel;

// Percent of the current camera's render size.
enum class RtDimensionSize : std::int32_t {
  Full = 100,
  Percent90 = 90,
  Percent80 = 80,
  Percent70 = 70,
  Percent60 = 60,
  Percent50 = 50,
  Percent40 = 40,
  Percent30 = 30,
  Percent20 = 20,
  Percent10 = 10,
};
bool IsRtDimensionSize(int value);

// The engine's render-texture format numbers the asset may choose.
enum class ColorRtForamt : std::int32_t {
  DefaultHDR = 9,
  RGB111110Float = 22,
  ARGBHalf = 2,
  Default = 7,
  RGB565 = 4,
};
bool IsColorRtForamt(int value);

enum class ShaderQuality : std::int32_t { Default = 300, Mid = 200, Low = 100 };
enum class DepthBit : std::int32_t { DepthStencil32 = 32, DepthStencil24 = 24, Depth16 = 16 };
enum class MsaaQuality : std::int32_t { Disabled = 1, _2x = 2, _4x = 4, _8x = 8 };

struct PipelineQualitySetting {
  enum class MasterTextureLimit : std::int32_t { FullRes = 0, HalfRes = 1, QuarterRes = 2 };

  SRPQualityLevel qualityLevel = SRPQualityLevel::Perfect;
  bool isHDR = false;
  ColorRtForamt hdrColorFormat = ColorRtForamt::DefaultHDR;
  ColorRtForamt colorFormat = ColorRtForamt::Default;
  ShaderQuality shaderQuality = ShaderQuality::Default;
  MasterTextureLimit masterTextureLimit = MasterTextureLimit::FullRes;
  RtDimensionSize mainCameraResolution = RtDimensionSize::Full;
  RtDimensionSize mainCameraTransparentResolution = RtDimensionSize::Full;
  RtDimensionSize uiCameraResolution = RtDimensionSize::Full;
  DepthBit mainCameraDepthBit = DepthBit::DepthStencil32;
  DepthBit uiCameraDepthBit = DepthBit::DepthStencil32;
  MsaaQuality mainCameraMsaa = MsaaQuality::Disabled;
  MsaaQuality uiCameraMsaa = MsaaQuality::Disabled;
};

}  // namespace Qel::Rendering::SRP
