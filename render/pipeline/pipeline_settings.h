// The pipeline asset's settings records and the enumerations they use. A
// new record carries the defaults a freshly authored asset has; each lists
// its fields with VisitFields so that settings data fills it.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "core/srp_pipeline_context.h"
#include "runtime/field_visitor.h"
#include "runtime/render/culling.h"
#include "runtime/render/render_texture.h"

namespace Qel::Rendering::SRP {

class PipelineContext;

using SrpEngine::SRPQualityLevel;

// Bits on renderers' renderingLayerMask.
namespace RenderingLayerMask {
enum : std::uint32_t {
  None = 0,
  Default = 0x1,
  Reflection = 0x2,
  ShadowCaster = 0x4,
  EarlyZ = 0x8,
  Distort = 0x10,
  DefaultLimitInPQ = 0x20,
  DefaultLimitInGQ = 0x40,
  DefaultLimitInNQ = 0x80,
  PlanarShadow = 0x8000,
  RoleOcclusion = 0x10000,
  UICastShadow = 0x20000,
  SceneObjShadow = 0x40000,
  MainRoleShadowCaster = 0x80000,
  SceneObj = 0x100000,
  RoleReflection = 0x200000,
  Outline = 0x400000,
  Everything = 0xFFFFFFFF,
};
}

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

// How the camera depth texture is made.
enum class DepthMapOption : std::int32_t { Auto = 0, PerDraw = 1, DelayBlit = 2 };

namespace GPUDrivenFlag {
enum : std::int32_t { GenDepthMap = 1, Revrse = 2 };
}

// Pass-tag sets of the main camera's configured opaque draws.
enum class ShaderTagType : std::int32_t { Forward = 0, MapPhongForward = 1, RolePhongForward = 2, UnlitForward = 3 };

// Unsigned bit masks travel through the settings data as plain integers.
void VisitMask(Runtime::FieldVisitor& v, const char* name, std::uint32_t& mask);

struct PipelineQualitySetting {
  enum class MasterTextureLimit : std::int32_t { FullRes = 0, HalfRes = 1, QuarterRes = 2 };

  SRPQualityLevel qualityLevel = SRPQualityLevel::Perfect;
  bool isHDR = false;
  ColorRtForamt hdrColorFormat = ColorRtForamt::DefaultHDR;
  ColorRtForamt colorFormat = ColorRtForamt::Default;
  ShaderQuality shaderQuality = ShaderQuality::Default;
  MasterTextureLimit masterTextureLimit = MasterTextureLimit::FullRes;  // stored only
  RtDimensionSize mainCameraResolution = RtDimensionSize::Full;
  RtDimensionSize mainCameraTransparentResolution = RtDimensionSize::Full;
  RtDimensionSize uiCameraResolution = RtDimensionSize::Full;
  DepthBit mainCameraDepthBit = DepthBit::DepthStencil32;
  DepthBit uiCameraDepthBit = DepthBit::DepthStencil32;
  MsaaQuality mainCameraMsaa = MsaaQuality::Disabled;  // stored only
  MsaaQuality uiCameraMsaa = MsaaQuality::Disabled;    // stored only

  void VisitFields(Runtime::FieldVisitor& v);
};

// Draw and sort optimisations; each is off until the asset turns it on.
struct PipelineOptimizeSetting {
  // With useSortOptimize, draws asking for the common opaque or transparent
  // criteria use these instead.
  struct SortSettting {
    bool useSortOptimize = false;
    // Runtime::SortingCriteria bits: render queue and fewest state changes.
    std::int32_t opaqueSortingCriteria = 18;
    std::int32_t transparentSortingCriteria = 23;  // the common transparent criteria
    void VisitFields(Runtime::FieldVisitor& v);
  };
  struct DrawingRenderersSettings {
    std::string Desc;  // a label
    ShaderTagType shaderTagType = ShaderTagType::Forward;
    Runtime::PerObjectData perObjectData = Runtime::PerObjectData::None;
    void VisitFields(Runtime::FieldVisitor& v);
  };
  struct DrawSetting {
    bool useOverrideDraw = false;
    bool analyzeInEditor = false;  // stored only
    std::uint32_t opaqueRenderingLayerMask = RenderingLayerMask::Default;
    std::uint32_t transparentRenderingLayerMask = RenderingLayerMask::Default;
    bool optimizeSceneObjDraw = false;  // stored only
    std::vector<DrawingRenderersSettings> mainCameraDrawRenderers;
    void VisitFields(Runtime::FieldVisitor& v);
  };

  static const char* const kDefaultDesc;

  std::string desc = kDefaultDesc;
  bool useEarlyZ = false;
  bool useRenderBuffAction = false;
  SortSettting sortSettting;
  DrawSetting drawSetting;

  void VisitFields(Runtime::FieldVisitor& v);
};

// The post-processing switches: one mask for UI cameras, one for the rest.
struct PipelinePostProcessingSetting {
  enum PostProcessingFlag : std::int32_t {
    None = 0,
    Bloom = 1,
    DepthOfField = 2,
    ColorLut = 4,
    Distortion = 8,
    AntiAliasing = 16,
    AmbientOcclusion = 32,
  };

  std::int32_t editorPostProcessing = None;  // no camera reads it
  std::int32_t scenePostProcessing = None;   // every camera but UI cameras
  std::int32_t uiPostProcessing = None;      // UI cameras
  RtDimensionSize bloomPrefilterSize = RtDimensionSize::Full;
  std::int32_t bloomPyramidSize = 8;  // the effective maximum is 8 as well
  bool optimizeBloom = false;         // single-pass downsample on every platform
  bool fixInitSize = false;           // take the prefilter size from initSize
  glm::ivec2 initSize{0, 0};

  void VisitFields(Runtime::FieldVisitor& v);
  // The camera's mask (the UI cameras' or the others') is not 0 / shares a
  // bit with `postProcessing`; defined with the post chain.
  bool IsOpenPostProcessing(const PipelineContext& pipelineContext) const;
  bool IsOpenPostComponent(const PipelineContext& pipelineContext, std::int32_t postProcessing) const;
};

struct PipelineAnalyzeSetting {
  struct MinMaxFloat {
    float min = 0.0f;
    float max = 0.0f;
    void VisitFields(Runtime::FieldVisitor& v);
  };
  // Read by the Lua memory profiler.
  struct LuaMemorySetting {
    std::int32_t runCount = 100;
    MinMaxFloat precisionRange{1000.0f, 100000.0f};
    MinMaxFloat memoryRange{8.0f, 512.0f};
    void VisitFields(Runtime::FieldVisitor& v);
  };
  std::int32_t profillingLevel = 0;  // 0: no profiler samples
  LuaMemorySetting luaMemorySetting;

  void VisitFields(Runtime::FieldVisitor& v);
};

}  // namespace Qel::Rendering::SRP
