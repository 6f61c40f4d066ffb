/*
 * Smooths edges with one of three methods, reading the current intermediate colour target and
 * blitting into the next one. IsOpening fetches the volume settings and has to run before
 * GetAttributeFlag and Execute, which rely on that pointer. Execute makes the material on first
 * use, sets the quality keywords and hands over to the chosen method. FXAA is a single blit, SMAA
 * draws edges and weights into temporaries before it blends, and TAA blends with a history texture
 * kept from an earlier frame. The two history textures swap roles after each solved frame.
 */
#include "render/post/anti_aliasing_post.h"

#include <algorithm>
#include <string>

#include "render/pipeline/cameras.h"
#include "render/pipeline/pipeline_resources.h"
#include "render/pipeline/pipeline_util.h"
#include "render/pipeline/render_target.h"
#include "render/pipeline/render_textures.h"
#include "runtime/log.h"
#include "runtime/render/command_buffer.h"
#include "runtime/render/material.h"
#include "runtime/render/render_texture.h"
#include "runtime/render/shader_property_ids.h"
#include "runtime/render/system_info.h"

namespace Qel::Rendering::SRP {

using Runtime::CommandBufferPool;
using Runtime::TargetId;

namespace {
constexpr float kStencil = 64.0f;
constexpr float kMotionAmplification = 6000.0f;
const std::array<const char*, AntiAliasingPost::k_NumHistoryTextures> kHistoryNames{"_TAAHistoryTex0",
                                                                                     "_TAAHistoryTex1"};

// Null while the resources or the shader are missing; Execute then draws nothing and tries again
// at its next call.
Runtime::Shader* AntiAliasingShader(const PipelineContext& context) {
  const PipelineResources* resources = context.resources.Get();
  return resources ? resources->postShaders.antiAliasing.Get() : nullptr;
}

Runtime::Texture* PostTexture(const PipelineContext& context, bool area) {
  const PipelineResources* resources = context.resources.Get();
  if (!resources) return nullptr;
  return area ? resources->postTextures.smaaAreaTex.Get() : resources->postTextures.smaaSearchTex.Get();
}
// What a pass reads: the intermediate picture, the camera, and its render
// size, never below 1 x 1 so no texture is ever empty.
struct Inputs {
  RenderTarget* target = nullptr;
  Runtime::RenderTexture* src = nullptr;
  Runtime::Camera* camera = nullptr;
  int width = 1, height = 1;
};

// True means src and camera are set, and target with them, since src can only come from a target.
// Callers therefore use all three without a check.
bool GetInputs(const PipelineContext& context, Inputs& in) {
  in.target = RenderTarget::Instance();
  in.src = in.target ? in.target->GetIntermediateColorRT() : nullptr;
  in.camera = context.camera.Get();
  in.width = std::max(1, Cameras::cameraWidth());
  in.height = std::max(1, Cameras::cameraHeight());
  return in.src && in.camera;
}
}  // namespace

// The ids are static and stay 0 until this has run, so it must come before any rendering; the
// constructor sees to that.
void AntiAliasingConstantBuffer::Initialize() {
  using Runtime::ShaderPropertyIds;
  antiAliasingTex = ShaderPropertyIds::PropertyToID("_AntiAliasingTex");
  fxaaParams = ShaderPropertyIds::PropertyToID("_FXAAParams");
  metrics = ShaderPropertyIds::PropertyToID("_Metrics");
  areaTexture = ShaderPropertyIds::PropertyToID("_AreaTexture");
  searchTexture = ShaderPropertyIds::PropertyToID("_SearchTexture");
  edgeTexture = ShaderPropertyIds::PropertyToID("_EdgeTexture");
  blendTexture = ShaderPropertyIds::PropertyToID("_BlendTexture");
  colorTexture = ShaderPropertyIds::PropertyToID("_ColorTexture");
  stencilRef = ShaderPropertyIds::PropertyToID("_StencilRef");
  stencilMask = ShaderPropertyIds::PropertyToID("_StencilMask");
  jitterSpread = ShaderPropertyIds::PropertyToID("_JitterSpread");
  taaParams = ShaderPropertyIds::PropertyToID("_TAAParams");
  historyTex = ShaderPropertyIds::PropertyToID("_HistoryTex");
}

AntiAliasingPost::AntiAliasingPost() { AntiAliasingConstantBuffer::Initialize(); }

AntiAliasingPost::~AntiAliasingPost() { Dispose(); }

// All three conditions must hold: a device with four render targets and RGHalf is still refused
// when it runs OpenGL ES 2.
bool AntiAliasingPost::IsTAASupported() {
  return Runtime::SystemInfo::supportedRenderTargetCount() >= 2 &&
         RenderTextures::SupportsRenderTextureFormat(Runtime::RenderTextureFormat::RGHalf) &&
         Runtime::SystemInfo::graphicsDeviceType() != Runtime::GraphicsDeviceType::OpenGLES2;
}

bool AntiAliasingPost::IsOpening(PipelineContext& context) {
  // Cleared first, so a switched-off bit leaves null and Execute does nothing, instead of working
  // from an earlier frame's settings.
  antiAliasing_ = nullptr;
  if (!(PostMask(context) & PostProcessingFlag::AntiAliasing)) return false;
  antiAliasing_ = Runtime::VolumeManager::instance().stack.Get<AntiAliasing>();
  return antiAliasing_ && antiAliasing_->IsActive();
}

// Motion vectors are asked for only when TAA is both chosen and supported. An unsupported TAA gets
// the plain intermediate flag, and RenderTAA then logs an error and leaves the picture alone.
std::int32_t AntiAliasingPost::GetAttributeFlag(PipelineContext&) {
  if (antiAliasing_ && antiAliasing_->antiAliasingType.value() == AntiAliasingType::TAA && IsTAASupported())
    return AttributeFlag::MotionVectors;
  return AttributeFlag::Intermediate;
}

// Keywords stay on the material between calls, so each case also switches off what another may
// have left. Going from Low to High, for example, must drop kQualityLow. The default case takes
// High and any value outside the enum.
void AntiAliasingPost::SetQualityKeywords(Runtime::Material& material, AntiAliasingQuality quality) {
  switch (quality) {
    case AntiAliasingQuality::Low:
      material.EnableKeyword(kQualityLow);
      material.DisableKeyword(kQualityMedium);
      break;
    case AntiAliasingQuality::Medium:
      material.DisableKeyword(kQualityLow);
      material.EnableKeyword(kQualityMedium);
      break;
    default:
      material.DisableKeyword(kQualityLow);
      material.DisableKeyword(kQualityMedium);
      break;
  }
}

void AntiAliasingPost::Execute(ProcessStep step, PipelineContext& context) {
  if (step != ProcessStep::CamerRender || !antiAliasing_ || !context.context) return;
  if (!material_) {
    Runtime::Shader* shader = AntiAliasingShader(context);
    if (!shader) return;
    material_ = Runtime::New<Runtime::Material>(shader);
    material_->SetName(shader->name());
  }
  SetQualityKeywords(*material_, antiAliasing_->antiAliasingQuality.value());
  switch (antiAliasing_->antiAliasingType.value()) {
    case AntiAliasingType::FXAA:
      RenderFXAA(context);
      break;
    case AntiAliasingType::SMAA:
      RenderSMAA(context);
      break;
    case AntiAliasingType::TAA:
      RenderTAA(context);
      break;
    default:
      break;
  }
}

void AntiAliasingPost::RenderFXAA(PipelineContext& context) {
  RenderTarget* target = RenderTarget::Instance();
  Runtime::RenderTexture* src = target ? target->GetIntermediateColorRT() : nullptr;
  if (!src) return;
  Runtime::CommandBuffer* cmd = CommandBufferPool::Get("PostProcessing FXAA");
  material_->SetVector(AntiAliasingConstantBuffer::fxaaParams,
                       {antiAliasing_->fixedThreshold.value(), antiAliasing_->relativeThreshold.value(),
                        antiAliasing_->subpixelBlending.value(), 0.0f});
  cmd->SetGlobalTexture(AntiAliasingConstantBuffer::antiAliasingTex, TargetId::Texture(src));
  Runtime::RenderTexture* dst = target->NextIntermediateColorRT(context, RenderBufferAction::ColorOnlyStore());
  // A null destination skips the blit and the revert below, so the picture stays as it was in src.
  if (dst) cmd->Blit(TargetId::Texture(src), TargetId::Texture(dst), material_, AntiAliasingPass::FXAA);
  context.context->ExecuteCommandBuffer(*cmd);
  CommandBufferPool::Release(cmd);
  if (dst) target->RevertRenderTarget(context);
}

// Three passes in a fixed order: edges from the picture, blend weights from the edges, then the
// picture blended by the weights. The two results in between live in temporaries.
void AntiAliasingPost::RenderSMAA(PipelineContext& context) {
  Inputs in;
  if (!GetInputs(context, in)) return;
  RenderTarget* target = in.target;
  Runtime::RenderTexture* src = in.src;
  Runtime::Camera* camera = in.camera;
  const int width = in.width, height = in.height;
  using CB = AntiAliasingConstantBuffer;

  Runtime::CommandBuffer* cmd = CommandBufferPool::Get("PostProcessing SMAA");
  // Texel size, then size: 1920 x 1080 gives (0.000521, 0.000926, 1920, 1080). The lower bound of
  // 1 in GetInputs keeps the divisors above zero.
  material_->SetVector(CB::metrics, {1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height),
                                     static_cast<float>(width), static_cast<float>(height)});
  material_->SetTexture(CB::areaTexture, PostTexture(context, true));
  material_->SetTexture(CB::searchTexture, PostTexture(context, false));
  material_->SetFloat("_StencilRef", kStencil);
  material_->SetFloat("_StencilMask", kStencil);

