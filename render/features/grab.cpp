/*
 * Copies the camera's active colour target into a texture at a chosen pass event, and lets a scene
 * component switch that copy on and off. Enabling the component makes the feature if it holds none
 * and registers it with Features, which later calls Execute with the frame's context. Execute
 * picks the destination, records the blit, runs it and then gives the camera its own target back.
 */
#include "render/features/grab.h"

#include "render/features/feature_holder.h"
#include "render/pipeline/feature_settings.h"
#include "render/pipeline/render_textures.h"

namespace Qel::Rendering::SRP {

Grab::Grab() { rtHandle.Init("_GrabTexture"); }

void Grab::Execute(PassEvent, PipelineContext& context) {
  RenderTarget* target = RenderTarget::Instance();
  if (!context.context || !target) return;
  Runtime::CommandBuffer* cmd = Runtime::CommandBufferPool::Get("GrabFeature");
  Runtime::TargetId dest;
  // An override destination is used as it stands: the size and format settings apply only to the
  // temporary texture.
  if (!(overrideDestRt == Runtime::TargetId::None())) {
    dest = RenderTarget::WrapperTarget(*cmd, overrideDestRt, RenderBufferAction::ColorOnlyStore());
  } else {
    Runtime::RenderTextureDesc desc = RenderTextures::GetColorRtDescriptor(context, rtDimensionSize, false);
    desc.colorFormat = RenderTextures::GetRenderTextureFormat(colorRtForamt, false);
    cmd->GetTemporaryRT(rtHandle.id, desc);
    dest = rtHandle.Identifier();
  }
  cmd->Blit(target->GetActiveColorRT(), dest);
  context.context->ExecuteCommandBuffer(*cmd);
  Runtime::CommandBufferPool::Release(cmd);
  // The blit leaves dest as the render target, so the camera's own target is put back for the
  // draws that follow.
  target->RevertRenderTarget(context);
}

std::int32_t Grab::GetAttributeFlag(PipelineContext&) {
  if (!(overrideDestRt == Runtime::TargetId::None())) return AttributeFlag::Intermediate;
  // Default grabs all write the same named texture, so one per event is enough; grabs with their
  // own destination lack the flag because each fills a different target.
  return AttributeFlag::Intermediate | AttributeFlag::SingleInPassEvent;
}

}  // namespace Qel::Rendering::SRP

using namespace Qel::Rendering::SRP;

GrabCom::~GrabCom() { Drop(); }

void GrabCom::OnEnable() {
  if (!grab_) {
    grab_ = std::make_unique<Grab>();
    // The format is handed over only when a feature is made; a feature already held keeps the one
    // it was given.
    grab_->SetColorRtFormat(colorRtForamt);
  }
  if (isUICamera)
    Features::Instance().AddFeature(grab_.get(), CameraTagFlag::UICamera, PassEvent::AfterRenderingTransparents,
                                    FeaturesName::Grab, false);
  else
    Features::Instance().AddFeature(grab_.get(), CameraTagFlag::MainCamera, PassEvent::AfterRenderingOpaques,
                                    FeaturesName::Grab, false);
}

void GrabCom::OnDisable() { Drop(); }

void GrabCom::Drop() {
  RemoveAndRetire(grab_);
}

void GrabCom::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "isUICamera", isUICamera);
  Runtime::Visit(v, "colorRtForamt", colorRtForamt);
}
