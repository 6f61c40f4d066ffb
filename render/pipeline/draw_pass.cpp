/*
 * Submits one camera's draw calls, with resolution and layer choices read from the
 * PipelineContext. GetAttributeFlag first asks for the shared intermediate textures where a camera
 * needs them, and EarlyDrawPass binds those or the camera's own target by the combined flag.
 * DrawPass then draws opaques, sky and transparents between feature events; its low-resolution
 * path goes through two temporary textures and blends into the intermediate colour.
 * OnCameraRenderExecuteComplete must follow, since it pops the target pushed at the start.
 */
#include "render/pipeline/draw_pass.h"

#include "render/pipeline/cameras.h"
#include "render/pipeline/depth_map.h"
#include "render/pipeline/pipeline_asset.h"
#include "render/pipeline/pipeline_util.h"
#include "render/pipeline/render_textures.h"
#include "render/pipeline/shader_constants.h"
#include "runtime/render/command_buffer.h"
#include "runtime/render/render_pipeline.h"

namespace Qel::Rendering::SRP {

using Runtime::CommandBufferPool;
using Runtime::RenderQueueRange;
using Runtime::SortingCriteria;

namespace {

Runtime::ShaderTagId TagOf(ShaderTagType type) {
  switch (type) {
    case ShaderTagType::MapPhongForward: return ShaderTagIds::MapPhongForward;
    case ShaderTagType::RolePhongForward: return ShaderTagIds::RolePhongForward;
    case ShaderTagType::UnlitForward: return ShaderTagIds::UnlitForward;
    case ShaderTagType::Forward:
    default: return ShaderTagIds::Forward;
  }
}

// `name` labels the draw list in the trace.
void Draw(PipelineContext& context, const Runtime::DrawingSettings& drawing, const Runtime::FilteringSettings& filtering,
          std::string_view name) {
  context.context->DrawRenderers(context.cullingResults, drawing, filtering, name);
}

}  // namespace

// Either branch pushes a target that OnCameraRenderExecuteComplete pops, so the two calls must
// stay paired for each camera. The feature event is raised before the push, while the camera's
// target is not yet bound.
void EarlyDrawPass::Execute(ProcessStep step, PipelineContext& context) {
  if (step != ProcessStep::CamerRender) return;
  Features::Instance().Execute(PassEvent::BeforeEarlyDrawPass, context);
  RenderTarget* target = RenderTarget::Instance();
  if (!target) return;
  if (context.camerasAttributeFlag & AttributeFlag::Intermediate) target->PushIntermediate(context);
  else target->PushCamera(context, context.camera.Get());
}

void EarlyDrawPass::OnCameraRenderExecuteComplete(PipelineContext& context) {
  if (RenderTarget* target = RenderTarget::Instance()) target->Pop(context, false);
}

// depthMap is kept as a plain pointer, may be null and must outlive this pass. The two handles are
// just named here; their textures are requested in the low-resolution path.
DrawPass::DrawPass(DepthMap* depthMap)
    : shaderTagIdList_{ShaderTagIds::Forward, ShaderTagIds::SRPDefaultUnlit},
      outlineShaderTagIdList_{ShaderTagIds::Outline, ShaderTagIds::Forward, ShaderTagIds::SRPDefaultUnlit},
      depthMap_(depthMap) {
  rtColorHandle_.Init("_TransparentTexture");
  rtDepthHandle_.Init("_TransparentTextureDepth");
}

void DrawPass::Execute(ProcessStep step, PipelineContext& context) {
  if (step != ProcessStep::CamerRender || !context.context || !context.camera) return;
  if (RenderTarget* target = RenderTarget::Instance()) target->SetFinalBlit(this);
  // A UI camera goes straight to its transparents: no opaques, no sky, no AfterRenderingOpaques
  // event and no depth copy.
  if (!context.isUIcamera) {
    DrawOpaque(context);
    DrawSkybox(context);
    Features::Instance().Execute(PassEvent::AfterRenderingOpaques, context);
    // The copy sits between the sky and the transparents, so the copied depth does not include
    // anything the transparents write.
    if (context.cameraTag != CameraTag::Loading && depthMap_) depthMap_->CopyDepthMap(context);
  }
  DrawTransparent(context);
}

// Returns a reference to a member list, not a copy. An edit-mode camera gets the outline list
// either way; a UI camera gets it when outlineForUI is true, as DrawTransparent passes it.
std::vector<Runtime::ShaderTagId>& DrawPass::TagsFor(const PipelineContext& context, bool outlineForUI) {
  const bool outline = context.isEditModeCamera || (outlineForUI && context.isUIcamera);
  return outline ? outlineShaderTagIdList_ : shaderTagIdList_;
}

void DrawPass::DrawOpaque(PipelineContext& context) {
  const std::int32_t cullingMask = context.camera->cullingMask();
  Runtime::FilteringSettings filtering = RenderPipelineUtil::CreateFilteringSettings(
      context, RenderQueueRange::opaque(), cullingMask, context.optimize.drawSetting.opaqueRenderingLayerMask);
  if (TryDrawRenderersInOptimize(context, filtering)) return;

  Runtime::DrawingSettings drawing =
      RenderPipelineUtil::CreateDrawingSettings(context, TagsFor(context, false), SortingCriteria::CommonOpaque, true);
  Draw(context, drawing, filtering, "Opaques");

  // Scene objects on their own layer go without probes, light maps or light data.
  drawing.perObjectData = Runtime::PerObjectData::None;
  // Same queue and culling mask as the first draw, but another rendering layer. It reuses drawing
  // with perObjectData cleared, so the clearing has to stay behind the first Draw or the ordinary
  // opaques would lose that data too.
  Runtime::FilteringSettings sceneObjects = RenderPipelineUtil::CreateFilteringSettings(
      context, RenderQueueRange::opaque(), cullingMask, RenderingLayerMask::SceneObj);
  Draw(context, drawing, sceneObjects, "SceneObjOpaques");
}

bool DrawPass::TryDrawRenderersInOptimize(PipelineContext& context, const Runtime::FilteringSettings& filtering) {
  const auto& drawSetting = context.optimize.drawSetting;
  if (!drawSetting.useOverrideDraw || !(context.isMainCamera || context.isEditModeCamera)) return false;
  // Each entry submits the same filtered renderers again under its own shader tag, so two entries
  // give two draw lists, in list order.
  for (const PipelineOptimizeSetting::DrawingRenderersSettings& entry : drawSetting.mainCameraDrawRenderers) {
    overrideShaderTagIdList_.clear();
    overrideShaderTagIdList_.push_back(ShaderTagIds::SRPDefaultUnlit);
    overrideShaderTagIdList_.push_back(TagOf(entry.shaderTagType));
    Runtime::DrawingSettings drawing =
        RenderPipelineUtil::CreateDrawingSettings(context, overrideShaderTagIdList_, SortingCriteria::CommonOpaque, false);
    std::int32_t perObject = static_cast<std::int32_t>(entry.perObjectData);
    // Light indices are added on top of the entry's own flags; with an additional light count of 0
    // the entry's value goes through unchanged.
    if (context.additionalLightCount > 0) perObject |= static_cast<std::int32_t>(Runtime::PerObjectData::LightIndices);
    drawing.perObjectData = static_cast<Runtime::PerObjectData>(perObject);
    Draw(context, drawing, filtering, "OverrideOpaques");
  }
  return true;
}

// With the Skybox clear flag, a feature's sky replaces the built-in one. With another clear flag
// the built-in sky stays out, and a feature's sky is drawn for the main camera alone.
void DrawPass::DrawSkybox(PipelineContext& context) {
  ISkybox* skyOverride = Features::Instance().GetOVerrideSkybox();
  Runtime::Camera* camera = context.camera.Get();
  if (camera->clearFlags() == Runtime::CameraClearFlags::Skybox) {
    if (skyOverride) skyOverride->Draw(context);
    else context.context->DrawSkybox(camera);
  } else if (context.isMainCamera && skyOverride) {
    skyOverride->Draw(context);
  }
}

void DrawPass::DrawTransparent(PipelineContext& context) {
  Features::Instance().Execute(PassEvent::BeforeRenderingTransparents, context);
  // A false result comes back before any command is issued, so the full-resolution draw can follow
  // without drawing the transparents twice. The two feature events surround both paths.
  if (!TryDrawTransparentyInLowfResolution(context)) {
    Runtime::DrawingSettings drawing = RenderPipelineUtil::CreateDrawingSettings(
        context, TagsFor(context, true), SortingCriteria::CommonTransparent, true);
    Runtime::FilteringSettings filtering = RenderPipelineUtil::CreateFilteringSettings(
        context, RenderQueueRange::transparent(), context.camera->cullingMask(),
        context.optimize.drawSetting.transparentRenderingLayerMask);
    Draw(context, drawing, filtering, "Transparents");
  }
  Features::Instance().Execute(PassEvent::AfterRenderingTransparents, context);
}

// Compares enum values, so RtDimensionSize must keep its members ordered from small to large. The
// test is strict: with both settings at Percent50 it returns false and the transparents go
// straight into the camera's target.
bool DrawPass::IsApplyDiffMainTransparentResolution(const PipelineContext& context) const {
  return context.isMainCamera && static_cast<int>(context.quality.mainCameraTransparentResolution) <
                                     static_cast<int>(context.quality.mainCameraResolution);
}

// Works in three stages: copy the depth into a smaller texture, draw the transparents against it,
// then blend their colour over the intermediate.
bool DrawPass::TryDrawTransparentyInLowfResolution(PipelineContext& context) {
  if (!IsApplyDiffMainTransparentResolution(context)) return false;
  RenderTarget* target = RenderTarget::Instance();
  if (!target) return false;
  Runtime::RenderTexture* intermediateDepth = target->GetIntermediateDepthRT();
  Runtime::RenderTexture* intermediateColor = target->GetIntermediateColorRT();
  // The flag step gave this camera the intermediates; without them there is
  // nothing to blend back into.
  if (!intermediateDepth || !intermediateColor) return false;
  Runtime::Material* blendBlit = BuiltinMaterial(context, &PipelineResources::BuiltinShaders::blendBlit);
  Runtime::Material* copyDepth = BuiltinMaterial(context, &PipelineResources::BuiltinShaders::copyDepth);
  const RtDimensionSize size = context.quality.mainCameraTransparentResolution;

  Runtime::CommandBuffer* cmd = CommandBufferPool::Get("BlitDepthToTransprent");
  cmd->GetTemporaryRT(rtColorHandle_.id, RenderTextures::GetHDRColorRtDescriptor(context, size, true));
  cmd->GetTemporaryRT(rtDepthHandle_.id,
                      RenderTextures::GetDepthRtDescriptor(context, size, intermediateDepth->depth()),
                      intermediateDepth->filterMode());
  cmd->Blit(Runtime::TargetId::Texture(intermediateDepth), rtDepthHandle_.Identifier(), copyDepth);
  // Submitted before the renderers are queued, since the context runs its work in the order
  // received and the transparents need the filled depth.
  context.context->ExecuteCommandBuffer(*cmd);
  CommandBufferPool::Release(cmd);

  // The depth just copied in is what the transparents test against, so it
  // is loaded (and, being thrown away afterwards, not stored).
  target->PushColorAndDepthRt(context, rtColorHandle_.Identifier(), rtDepthHandle_.Identifier(),
                             RenderBufferAction::ColorOnlyStoreClearColor(), RenderBufferAction::DepthOnlyLoad());
  // Unlike the full-resolution path, the plain tag list and the Default layer mask are fixed here;
  // outline tags and transparentRenderingLayerMask play no part.
  Runtime::DrawingSettings drawing =
      RenderPipelineUtil::CreateDrawingSettings(context, shaderTagIdList_, SortingCriteria::CommonTransparent, true);
  Runtime::FilteringSettings filtering = RenderPipelineUtil::CreateFilteringSettings(
      context, RenderQueueRange::transparent(), context.camera->cullingMask(), RenderingLayerMask::Default);
  Draw(context, drawing, filtering, "LowResTransparents");
  // Unbinds the temporary colour before the next blit reads it; a texture should not be sampled
  // while it is the render target.
  target->Pop(context, false);

  cmd = CommandBufferPool::Get("BlitBackFromTransprent");
  cmd->Blit(rtColorHandle_.Identifier(), Runtime::TargetId::Texture(intermediateColor), blendBlit, 0);
  context.context->ExecuteCommandBuffer(*cmd);
  CommandBufferPool::Release(cmd);
  // The blit left the intermediate colour bound alone: features after the
  // transparents draw with the camera's depth again.
  target->RevertRenderTarget(context);
  return true;
}

// A Full main camera still asks for intermediates when its transparents are smaller, because the
// low-resolution path blends into the intermediate colour. A Full UI camera gets None whatever the
// transparent setting is.
std::int32_t DrawPass::GetAttributeFlag(PipelineContext& context) {
  const auto& quality = context.quality;
  if (context.isMainCamera &&
      (quality.mainCameraResolution != RtDimensionSize::Full || IsApplyDiffMainTransparentResolution(context)))
    return AttributeFlag::Intermediate;
  if (context.isUIcamera && quality.uiCameraResolution != RtDimensionSize::Full) return AttributeFlag::Intermediate;
  return AttributeFlag::None;
}

void DrawPass::BlitToBackBuffer(PipelineContext& context, const Runtime::TargetId& colorRT) {
  Runtime::CommandBuffer* cmd = CommandBufferPool::Get("FinalBlit");
  RenderPipelineUtil::BlitToBackBuffer(context, *cmd, colorRT,
                                       BuiltinMaterial(context, &PipelineResources::BuiltinShaders::finalBlit));
  CommandBufferPool::Release(cmd);
}

}  // namespace Qel::Rendering::SRP