  Runtime::RenderTextureDesc desc = RenderTextures::GetColorRtDescriptor(context, width, height, false);
  desc.depthBufferBits = 24;
  cmd->GetTemporaryRT(CB::edgeTexture, desc, Runtime::FilterMode::Bilinear);
  desc.depthBufferBits = 0;
  cmd->GetTemporaryRT(CB::blendTexture, desc, Runtime::FilterMode::Bilinear);

  const Runtime::Matrix4x4 identity(1.0f);
  Runtime::Mesh* mesh = RenderingUtils::fullscreenMesh();
  // Identity matrices let the fullscreen mesh through without the camera moving it. They replace
  // the camera's own, which are put back at the end.
  cmd->SetViewProjectionMatrices(identity, identity);
  cmd->SetViewport(camera->pixelRect());

  // Edges, into a stencil the weights pass reads back.
  cmd->SetRenderTarget(TargetId::Property(CB::edgeTexture));
  cmd->ClearRenderTarget(true, true, Runtime::Color{0.0f, 0.0f, 0.0f, 0.0f});
  if (!context.isUIcamera) cmd->SetGlobalTexture(CB::colorTexture, TargetId::Texture(src));
  cmd->DrawMesh(mesh, identity, material_, 0, AntiAliasingPass::SMAAEdgeDetection);

