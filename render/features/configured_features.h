// The two kinds of configured feature a pipeline asset lists: a material
// blit (into a named texture, or over the camera image) and a draw of
// chosen layers with chosen passes (optionally with override materials,
// optionally into a named texture). Both are settings assets, registered
// by the pipeline asset for their camera tags at one pass event. Main
// thread only.
#pragma once

#include <string>

#include "render/pipeline/pipeline_asset.h"
#include "render/pipeline/pipeline_settings.h"
#include "render/pipeline/pipeline_util.h"
#include "render/pipeline/render_target.h"
#include "runtime/render/material.h"

namespace Qel::Rendering::SRP {

class ScriptableRenderFeature final : public BaseScriptableRender {
  RUNTIME_OBJECT(ScriptableRenderFeature, BaseScriptableRender)
 public:
  enum class RenderType : std::int32_t { GenerateRT = 0, ProcessIRT = 1 };

  ScriptableRenderFeature() = default;
  ScriptableRenderFeature(const ScriptableRenderFeature&) = default;
  using BaseScriptableRender::Execute;

  RenderType renderType = RenderType::GenerateRT;
  Runtime::Ref<Runtime::Material> material;  // nothing runs without it
  std::string passName = "Forward";
  std::string cmdName = "ScriptableRenderFeature";
  std::string renderTextureName = "ScriptableRenderFeatureRT";
  RtDimensionSize rtDimensionSize = RtDimensionSize::Full;
  ColorRtForamt colorRtForamt = ColorRtForamt::RGB565;  // stored; the texture takes the descriptor's format
  RenderTargetHandle rtHandle;
  int passIndex = 0;  // of passName in the material; -1 (every pass) when absent

  // Reads the settings again while dirty and with a material.
  void TryUpdateData();
  // GenerateRT: the active colour target through the material into the
  // named texture, which stays bound under its name for the camera's later
  // draws. ProcessIRT: the camera image through the material into the
  // other intermediate.
  void Execute(PassEvent passEvent, PipelineContext& pipelineContext) override;
  std::int32_t GetAttributeFlag(PipelineContext&) override { return attributeFlag | AttributeFlag::Intermediate; }
  std::string_view featureClassName() const override { return "ScriptableRenderFeature"; }
  void VisitFields(Runtime::FieldVisitor& v) override;
};

class ScriptableRenderObjects : public BaseScriptableRender {
  RUNTIME_OBJECT(ScriptableRenderObjects, BaseScriptableRender)
 public:
  ScriptableRenderObjects() = default;
  ScriptableRenderObjects(const ScriptableRenderObjects&) = default;
  using BaseScriptableRender::Execute;

  std::int32_t layer = 1;  // layer mask
  std::uint32_t renderingLayerMask = RenderingLayerMask::Default;
  bool isDrawkybox = false;
  Runtime::Ref<Runtime::Material> overrideOpaqueMaterial;
  std::string overrideOpaquePassName = "Forward";
  Runtime::Ref<Runtime::Material> overrideTransparentMaterial;
  std::string overrideTransparentPassName = "Forward";
  std::string cmdName = "ScriptableRenderObjects";
  bool isOffPerObjectData = false;
  bool isRenderToRT = false;
  std::string renderTextureName = "ScriptableRenderFeatureRT";
  RtDimensionSize rtDimensionSize = RtDimensionSize::Full;
  ColorRtForamt colorRtForamt = ColorRtForamt::RGB565;
  RenderPipelineUtil::TagList shaderTagIdList;
  RenderTargetHandle rtHandle;
  int opaquePassIndex = 0;
  int transparentPassIndex = 0;

  void TryUpdateData();
  // TryUpdateData, then RenderToRT or Render.
  void Execute(PassEvent passEvent, PipelineContext& pipelineContext) override;
  std::int32_t GetAttributeFlag(PipelineContext&) override {
    return attributeFlag | (isRenderToRT ? AttributeFlag::Intermediate : AttributeFlag::None);
  }
  std::string_view featureClassName() const override { return "ScriptableRenderObjects"; }
  // Into the named texture, cleared to transparent black, then back.
  void RenderToRT(PipelineContext& pipelineContext);
  // Opaques, the sky when isDrawkybox, transparents.
  void Render(PipelineContext& pipelineContext);
  virtual void DrawSkybox(PipelineContext& pipelineContext);
  virtual void DrawOpaque(PipelineContext& pipelineContext);
  virtual void DrawTransparent(PipelineContext& pipelineContext);
  void VisitFields(Runtime::FieldVisitor& v) override;

 private:
  void Draw(PipelineContext& context, Runtime::RenderQueueRange range, Runtime::SortingCriteria sorting,
            Runtime::Material* overrideMaterial, int overridePass);
};

}  // namespace Qel::Rendering::SRP
