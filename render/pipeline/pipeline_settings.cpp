/*
 * Walks the pipeline's settings records with a field visitor and holds the number checks for two
 * of their enumerations. Each VisitFields passes its members by reference under their keys, and
 * nested records list their own, so one call on an outer record reaches the whole tree. A member
 * the visitor does not write keeps the value it had. Unsigned masks and the integer size pair pass
 * through a temporary of another type.
 */
#include "render/pipeline/pipeline_settings.h"

namespace Qel::Rendering::SRP {

using Runtime::Visit;

// Accepts just the ten percentages the enumeration names: 50 passes, 55 fails the remainder test,
// 0 and 110 fail the range test.
bool IsRtDimensionSize(int value) {
  return value >= 10 && value <= 100 && value % 10 == 0;
}

bool IsColorRtForamt(int value) {
  // The enumeration has a fixed underlying type, so casting any int is well defined: 2 (ARGBHalf)
  // returns true, while 3 matches no case and falls through to false.
  switch (static_cast<ColorRtForamt>(value)) {
    case ColorRtForamt::DefaultHDR:
    case ColorRtForamt::RGB111110Float:
    case ColorRtForamt::ARGBHalf:
    case ColorRtForamt::Default:
    case ColorRtForamt::RGB565: return true;
  }
  return false;
}

void VisitMask(Runtime::FieldVisitor& v, const char* name, std::uint32_t& mask) {
  // A full mask, 0xFFFFFFFF, is 4294967295 and does not fit a signed 32-bit integer, hence the
  // 64-bit temporary. It starts from the current mask so that an unwritten field changes nothing.
  std::int64_t wide = mask;
  v.Field(name, wide);
  // A value outside 32 bits is not a mask: keep what was there.
  if (wide >= 0 && wide <= 0xFFFFFFFFll) mask = static_cast<std::uint32_t>(wide);
}

void PipelineQualitySetting::VisitFields(Runtime::FieldVisitor& v) {
  Visit(v, "qualityLevel", qualityLevel);
  Visit(v, "isHDR", isHDR);
  Visit(v, "hdrColorFormat", hdrColorFormat);
  Visit(v, "colorFormat", colorFormat);
  Visit(v, "shaderQuality", shaderQuality);
  Visit(v, "masterTextureLimit", masterTextureLimit);
  Visit(v, "mainCameraResolution", mainCameraResolution);
  Visit(v, "mainCameraTransparentResolution", mainCameraTransparentResolution);
  Visit(v, "uiCameraResolution", uiCameraResolution);
  Visit(v, "mainCameraDepthBit", mainCameraDepthBit);
  Visit(v, "uiCameraDepthBit", uiCameraDepthBit);
  Visit(v, "mainCameraMsaa", mainCameraMsaa);
  Visit(v, "uiCameraMsaa", uiCameraMsaa);
}

const char* const PipelineOptimizeSetting::kDefaultDesc =
    "该优化文件配置得当将带来不少的性能提升，其他不影响品质效果，但却可能是各种奇奇怪怪的渲染Bug之源，"
    "使用该文件优化的人应该相当理解其优化原理和可能导致的渲染问题。因此出现渲染问题可以尝试关掉优化";

void PipelineOptimizeSetting::SortSettting::VisitFields(Runtime::FieldVisitor& v) {
  Visit(v, "useSortOptimize", useSortOptimize);
  Visit(v, "opaqueSortingCriteria", opaqueSortingCriteria);
  Visit(v, "transparentSortingCriteria", transparentSortingCriteria);
}

void PipelineOptimizeSetting::DrawingRenderersSettings::VisitFields(Runtime::FieldVisitor& v) {
  Visit(v, "Desc", Desc);
  Visit(v, "shaderTagType", shaderTagType);
  Visit(v, "perObjectData", perObjectData);
}

void PipelineOptimizeSetting::DrawSetting::VisitFields(Runtime::FieldVisitor& v) {
  Visit(v, "useOverrideDraw", useOverrideDraw);
  Visit(v, "analyzeInEditor", analyzeInEditor);
  VisitMask(v, "opaqueRenderingLayerMask", opaqueRenderingLayerMask);
  VisitMask(v, "transparentRenderingLayerMask", transparentRenderingLayerMask);
  Visit(v, "optimizeSceneObjDraw", optimizeSceneObjDraw);
  Visit(v, "mainCameraDrawRenderers", mainCameraDrawRenderers);
}

void PipelineOptimizeSetting::VisitFields(Runtime::FieldVisitor& v) {
  Visit(v, "desc", desc);
  Visit(v, "useEarlyZ", useEarlyZ);
  Visit(v, "useRenderBuffAction", useRenderBuffAction);
  Visit(v, "sortSettting", sortSettting);
  Visit(v, "drawSetting", drawSetting);
}

void PipelinePostProcessingSetting::VisitFields(Runtime::FieldVisitor& v) {
  Visit(v, "editorPostProcessing", editorPostProcessing);
  Visit(v, "scenePostProcessing", scenePostProcessing);
  Visit(v, "uiPostProcessing", uiPostProcessing);
  Visit(v, "bloomPrefilterSize", bloomPrefilterSize);
  Visit(v, "bloomPyramidSize", bloomPyramidSize);
  Visit(v, "optimizeBloom", optimizeBloom);
  Visit(v, "fixInitSize", fixInitSize);
  // Pixel sizes are small whole numbers, exact in a float pair.
  glm::vec2 size(initSize);
  Visit(v, "initSize", size);
  // The conversion drops any fraction, so 256.9 becomes 256.
  initSize = glm::ivec2(size);
}

void PipelineAnalyzeSetting::MinMaxFloat::VisitFields(Runtime::FieldVisitor& v) {
  Visit(v, "min", min);
  Visit(v, "max", max);
}

void PipelineAnalyzeSetting::LuaMemorySetting::VisitFields(Runtime::FieldVisitor& v) {
  Visit(v, "runCount", runCount);
  Visit(v, "precisionRange", precisionRange);
  Visit(v, "memoryRange", memoryRange);
}

void PipelineAnalyzeSetting::VisitFields(Runtime::FieldVisitor& v) {
  Visit(v, "profillingLevel", profillingLevel);
  Visit(v, "luaMemorySetting", luaMemorySetting);
}

}  // namespace Qel::Rendering::SRP