  cmd->SetRenderTarget(TargetId::Property(CB::blendTexture));
  cmd->SetGlobalTexture(CB::edgeTexture, TargetId::Property(CB::edgeTexture));
  cmd->DrawMesh(mesh, identity, material_, 0, AntiAliasingPass::SMAABlendWeights);
  // Edges and weights are submitted before the target switch below. Clear empties the reused
  // buffer, or the second submission would draw them again.
  context.context->ExecuteCommandBuffer(*cmd);
  cmd->Clear();

  // The blend into the other intermediate, bound by the switch.
  Runtime::RenderTexture* dst = target->NextIntermediateColorRT(context, RenderBufferAction::ColorOnlyStore());
  if (dst) {
    cmd->SetGlobalTexture(CB::blendTexture, TargetId::Property(CB::blendTexture));
    cmd->Blit(TargetId::Texture(src), TargetId::Texture(dst), material_, AntiAliasingPass::SMAABlend);
  }
  // Outside the branch, so the temporaries and the camera's matrices are also given back when
  // there was no destination.
  cmd->ReleaseTemporaryRT(CB::edgeTexture);
  cmd->ReleaseTemporaryRT(CB::blendTexture);
  cmd->SetViewProjectionMatrices(camera->worldToCameraMatrix(), camera->projectionMatrix());
  context.context->ExecuteCommandBuffer(*cmd);
  CommandBufferPool::Release(cmd);
  if (dst) target->RevertRenderTarget(context);
}

// Leaves a live texture of the given size in the slot. After a resize from 1920 x 1080 to 1280 x
// 720 a new texture takes the slot and the old picture is blitted into it, scaled. With
// resetHistory_ set even a matching texture is replaced. The blits are only recorded in cmd, so
// the caller must submit it. DestroyRetired has to run first, or an entry of retired_ would be
// overwritten and lost.
bool AntiAliasingPost::CheckHistory(PipelineContext& context, int index, int width, int height,
                                    Runtime::RenderTexture* source, Runtime::CommandBuffer& cmd) {
  auto& slot = historyTextures_[static_cast<std::size_t>(index)];
  const bool lost = !slot || !slot->IsCreated();
  if (!resetHistory_ && !lost && slot->descriptor().width == width && slot->descriptor().height == height)
    return true;
  const Runtime::RenderTextureDesc desc = RenderTextures::GetColorRtDescriptor(context, width, height, false);
  auto* texture = Runtime::New<Runtime::RenderTexture>(desc, kHistoryNames[static_cast<std::size_t>(index)]);
  texture->SetFilterMode(Runtime::FilterMode::Bilinear);
  if (!texture->Create()) {
    // The slot is untouched on failure, so an old history stays owned and is released later.
    Runtime::Object::DestroyImmediate(texture);
    return false;
  }
  // A reset or lost history starts from the image; a resized one carries the old history over.
  if (resetHistory_ || lost)
    cmd.Blit(TargetId::Texture(source), TargetId::Texture(texture));
  else
    cmd.Blit(TargetId::Texture(slot), TargetId::Texture(texture));
  // The old texture lives until the device has run the blit that reads it.
  retired_[static_cast<std::size_t>(index)] = slot;
  slot = texture;
  return true;
}

