/*
 * Runs the two configurable render steps: a full-screen blit through a material, and a filtered
 * draw of scene objects. Each Execute first calls TryUpdateData, which turns the names in the
 * settings into handles, shader tags and pass indices while isDirty is set. Code that edits those
 * settings must set isDirty again, or the old values stay in use. The step then works either on
 * the camera's target or on a temporary texture under the configured name, and in the second case
 * restores the previous target.
 */
#include "render/features/configured_features.h"

#include "render/features/full_screen_pass.h"
#include "render/features/sky_draw.h"
#include "render/pipeline/render_textures.h"
#include "runtime/render/render_pipeline.h"

namespace Qel::Rendering::SRP {

using Runtime::RenderQueueRange;
using Runtime::SortingCriteria;

void ScriptableRenderFeature::TryUpdateData() {
  // Without a material the flag stays set, so the settings are read once one is assigned.
  if (!isDirty || !material) return;
  isDirty = false;
  rtHandle.Init(renderTextureName);
  passIndex = material->FindPass(passName);
}

void ScriptableRenderFeature::Execute(PassEvent, PipelineContext& context) {
  if (!material) return;
  TryUpdateData();
  RenderTarget* target = RenderTarget::Instance();
  if (!target || !context.context) return;
  if (renderType == RenderType::GenerateRT) {
    Runtime::CommandBuffer* cmd = Runtime::CommandBufferPool::Get(cmdName);
    // The texture is not released here, because later draws read it by name.
    cmd->GetTemporaryRT(rtHandle.id, RenderTextures::GetColorRtDescriptor(context, rtDimensionSize, false));
    cmd->Blit(target->GetActiveColorRT(), rtHandle.Identifier(), material.Get(), passIndex);
    context.context->ExecuteCommandBuffer(*cmd);
    Runtime::CommandBufferPool::Release(cmd);
    // The blit leaves the named texture as the render target, so the camera's target has to be
    // bound again.
    target->RevertRenderTarget(context);
  } else {
    // Bound back like the other full-screen passes, so that a draw after it
    // at the same camera still has the camera's depth.
    FullScreenPass(context, material.Get(), passIndex, cmdName, RenderBufferAction::ColorOnlyStore(), true);
  }
}

void ScriptableRenderFeature::VisitFields(Runtime::FieldVisitor& v) {
  BaseScriptableRender::VisitFields(v);
  using Runtime::Visit;
  Visit(v, "renderType", renderType);
  Visit(v, "material", material);
  Visit(v, "passName", passName);
  Visit(v, "cmdName", cmdName);
  Visit(v, "renderTextureName", renderTextureName);
  Visit(v, "rtDimensionSize", rtDimensionSize);
  Visit(v, "colorRtForamt", colorRtForamt);
}

void ScriptableRenderObjects::TryUpdateData() {
  if (!isDirty) return;
  // Cleared even without override materials, which are optional here. A material assigned later
  // needs isDirty set again to get its pass index; until then the index keeps its old value, 0 at
  // first.
  isDirty = false;
  auto tagOf = [](const std::string& name) { return Runtime::ShaderTagId(name.empty() ? "Forward" : name); };
  shaderTagIdList.clear();
  shaderTagIdList.push_back(tagOf(overrideOpaquePassName));
  // Names "Forward" and "Glow" give two tags, two equal names only one. The opaque and the
  // transparent draw both use the whole list.
  if (overrideTransparentPassName != overrideOpaquePassName) shaderTagIdList.push_back(tagOf(overrideTransparentPassName));
  rtHandle.Init(renderTextureName);
  if (overrideOpaqueMaterial) opaquePassIndex = overrideOpaqueMaterial->FindPass(overrideOpaquePassName);
  if (overrideTransparentMaterial)
    transparentPassIndex = overrideTransparentMaterial->FindPass(overrideTransparentPassName);
}

void ScriptableRenderObjects::Execute(PassEvent, PipelineContext& context) {
  TryUpdateData();
  if (!context.context) return;
  if (isRenderToRT) RenderToRT(context);
  else Render(context);
}

void ScriptableRenderObjects::RenderToRT(PipelineContext& context) {
  RenderTarget* target = RenderTarget::Instance();
  if (!target) return;
  Runtime::CommandBuffer* cmd = Runtime::CommandBufferPool::Get(cmdName);
  Runtime::RenderTextureDesc desc = RenderTextures::GetColorRtDescriptor(context, rtDimensionSize, false);
  // Here the configured colour format is applied, unlike in ScriptableRenderFeature.
  desc.colorFormat = RenderTextures::GetRenderTextureFormat(colorRtForamt, false);
  // The objects drawn into the texture need a depth buffer of their own to hide one another.
  desc.depthBufferBits = 16;
  cmd->GetTemporaryRT(rtHandle.id, desc);
  // Executed before the push, since the texture must exist when it is bound as target.
  context.context->ExecuteCommandBuffer(*cmd);
  target->PushColorRt(context, rtHandle.Identifier(), RenderBufferAction::ColorOnlyStoreClearAll());
  Render(context);
  // Pairs with the push above; anything added between them must not return early.
  target->Pop(context, false);
  Runtime::CommandBufferPool::Release(cmd);
}

void ScriptableRenderObjects::Render(PipelineContext& context) {
  // Opaques fill the depth first, the sky then covers what they left free, and transparents blend
  // over both. When rendering to a texture, the sky lands there too.
  DrawOpaque(context);
  if (isDrawkybox) DrawSkybox(context);
  DrawTransparent(context);
}

void ScriptableRenderObjects::DrawSkybox(PipelineContext& context) { DrawObjectsSkybox(context); }

void ScriptableRenderObjects::DrawOpaque(PipelineContext& context) {
  // The pass index counts only when there is an override material; otherwise the shader tags
  // choose the pass.
  Draw(context, RenderQueueRange::opaque(), SortingCriteria::CommonOpaque, overrideOpaqueMaterial.Get(),
       opaquePassIndex);
}

void ScriptableRenderObjects::DrawTransparent(PipelineContext& context) {
  Draw(context, RenderQueueRange::transparent(), SortingCriteria::CommonTransparent,
       overrideTransparentMaterial.Get(), transparentPassIndex);
}

void ScriptableRenderObjects::Draw(PipelineContext& context, RenderQueueRange range, SortingCriteria sorting,
                                   Runtime::Material* overrideMaterial, int overridePass) {
  if (!context.context) return;
  // An object must pass all three filters: queue range, layer and rendering layer mask.
  const Runtime::FilteringSettings filtering =
      RenderPipelineUtil::CreateFilteringSettings(context, range, layer, renderingLayerMask);
  Runtime::DrawingSettings drawing = RenderPipelineUtil::CreateDrawingSettings(context, shaderTagIdList, sorting, true);
  // Turns off the per-object data that CreateDrawingSettings may have asked for.
  if (isOffPerObjectData) drawing.perObjectData = Runtime::PerObjectData::None;
  if (overrideMaterial) {
    drawing.overrideMaterial = overrideMaterial;
    drawing.overrideMaterialPassIndex = overridePass;
  }
  // Uses the camera's existing culling results, so objects culled for the camera cannot appear
  // here, even in a separate texture.
  context.context->DrawRenderers(context.cullingResults, drawing, filtering, cmdName);
}

void ScriptableRenderObjects::VisitFields(Runtime::FieldVisitor& v) {
  BaseScriptableRender::VisitFields(v);
  using Runtime::Visit;
  Visit(v, "layer", layer);
  // The mask is visited as a signed number with the same bits: 0xFFFFFFFF passes as -1 and is
  // turned back afterwards.
  auto mask = static_cast<std::int32_t>(renderingLayerMask);
  Visit(v, "renderingLayerMask", mask);
  renderingLayerMask = static_cast<std::uint32_t>(mask);
  Visit(v, "isDrawkybox", isDrawkybox);
  Visit(v, "overrideOpaqueMaterial", overrideOpaqueMaterial);
  Visit(v, "overrideOpaquePassName", overrideOpaquePassName);
  Visit(v, "overrideTransparentMaterial", overrideTransparentMaterial);
  Visit(v, "overrideTransparentPassName", overrideTransparentPassName);
  Visit(v, "cmdName", cmdName);
  Visit(v, "isOffPerObjectData", isOffPerObjectData);
  Visit(v, "isRenderToRT", isRenderToRT);
  Visit(v, "renderTextureName", renderTextureName);
  Visit(v, "rtDimensionSize", rtDimensionSize);
  Visit(v, "colorRtForamt", colorRtForamt);
}

}  // namespace Qel::Rendering::SRP
