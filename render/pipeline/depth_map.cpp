/*
 * Provides the scene depth as a texture, either drawn by a depth-only pass when the camera starts
 * rendering or copied later from the intermediate depth. CalcDepthDrawMode has to run first for
 * each camera, because Execute and CopyDepthMap both act on the drawMode_ it leaves behind. The
 * copy takes a compute route into a texture held across frames, or a blit route into a
 * command-buffer temporary. GetDepthmapIdentifier prefers the held texture whenever there is one,
 * so the blit route releases it before copying.
 */
#include "render/pipeline/depth_map.h"

#include "render/pipeline/cameras.h"
#include "render/pipeline/pipeline_asset.h"
#include "render/pipeline/pipeline_util.h"
#include "render/pipeline/render_textures.h"
#include "render/pipeline/shader_constants.h"
#include "runtime/render/command_buffer.h"
#include "runtime/render/compute.h"
#include "runtime/render/shader_property_ids.h"

namespace Qel::Rendering::SRP {

using Runtime::CommandBufferPool;
using Runtime::FilterMode;
using Runtime::RenderQueueRange;
using Runtime::SortingCriteria;
using DepthMapOption = QelRenderPipelineAsset::DepthMapOption;

namespace {

// The id is looked up on the first call and then kept, so no lookup runs during static
// initialization. The two functions below work the same way.
int CameraDepthTextureId() {
  static const int id = Runtime::ShaderPropertyIds::PropertyToID("_CameraDepthTexture");
  return id;
}
int DestTexId() {
  static const int id = Runtime::ShaderPropertyIds::PropertyToID(ComputeParamNames::DestTex);
  return id;
}
int SourceTexId() {
  static const int id = Runtime::ShaderPropertyIds::PropertyToID(ComputeParamNames::SourceTex);
  return id;
}

}  // namespace

// The member pointer picks the shader field, so one function serves them all:
// &BuiltinShaders::copyDepth reads resources->builtinShaders.copyDepth.
Runtime::Material* BuiltinMaterial(PipelineContext& context,
                                   Runtime::Ref<Runtime::Shader> PipelineResources::BuiltinShaders::*shader) {
  PipelineResources* resources = context.resources.Get();
  return resources ? context.TryGetSharedMaterial((resources->builtinShaders.*shader).Get()) : nullptr;
}

DepthMap::DepthMap()
    : shaderTagIdList_{ShaderTagIds::DepthOnly}, transparentDepthShaderTagIdList_{ShaderTagIds::DepthOnly} {
  rtHandle_.Init("_CameraDepthTexture");
  rtHandle2_.Init("_CameraDepthTexture2");
  s_impl = this;
}

DepthMap::~DepthMap() {
  ReleaseGpuDepthMap();
  // Clears the static only if it still points here. If A is made, then B, destroying A leaves B
  // registered; destroying B leaves null even while A lives.
  if (s_impl == this) s_impl = nullptr;
}

// The delayed copy reads the intermediate depth, so the camera must be asked to draw into the
// intermediates as well as to supply a depth map. Without an intermediate, CopyDepthMap returns
// early.
std::int32_t DepthMap::GetAttributeFlag(PipelineContext& context) {
  if (!context.isUIcamera && context.depthMapOption == DepthMapOption::DelayBlit)
    return AttributeFlag::Intermediate | AttributeFlag::DepthMap;
  return AttributeFlag::None;
}

// An explicit PerDraw or DelayBlit option ignores the camera's flags. Under Auto the expensive
// flag is tested first, so a camera with both ExpensivePreDepthMap and DepthMap gets PreDraw, and
// one with neither gets None.
void DepthMap::CalcDepthDrawMode(PipelineContext& context) {
  const std::int32_t own = context.curCameraAtrributeFlag;
  switch (context.depthMapOption) {
    case DepthMapOption::PerDraw:
      drawMode_ = DrawMode::PreDraw;
      return;
    case DepthMapOption::DelayBlit:
      drawMode_ = DrawMode::DelayBlit;
      return;
    case DepthMapOption::Auto:
    default:
      if (own & AttributeFlag::ExpensivePreDepthMap) drawMode_ = DrawMode::PreDraw;
      else if (own & AttributeFlag::DepthMap) drawMode_ = DrawMode::DelayBlit;
      else drawMode_ = DrawMode::None;
      return;
  }
}

void DepthMap::Execute(ProcessStep step, PipelineContext& context) {
  switch (step) {
    case ProcessStep::PipelineDispose:
      ReleaseGpuDepthMap();
      break;
    case ProcessStep::CamerRender:
      if (!context.isMainCamera && !context.isEditModeCamera) break;
      // Early depth is tried whenever the pre-pass declines, not only in mode None: a DelayBlit
      // camera gets it too, and so does an edit-mode camera that is not the main one, whatever its
      // mode.
      if (!TryPreDraw(context)) TryEarlyDepth(context);
      break;
    default:
      break;
  }
}

bool DepthMap::TryPreDraw(PipelineContext& context) {
  RenderTarget* target = RenderTarget::Instance();
  if (drawMode_ != DrawMode::PreDraw || !context.isMainCamera || !context.context || !target) return false;
  Runtime::CommandBuffer* cmd = CommandBufferPool::Get("PerDrawDepthmap");
  cmd->GetTemporaryRT(rtHandle_.id, RenderTextures::GetDepthRtDescriptor(context, kDepthBits), FilterMode::Point);
  // The allocation is submitted before the push below, because the temporary has to exist by the
  // time it is bound as a target.
  context.context->ExecuteCommandBuffer(*cmd);
  CommandBufferPool::Release(cmd);

  target->PushColorRt(context, rtHandle_.Identifier(), RenderBufferAction::ColorOnlyStoreClearAll());
  Runtime::DrawingSettings drawing =
      RenderPipelineUtil::CreateDrawingSettings(context, shaderTagIdList_, SortingCriteria::CommonOpaque, true);
  // A layer mask of -1 has all bits set, so no layer is filtered out here. DrawTransparentDepth
  // passes the camera's own culling mask instead.
  Runtime::FilteringSettings filtering = RenderPipelineUtil::CreateFilteringSettings(
      context, RenderQueueRange::opaque(), -1, RenderingLayerMask::Default);
  context.context->DrawRenderers(context.cullingResults, drawing, filtering, "PreDrawDepth");
  // The temporary stays until the camera ends, for the features that read it.
  target->Pop(context, false);
  return true;
}

bool DepthMap::TryEarlyDepth(PipelineContext& context) {
  if (!context.optimize.useEarlyZ || !context.context) return false;
  Runtime::DrawingSettings drawing =
      RenderPipelineUtil::CreateDrawingSettings(context, shaderTagIdList_, SortingCriteria::CommonOpaque, true);
  // A depth-only draw shades nothing, so it asks for no per-object data.
  drawing.perObjectData = Runtime::PerObjectData::None;
  Runtime::FilteringSettings filtering =
      RenderPipelineUtil::CreateFilteringSettings(context, RenderQueueRange::opaque(), -1, RenderingLayerMask::EarlyZ);
  // Into whatever the camera bound: its own depth or the intermediate one.
  context.context->DrawRenderers(context.cullingResults, drawing, filtering, "EarlyDepth");
  return true;
}

void DepthMap::CopyDepthMap(PipelineContext& context) {
  RenderTarget* target = RenderTarget::Instance();
  if (drawMode_ != DrawMode::DelayBlit || !target) return;
  Runtime::RenderTexture* source = target->GetIntermediateDepthRT();
  if (!source) return;  // the camera draws straight into its own target
  // The compute route needs both platform support and the camera's GenDepthMap flag; if either is
  // missing, the blit route runs.
  if (SystemInfos::IsSupportGPUDriven() && (context.gpuDrivenFlag & GPUDrivenFlag::GenDepthMap))
    CopyDepthMapInGPU(context, source);
  else
    CopyDepthMapInCPU(context, source);
}

// Rounds up so that a partly filled group is still dispatched. For 1334 x 768 the width gives
// (1334 + 31) / 32 = 42 and the height (768 + 15) / 16 = 48; plain division would give 41 columns
// of groups, covering 1312 pixels and missing the last 22. A size of zero or less gives zero
// groups.
DepthMap::Groups DepthMap::DispatchGroups(int width, int height) {
  const auto up = [](int size, int group) { return size > 0 ? (size + group - 1) / group : 0; };
  return {up(width, kGroupWidth), up(height, kGroupHeight), 1};
}

void DepthMap::CopyDepthMapInGPU(PipelineContext& context, Runtime::RenderTexture* source) {
  PipelineResources* resources = context.resources.Get();
  Runtime::ComputeShader* shader = resources ? resources->builtinShaders.copyDepthCS.Get() : nullptr;
  if (!shader || !context.context) return;

  const int width = Cameras::cameraWidth(), height = Cameras::cameraHeight();
  // The held texture is reused as long as it matches the current camera's render size, so a change
  // of camera size or main camera scale releases it and a new one is requested below.
  if (gpuDepthMap_ && (gpuDepthMap_->width() != width || gpuDepthMap_->height() != height)) ReleaseGpuDepthMap();
  if (!gpuDepthMap_) {
    Runtime::RenderTexture* texture = Runtime::RenderTexture::GetTemporary(
        RenderTextures::GetGPUDepthRtDescriptor(context, RtDimensionSize::Full, kDepthBits), "DepthMap");
    // gpuDepthMap_ is still empty here, so the next call tries again and GetDepthmapIdentifier
    // answers with the temporary's handle meanwhile.
    if (!texture) return;
    texture->SetName("_CameraDepthTexture");
    texture->SetWrapMode(Runtime::TextureWrapMode::Clamp);
    texture->SetFilterMode(FilterMode::Point);
    texture->Create();
    gpuDepthMap_ = texture;
  }

  const int kernel = shader->FindKernel("CopyDepth");
  const Runtime::TargetId dest = Runtime::TargetId::Texture(gpuDepthMap_.Get());
  Runtime::CommandBuffer* cmd = CommandBufferPool::Get("CopyDetphMap(GPUDriven)");
  cmd->SetComputeTextureParam(shader, kernel, DestTexId(), dest);
  cmd->SetComputeTextureParam(shader, kernel, SourceTexId(), Runtime::TargetId::Texture(source));
  // Sized from the texture being written, not from the camera, so the groups cover the real
  // destination.
  const Groups groups = DispatchGroups(gpuDepthMap_->width(), gpuDepthMap_->height());
  cmd->DispatchCompute(shader, kernel, groups.x, groups.y, groups.z);
  // Depth readers find it where the copy-shader path puts its texture.
  cmd->SetGlobalTexture(CameraDepthTextureId(), dest);
  context.context->ExecuteCommandBuffer(*cmd);
  CommandBufferPool::Release(cmd);
}

// The temporary is not released here, so it stays available to later readers. The blit redirects
// drawing to the handle's texture, which is why both callers follow with RevertRenderTarget.
void DepthMap::CopyInto(PipelineContext& context, std::string_view bufferName, const RenderTargetHandle& handle,
                        Runtime::RenderTexture* source) {
  Runtime::CommandBuffer* cmd = CommandBufferPool::Get(bufferName);
  cmd->GetTemporaryRT(handle.id, RenderTextures::GetDepthRtDescriptor(context, kDepthBits), FilterMode::Point);
  cmd->Blit(Runtime::TargetId::Texture(source), handle.Identifier(),
            BuiltinMaterial(context, &PipelineResources::BuiltinShaders::copyDepth));
  context.context->ExecuteCommandBuffer(*cmd);
  CommandBufferPool::Release(cmd);
}

// The held texture goes first, even if the context then turns out to be null; otherwise
// GetDepthmapIdentifier would keep returning the old compute result instead of this copy.
void DepthMap::CopyDepthMapInCPU(PipelineContext& context, Runtime::RenderTexture* source) {
  ReleaseGpuDepthMap();  // the two paths never coexist
  if (!context.context) return;
  CopyInto(context, "CopyDetphMap", rtHandle_, source);

  // The transparents still test against the depth; it is stored again only
  // when a feature wants their depth too.
  const bool keepDepth = context.curCameraAtrributeFlag & AttributeFlag::IncludeTransparentDepthMap;
  if (RenderTarget* target = RenderTarget::Instance())
    target->RevertRenderTarget(context, RenderBufferAction::ColorLoadStore(),
                               keepDepth ? RenderBufferAction::DepthLoadStore() : RenderBufferAction::DepthOnlyLoad());
}

// Depends on the same flag that makes CopyDepthMapInCPU store the depth again, since the copy
// below reads that intermediate depth after the transparents have been added.
void DepthMap::DrawTransparentDepth(PipelineContext& context) {
  if (!(context.curCameraAtrributeFlag & AttributeFlag::IncludeTransparentDepthMap) || !context.context) return;
  RenderTarget* target = RenderTarget::Instance();
  Runtime::RenderTexture* source = target ? target->GetIntermediateDepthRT() : nullptr;
  if (!source) return;
  Runtime::DrawingSettings drawing = RenderPipelineUtil::CreateDrawingSettings(
      context, transparentDepthShaderTagIdList_, SortingCriteria::CommonTransparent, true);
  drawing.perObjectData = Runtime::PerObjectData::None;
  Runtime::FilteringSettings filtering = RenderPipelineUtil::CreateFilteringSettings(
      context, RenderQueueRange::transparent(), context.camera->cullingMask(), RenderingLayerMask::Default);
  context.context->DrawRenderers(context.cullingResults, drawing, filtering, "TransparentDepth");

  // Written under the second handle, so the first copy keeps the depth without these transparents.
  CopyInto(context, "CopyDetphMap2 (Include Transparent)", rtHandle2_, source);
  target->RevertRenderTarget(context);
}

// Tries the held compute texture first, then the instance's temporary handle, and with no DepthMap
// alive falls back to the global property. The context plays no part in the choice.
Runtime::TargetId DepthMap::GetDepthmapIdentifier(PipelineContext&) {
  if (s_impl && s_impl->gpuDepthMap_) return Runtime::TargetId::Texture(s_impl->gpuDepthMap_.Get());
  return s_impl ? s_impl->rtHandle_.Identifier() : Runtime::TargetId::Property(CameraDepthTextureId());
}

// Returns what GetTemporary handed out. The reference is reset afterwards, so a second call, such
// as the destructor's after PipelineDispose, finds nothing to release.
void DepthMap::ReleaseGpuDepthMap() {
  if (Runtime::RenderTexture* texture = gpuDepthMap_.Get()) Runtime::RenderTexture::ReleaseTemporary(texture);
  gpuDepthMap_.Reset();
}

}  // namespace Qel::Rendering::SRP
