/*
 * Decides whether a camera gets post-processing and runs the effects in list order between two
 * feature events. GetAttributeFlag and Execute both evaluate the volume stack first, because the
 * effects' IsOpening reads it. The effects leave their results in the shared UberData, which the
 * uber pass at the end of the list consumes.
 */
#include "render/post/post_processing.h"

#include "render/pipeline/render_target.h"
#include "runtime/render/camera.h"
#include "runtime/scene/transform.h"

namespace Qel::Rendering::SRP {

bool PipelinePostProcessingSetting::IsOpenPostProcessing(const PipelineContext& context) const {
  return (context.isUIcamera ? uiPostProcessing : scenePostProcessing) != 0;
}

bool PipelinePostProcessingSetting::IsOpenPostComponent(const PipelineContext& context,
                                                        std::int32_t postProcessing) const {
  return ((context.isUIcamera ? uiPostProcessing : scenePostProcessing) & postProcessing) != 0;
}

PostProcessing::PostProcessing() = default;

namespace {

// Null for a null camera, or for an object without a volume, so callers need one check.
Runtime::Volume* VolumeOf(const Runtime::Camera* camera) {
  Runtime::GameObject* go = camera ? camera->gameObject() : nullptr;
  return go ? go->GetComponent<Runtime::Volume>() : nullptr;
}

}  // namespace

bool PostProcessing::IsOpen(const PipelineContext& context) {
  if (PostMask(context) == 0) return false;
  Runtime::Volume* volume = VolumeOf(context.camera.Get());
  return volume && volume->isActiveAndEnabled();
}

Runtime::VolumeProfile* PostProcessing::ProfileOf(Runtime::Camera* camera) {
  Runtime::Volume* volume = VolumeOf(camera);
  return volume ? volume->sharedProfile() : nullptr;
}

// Needs a camera, which IsOpen has already ensured for both callers. The layer becomes a one-bit
// mask: layer 5 gives 32.
void PostProcessing::EvaluateVolumes(const PipelineContext& context) {
  const Runtime::Camera* camera = context.camera.Get();
  Runtime::VolumeManager& manager = Runtime::VolumeManager::instance();
  manager.Update(manager.stack, camera->transform(), 1 << (camera->gameObject()->layer() & 31));
}

std::int32_t PostProcessing::GetAttributeFlag(PipelineContext& context) {
  if (!IsOpen(context)) return 0;
  EvaluateVolumes(context);
  std::int32_t flags = 0;
  for (const Entry& entry : executeList_)
    if (entry.post && entry.post->IsOpening(context)) flags |= entry.post->GetAttributeFlag(context);
  return flags;
}

void PostProcessing::Execute(ProcessStep step, PipelineContext& context) {
  if (step != ProcessStep::CamerRender) {
    // Steps other than the camera render reach every entry, whether or not the chain is open.
    for (const Entry& entry : executeList_) entry.execute->Execute(step, context);
    return;
  }
  Features::Instance().Execute(PassEvent::BeforeRenderingPostProcessing, context);
  RenderTarget* target = RenderTarget::Instance();
  // A camera drawing into its own target has no picture for the chain to read.
  const bool hasIntermediate = target && target->GetIntermediateColorRT() &&
                               (context.camerasAttributeFlag & AttributeFlag::Intermediate);
  if (IsOpen(context) && hasIntermediate) {
    // Drops the previous camera's flags; otherwise an effect that stays closed now would still
    // count as active in the uber pass.
    uberData_.Clear();
    // The manager's stack is shared between cameras, so it is filled again for this one.
    EvaluateVolumes(context);
    for (const Entry& entry : executeList_) {
      // Asked right before the entry runs, after the earlier ones ran.
      if (entry.post && !entry.post->IsOpening(context)) continue;
      // The uber pass has no IPost, so it runs whenever the chain does.
      entry.execute->Execute(ProcessStep::CamerRender, context);
    }
  }
  Features::Instance().Execute(PassEvent::AfterRenderingPostProcessing, context);
}

}  // namespace Qel::Rendering::SRP
