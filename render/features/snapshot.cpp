/*
 * Runs each blur as a vertical pass followed by a horizontal one, told apart only by the
 * "_Offsets" vector. Snapshot writes into a texture it is given and keeps one material per pass;
 * Blur goes through a temporary texture and sets its offsets as a global. SnapshotCom owns its
 * Snapshot but registers it by raw pointer, so both disabling and destruction pass it to
 * RemoveAndRetire through Drop.
 */
#include "render/features/snapshot.h"

#include "render/features/feature_holder.h"
#include "render/pipeline/cameras.h"
#include "render/pipeline/feature_settings.h"
#include "render/pipeline/pipeline_resources.h"
#include "render/pipeline/render_textures.h"
#include "runtime/render/camera.h"
#include "runtime/render/shader_property_ids.h"
#include "runtime/scene/game_object.h"

namespace Qel::Rendering::SRP {

namespace {
constexpr float kSnapshotSpread = 3.0f;
constexpr float kOffsetScale = 512.0f;

// The cast keeps the division from truncating: 1334 by 768 gives about 1.74, not 1. A zero height
// gives 1 instead of dividing by it.
float CameraAspect() {
  const int h = Cameras::cameraHeight();
  return h > 0 ? static_cast<float>(Cameras::cameraWidth()) / static_cast<float>(h) : 1.0f;
}
}  // namespace

Snapshot::Snapshot(Runtime::RenderTexture* texture)
    : offsetsID(Runtime::ShaderPropertyIds::PropertyToID("_Offsets")),
      shader(Runtime::Shader::Find("Qel/Snapshot")),
      blurTexture(texture) {}

// Only the private copy is destroyed; the shared material came from the context and stays.
Snapshot::~Snapshot() {
  if (Runtime::Material* copy = horizontal_.Get()) Runtime::Object::DestroyImmediate(copy);
}

Runtime::Vector4 Snapshot::VerticalOffsets() { return {0.0f, kSnapshotSpread / kOffsetScale, 0.0f, 0.0f}; }
// Dividing by the aspect shortens the x step on a wide image: at aspect 2 it is 3 / 2 / 512, about
// 0.0029, against 0.0059 vertically.
Runtime::Vector4 Snapshot::HorizontalOffsets(float aspect) {
  return {kSnapshotSpread / aspect / kOffsetScale, 0.0f, 0.0f, 0.0f};
}

void Snapshot::Execute(PassEvent, PipelineContext& context) {
  RenderTarget* target = RenderTarget::Instance();
  if (!context.context || !target) return;
  Runtime::RenderTexture* source = target->GetIntermediateColorRT();
  Runtime::RenderTexture* dest = blurTexture.Get();
  if (!source || !dest) return;
  const Runtime::TargetId sourceId = Runtime::TargetId::Texture(source);
  const Runtime::TargetId destId = Runtime::TargetId::Texture(dest);
  Runtime::CommandBuffer* cmd = nullptr;
  if (isBlur) {
    // The early returns all come before the pooled buffer is taken, so none leaves one unreleased.
    if (!shader.Get()) return;
    if (!material.Get()) material = context.TryGetSharedMaterial(shader.Get());
    if (!material.Get()) return;
    // Copied once from the shared material and kept for later frames; only its offsets are set
    // again each time.
    if (!horizontal_.Get()) horizontal_ = Runtime::New<Runtime::Material>(*material.Get());
    cmd = Runtime::CommandBufferPool::Get("Snapshot");
    material->SetVector(offsetsID, VerticalOffsets());
    cmd->Blit(sourceId, destId, material.Get());
    horizontal_->SetVector(offsetsID, HorizontalOffsets(CameraAspect()));
    cmd->Blit(destId, sourceId, horizontal_.Get());
  } else {
    cmd = Runtime::CommandBufferPool::Get("Snapshot");
    cmd->Blit(sourceId, destId);
  }
  context.context->ExecuteCommandBuffer(*cmd);
  Runtime::CommandBufferPool::Release(cmd);
  target->RevertRenderTarget(context);
}

Blur::Blur() : offsetsID(Runtime::ShaderPropertyIds::PropertyToID("_Offsets")) { rtHandle.Init("_BlurTexture"); }

void Blur::Execute(PassEvent, PipelineContext& context) {
  RenderTarget* target = RenderTarget::Instance();
  if (!context.context || !target) return;
  Runtime::Material* blur = context.resources.Get() ? context.resources->featureMaterials.blur.Get() : nullptr;
  // Without the pipeline's blur material there is nothing to blur with.
  if (!blur) return;
  Runtime::CommandBuffer* cmd = Runtime::CommandBufferPool::Get("BlurFeature");
  const Runtime::TargetId active = target->GetActiveColorRT();
  const bool overridden = !(overrideDestRt == Runtime::TargetId::None());
  const Runtime::TargetId dest = overridden ? overrideDestRt : active;
  // Globals set in the buffer change in recorded order between the blits, so one material serves
  // both passes.
  cmd->SetGlobalVector(offsetsID, {0.0f, blurFactor / kOffsetScale, 0.0f, 0.0f});
  cmd->GetTemporaryRT(rtHandle.id, RenderTextures::GetColorRtDescriptor(context, RtDimensionSize::Full, false));
  cmd->Blit(active, rtHandle.Identifier(), blur);
  cmd->SetGlobalVector(offsetsID, {blurFactor / CameraAspect() / kOffsetScale, 0.0f, 0.0f, 0.0f});
  cmd->Blit(rtHandle.Identifier(), dest, blur);
  cmd->ReleaseTemporaryRT(rtHandle.id);
  context.context->ExecuteCommandBuffer(*cmd);
  Runtime::CommandBufferPool::Release(cmd);
  // Without an override the last blit already ended on the active target.
  if (overridden) target->RevertRenderTarget(context);
}

// A blur written back into the active image also asks for SingleInPassEvent; one with its own
// destination does not.
std::int32_t Blur::GetAttributeFlag(PipelineContext&) {
  if (!(overrideDestRt == Runtime::TargetId::None())) return AttributeFlag::Intermediate;
  return AttributeFlag::Intermediate | AttributeFlag::SingleInPassEvent;
}

}  // namespace Qel::Rendering::SRP

using namespace Qel::Rendering::SRP;

SnapshotCom::~SnapshotCom() { Drop(); }

void SnapshotCom::SetIsBlur(bool blur) {
  isBlur = blur;
  if (snapshot_) snapshot_->SetIsBlur(blur);
}

void SnapshotCom::OnEnable() {
  Runtime::Camera* camera = gameObject()->GetComponent<Runtime::Camera>();
  if (!camera) return;
  // The texture is read only when the feature is made, while the blur switch is passed on at each
  // enabling.
  if (!snapshot_) snapshot_ = std::make_unique<Snapshot>(renderTexture.Get());
  snapshot_->SetIsBlur(isBlur);
  Features::Instance().AddFeature(snapshot_.get(), camera, PassEvent::AfterRenderingTransparents,
                                  FeaturesName::Snapshot, false);
}

void SnapshotCom::OnDisable() { Drop(); }

void SnapshotCom::Drop() {
  RemoveAndRetire(snapshot_);
}

void SnapshotCom::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "renderTexture", renderTexture);
  Runtime::Visit(v, "isBlur", isBlur);
}