// Runs at the start of the next TAA frame, after the blits that read these textures were
// submitted, and from ReleaseTAA. Nulling the entries makes a second call do nothing.
void AntiAliasingPost::DestroyRetired() {
  for (auto& texture : retired_) {
    if (!texture) continue;
    texture->Release();
    Runtime::Object::DestroyImmediate(texture);
    texture = nullptr;
  }
}

void AntiAliasingPost::RenderTAA(PipelineContext& context) {
  // Ahead of the early returns, so replaced textures are freed even when this frame draws no TAA.
  DestroyRetired();
  if (!IsTAASupported()) {
    Runtime::Debug::LogError("[Anti Aliasing] TAA isn't supported!!");
    return;
  }
  if (context.isUIcamera) {
    Runtime::Debug::LogError("[Anti Aliasing] TAA isn't allowed to use in UI post processing!!");
    return;
  }
  Inputs in;
  if (!GetInputs(context, in)) return;
  RenderTarget* target = in.target;
  Runtime::RenderTexture* src = in.src;
  Runtime::Camera* camera = in.camera;
  const int width = in.width, height = in.height;
  using CB = AntiAliasingConstantBuffer;

  Runtime::CommandBuffer* cmd = CommandBufferPool::Get("PostProcessing TAA");
  // One texture is read and the other written, and the index alternates between 0 and 1 with each
  // solved frame.
  const int previous = historyPingPong_;
  const int next = (historyPingPong_ + 1) % k_NumHistoryTextures;
  if (!CheckHistory(context, previous, width, height, src, *cmd) ||
      !CheckHistory(context, next, width, height, src, *cmd)) {
    // The first check may have recorded a blit before the second failed. Its new texture already
    // sits in the slot, so the buffer is still submitted to fill it.
    context.context->ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
    return;
  }
  material_->SetFloat("_JitterSpread", antiAliasing_->jitterSpread.value());
  material_->SetVector(CB::taaParams, {antiAliasing_->stationaryBlending.value(),
                                       antiAliasing_->motionBlending.value(), kMotionAmplification,
                                       antiAliasing_->sharpness.value()});
  // Bound after the checks, since a resize puts a different texture into the slot.
  material_->SetTexture(CB::historyTex, historyTextures_[static_cast<std::size_t>(previous)]);
  context.context->ExecuteCommandBuffer(*cmd);
  cmd->Clear();

  Runtime::RenderTexture* dst = target->NextIntermediateColorRT(context, RenderBufferAction::ColorOnlyStore());
  if (dst) {
    const int pass = camera->orthographic() ? AntiAliasingPass::TAASolverNoDilate : AntiAliasingPass::TAASolverDilate;
    cmd->Blit(TargetId::Texture(src), TargetId::Texture(dst), material_, pass);
    cmd->Blit(TargetId::Texture(dst), TargetId::Texture(historyTextures_[static_cast<std::size_t>(next)]));
  }
  context.context->ExecuteCommandBuffer(*cmd);
  CommandBufferPool::Release(cmd);
  // Without a destination nothing was solved, so the index and the reset flag stay for the next
  // frame. The flag is cleared only below, after both slots were checked with it; cleared between
  // the checks, the second slot could keep stale content.
  if (!dst) return;
  target->RevertRenderTarget(context);
  historyPingPong_ = next;
  resetHistory_ = false;
}

// Puts the history back to its first state. With the reset flag set, the next TAA frame seeds both
// textures from its own picture.
void AntiAliasingPost::ReleaseTAA() {
  DestroyRetired();
  for (auto& texture : historyTextures_) {
    if (!texture) continue;
    texture->Release();
    Runtime::Object::DestroyImmediate(texture);
    texture = nullptr;
  }
  sampleIndex_ = 0;
  historyPingPong_ = 0;
  resetHistory_ = true;
}

// May be called more than once, as the destructor does after an explicit call, because the
// pointers are nulled. Execute builds a new material if it runs afterwards.
void AntiAliasingPost::Dispose() {
  if (material_) Runtime::Object::DestroyImmediate(material_);
  material_ = nullptr;
  ReleaseTAA();
}

}  // namespace Qel::Rendering::SRP
