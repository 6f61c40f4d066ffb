/*
 * Ends the post chain by turning the shared UberData into one full-screen draw. Earlier steps,
 * DistortionPost among them, fill that data during the camera render step, so they must run before
 * UberPost::Execute reads it. Execute then either blits into the next intermediate or registers
 * itself as the final blit, and both ways go through SetupRender for the same keywords and
 * vectors. The material is shared between cameras, so its state has to be set again for each draw.
 */
#include "render/post/uber_post.h"

#include "render/pipeline/pipeline_resources.h"
#include "render/pipeline/pipeline_util.h"
#include "runtime/render/command_buffer.h"
#include "runtime/render/shader_property_ids.h"
#include "runtime/render/volume.h"

namespace Qel::Rendering::SRP {

using Runtime::CommandBufferPool;
using Runtime::TargetId;

namespace {
// These names must match the keywords of the uber shader exactly, or enabling them selects no
// variant.
constexpr const char* kBloom = "_BLOOM";
constexpr const char* kColorLut = "_COLOR_LUT";
constexpr const char* kUserColorLut = "_USER_COLOR_LUT";
constexpr const char* kDistortionWave = "_DISTORTION_WAVE";
}  // namespace

// Looks up the blended component and keeps it for Execute, so it has to return true before Execute
// runs for the same camera. A cleared mask bit ends it before the volume stack is asked.
bool DistortionPost::IsOpening(PipelineContext& context) {
  if (!(PostMask(context) & PostProcessingFlag::Distortion)) return false;
  distortion_ = Runtime::VolumeManager::instance().stack.Get<Distortion>();
  return distortion_ && distortion_->IsActive();
}

void DistortionPost::Execute(ProcessStep step, PipelineContext&) {
  if (step != ProcessStep::CamerRender || !distortion_) return;
  uberData_->distortionIsActed = true;
  uberData_->distortionMode = distortion_->mode.value();
  // The order is strength, total factor, wave width, then an unused 0. With strength 1 and both
  // others at 20, the shader gets (1, 20, 20, 0).
  uberData_->distortionParams = {distortion_->waveStrength.value(), distortion_->totalFactor.value(),
                                 distortion_->waveWith.value(), 0.0f};
}

void UberConstantBuffer::Initialize() {
  bloomParams = Runtime::ShaderPropertyIds::PropertyToID("_Bloom_Params");
  bloomTexture = Runtime::ShaderPropertyIds::PropertyToID("_Bloom_Texture");
  lutParams = Runtime::ShaderPropertyIds::PropertyToID("_Lut_Params");
  distortionParams = Runtime::ShaderPropertyIds::PropertyToID("_Distortion_Params");
}

// Fills the static property ids before the first draw can use them. A further UberPost looks up
// the same names again, which changes nothing.
UberPost::UberPost(UberData* uberData) : uberData_(uberData) { UberConstantBuffer::Initialize(); }

// Null when there are no resources or no material for the shader; callers test for it and skip the
// draw.
Runtime::Material* UberPost::Material(PipelineContext& context) {
  const PipelineResources* resources = context.resources.Get();
  return context.TryGetSharedMaterial(resources ? resources->postShaders.uber.Get() : nullptr);
}

void UberPost::Execute(ProcessStep step, PipelineContext& context) {
  if (step != ProcessStep::CamerRender || !uberData_->IsActive()) return;
  RenderTarget* target = RenderTarget::Instance();
  // Checked before registering as the final blit: BlitToBackBuffer draws nothing without a
  // material, so the camera's picture would not reach the screen.
  if (!target || !Material(context) || !target->GetIntermediateColorRT()) return;
  // A later camera, or a feature after this chain on this camera, still
  // draws into the intermediates: the picture goes on there, and whoever
  // draws last gives the final blit.
  const bool later = (context.nextCamerasAttributeFlag & AttributeFlag::Intermediate) ||
                     (Features::Instance().GetAttributeFlag(PassEvent::AfterRenderingPostProcessing, context) &
                      AttributeFlag::Intermediate);
  if (later) {
    BlitToNextImtermediate(context);
    return;
  }
  // Registration comes first, so that the attempt finds this pass as the one to draw.
  target->SetFinalBlit(this);
  target->TryFinalBlit(context);
}

void UberPost::BlitToNextImtermediate(PipelineContext& context) {
  RenderTarget* target = RenderTarget::Instance();
  Runtime::Material* material = Material(context);
  if (!target || !material || !context.context) return;
  // Source first: asking for the next intermediate moves the current one on, and the source would
  // then be the destination.
  Runtime::RenderTexture* src = target->GetIntermediateColorRT();
  Runtime::RenderTexture* dst = src ? target->NextIntermediateColorRT(context, RenderBufferAction::ColorOnlyStore())
                                    : nullptr;
  if (!dst) return;
  static const int mainTexId = Runtime::ShaderPropertyIds::PropertyToID("_MainTex");
  Runtime::CommandBuffer* cmd = CommandBufferPool::Get("UberPost");
  // Keywords and vectors change on the material at once, while the bloom texture is recorded in
  // the buffer. The buffer is therefore executed before anything else sets the material up.
  SetupRender(context, *cmd);
  cmd->SetGlobalTexture(mainTexId, TargetId::Texture(src));
  cmd->Blit(TargetId::Texture(src), TargetId::Texture(dst), material, -1);
  context.context->ExecuteCommandBuffer(*cmd);
  CommandBufferPool::Release(cmd);
  // The blit left the new colour bound alone: later draws get its depth back.
  target->RevertRenderTarget(context);
}

void UberPost::SetupRender(PipelineContext& context, Runtime::CommandBuffer& cmd) {
  Runtime::Material* material = Material(context);
  if (!material) return;
  // All four are cleared first because the material still carries the previous draw's state. A
  // camera with distortion alone, after one with bloom, would otherwise keep "_BLOOM" on.
  material->DisableKeyword(kBloom);
  material->DisableKeyword(kColorLut);
  material->DisableKeyword(kUserColorLut);
  material->DisableKeyword(kDistortionWave);
  const UberData& data = *uberData_;
  if (data.bloomIsActed) {
    material->EnableKeyword(kBloom);
    material->SetVector(UberConstantBuffer::bloomParams, data.bloomParams);
    cmd.SetGlobalTexture(UberConstantBuffer::bloomTexture, TargetId::Property(data.bloomTexture));
  }
  if (data.colorLutIsActed) {
    // The two table keywords exclude each other, and both variants read the same parameter vector.
    material->EnableKeyword(data.isUserColorLut ? kUserColorLut : kColorLut);
    material->SetVector(UberConstantBuffer::lutParams, data.lutParams);
  }
  if (data.distortionIsActed && data.distortionMode == DistortionMode::Wave) {
    material->EnableKeyword(kDistortionWave);
    material->SetVector(UberConstantBuffer::distortionParams, data.distortionParams);
  }
}

// Called as the camera's final blit. It sets the material up afresh, since another camera may have
// used it in between.
void UberPost::BlitToBackBuffer(PipelineContext& context, const TargetId& colorRT) {
  Runtime::Material* material = Material(context);
  if (!material) return;
  Runtime::CommandBuffer* cmd = CommandBufferPool::Get("UberPost");
  SetupRender(context, *cmd);
  RenderPipelineUtil::BlitToBackBuffer(context, *cmd, colorRT, material);
  CommandBufferPool::Release(cmd);
}

}  // namespace Qel::Rendering::SRP
